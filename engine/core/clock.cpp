// The clock over std::chrono::steady_clock, read as a counter of microseconds: at that
// frequency the 64-bit product elapsed * 1000000 lasts for centuries, where a nanosecond
// counter would wrap it after five hours.
#include "engine/core/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Oz3 {
namespace {

uint64_t ReadSteadyCounter() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr uint64_t kSteadyFrequency = 1000000;

// The counter is swapped only by tests, before any clock-reading thread exists.
ClockCounter gCounter{&ReadSteadyCounter, kSteadyFrequency};
constexpr uint64_t kNoBase = ~uint64_t{0};
// Set by the first GetMicroseconds.
std::atomic<uint64_t> gBase{kNoBase};

}  // namespace

void InitClock() { gCounter = ClockCounter{&ReadSteadyCounter, kSteadyFrequency}; }

void SetClockCounterForTesting(ClockCounter counter) {
  gCounter = counter;
  gBase.store(kNoBase);
}

uint64_t GetMicroseconds() {
  const uint64_t now = gCounter.read();
  uint64_t base = gBase.load(std::memory_order_acquire);
  if (base == kNoBase) {
    uint64_t expected = kNoBase;
    if (gBase.compare_exchange_strong(expected, now, std::memory_order_acq_rel)) return 0;
    base = expected;
  }
  return CounterToMicroseconds(now - base, gCounter.frequency);
}

int64_t GetTicks60() { return MicrosecondsToTicks60(GetMicroseconds()); }

int64_t GetMilliseconds() { return MicrosecondsToMilliseconds(GetMicroseconds()); }

void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Oz3
