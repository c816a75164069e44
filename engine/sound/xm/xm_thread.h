// The module timer thread: calls the player's tick under the sound lock on an absolute
// schedule, so that a late tick is followed by the next without sleeping and the module
// keeps its tempo on average.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/sound/xm/xm_services.h"
#include "engine/core/thread.h"

namespace Oz3 {

// Where the thread reads the time and sleeps: the engine clock, or a test's own.
class XmTickSource {
 public:
  virtual ~XmTickSource() = default;
  virtual uint64_t NowMicroseconds() = 0;
  virtual void SleepMilliseconds(uint32_t milliseconds) = 0;
};

// Oz3::GetMicroseconds and Oz3::Sleep.
XmTickSource& GetXmClockTickSource();

class xm_thread final : public Thread {
 public:
  using TickCallback = void (*)();
  // How far behind its schedule the thread still catches up; beyond it the lost time is
  // dropped.
  static constexpr uint64_t kMaxCatchUpMicroseconds = 1000000;

  // The period and the callback are the driver's own fields, read afresh for every tick;
  // the lock is the sound mutex's. All must outlive the thread.
  xm_thread(const std::atomic<uint32_t>* tickPeriod, const TickCallback* tickCallback,
            const XmLockHooks& lock, XmTickSource& source = GetXmClockTickSource());

  // Sets the stop flag and joins: the thread ends within one tick period. The thread is
  // started joinable (Start with detached false) and deleted by its owner after this.
  void Stop();

 protected:
  int Run() override;

 private:
  const std::atomic<uint32_t>* tickPeriod_;
  const TickCallback* tickCallback_;
  const XmLockHooks& lock_;
  XmTickSource& source_;
  std::atomic<bool> stop_{false};
};

}  // namespace Oz3
