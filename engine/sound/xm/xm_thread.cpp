#include "engine/sound/xm/xm_thread.h"

#include "engine/core/clock.h"

namespace Oz3 {
namespace {

class ClockTickSource final : public XmTickSource {
 public:
  uint64_t NowMicroseconds() override { return GetMicroseconds(); }
  void SleepMilliseconds(uint32_t milliseconds) override { Sleep(milliseconds); }
};

}  // namespace

XmTickSource& GetXmClockTickSource() {
  // Never destroyed: a program that exits with the music still playing runs the statics'
  // destructors while the timer thread still reads this clock.
  static ClockTickSource* const source = new ClockTickSource;
  return *source;
}

xm_thread::xm_thread(const std::atomic<uint32_t>* tickPeriod, const TickCallback* tickCallback,
                     const XmLockHooks& lock, XmTickSource& source)
    : tickPeriod_(tickPeriod), tickCallback_(tickCallback), lock_(lock), source_(source) {}

void xm_thread::Stop() {
  stop_.store(true);
  if (IsStarted()) Join();
}

int xm_thread::Run() {
  uint64_t next = source_.NowMicroseconds();
  while (!stop_.load()) {
    next += tickPeriod_->load();
    const uint64_t now = source_.NowMicroseconds();
    // After a long stall only the last second is made up: the ticks run back to back, and
    // a longer burst would just make the music jump ahead.
    if (now > next + kMaxCatchUpMicroseconds) next = now - kMaxCatchUpMicroseconds;
    if (next > now) source_.SleepMilliseconds(static_cast<uint32_t>((next - now) / 1000));
    if (stop_.load()) break;
    lock_.lock();
    if (*tickCallback_) (*tickCallback_)();
    lock_.unlock();
  }
  return 0;
}

}  // namespace Oz3
