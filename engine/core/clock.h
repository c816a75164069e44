// The engine's time base: a microsecond clock from its first call, 60 Hz ticks, sleeping.
#pragma once

#include <cstdint>

namespace Oz3 {

// Microseconds since the first call (which returns 0 and stores the base).
uint64_t GetMicroseconds();
// Microseconds * 60 / 1000000, truncated: the tick count that drives the main loop.
int64_t GetTicks60();
// Microseconds * 1000 / 1000000.
int64_t GetMilliseconds();
void Sleep(uint32_t milliseconds);

// The counter the clock reads: ticks of a frequency fixed for the process.
struct ClockCounter {
  uint64_t (*read)();
  uint64_t frequency;
};
// Reads the counter frequency once; built by the start-up table before main.
void InitClock();
// Tests drive the clock from a counter of their own; the base is forgotten.
void SetClockCounterForTesting(ClockCounter counter);

// The conversions, exact to the unsigned and signed 64-bit arithmetic the clock uses.
constexpr uint64_t CounterToMicroseconds(uint64_t elapsed, uint64_t frequency) {
  return elapsed * 1000000u / frequency;
}
constexpr int64_t MicrosecondsToTicks60(uint64_t us) {
  return static_cast<int64_t>(us) * 60 / 1000000;
}
constexpr int64_t MicrosecondsToMilliseconds(uint64_t us) {
  return static_cast<int64_t>(us) * 1000 / 1000000;
}

}  // namespace Oz3
