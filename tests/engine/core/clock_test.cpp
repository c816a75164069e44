/*
 * Drives the clock from a hand-advanced counter so elapsed time is exact, then checks the real
 * one. The first reading after a counter is installed becomes zero, so tests take it before moving
 * the counter.
 */
#include "engine/core/clock.h"

#include <gtest/gtest.h>

namespace {

uint64_t gCounterValue = 0;
uint64_t ReadFakeCounter() { return gCounterValue; }

class ClockTest : public testing::Test {
 protected:
  void SetUp() override {
    gCounterValue = 5000000;  // an arbitrary base
    Oz3::SetClockCounterForTesting({&ReadFakeCounter, 1000000});
  }
  void TearDown() override { Oz3::InitClock(); }
};

TEST_F(ClockTest, FirstCallIsZeroAndSetsTheBase) {
  EXPECT_EQ(Oz3::GetMicroseconds(), 0u);
  gCounterValue += 1234;
  EXPECT_EQ(Oz3::GetMicroseconds(), 1234u);
}

struct TickCase {
  uint64_t us;
  int64_t ticks60, ms;
};

TEST_F(ClockTest, TicksAndMillisecondsTruncate) {
  // Ticks are us * 60 / 1000000 rounded down: 16666 gives 0.99996, so 0, while 16667 gives
  // 1.00002, so 1.
  const TickCase cases[] = {
      {0, 0, 0},           {999, 0, 0},          {1000, 0, 1},
      {16666, 0, 16},      {16667, 1, 16},       {33333, 1, 33},
      {33334, 2, 33},      {1000000, 60, 1000},  {3600000000ull, 216000, 3600000},
  };
  Oz3::GetMicroseconds();  // sets the base
  const uint64_t base = gCounterValue;
  for (const auto& c : cases) {
    gCounterValue = base + c.us;
    EXPECT_EQ(Oz3::GetMicroseconds(), c.us);
    EXPECT_EQ(Oz3::GetTicks60(), c.ticks60) << c.us << " us";
    EXPECT_EQ(Oz3::GetMilliseconds(), c.ms) << c.us << " us";
  }
}

TEST_F(ClockTest, CounterOfAnotherFrequencyIsScaled) {
  Oz3::SetClockCounterForTesting({&ReadFakeCounter, 3579545});  // a classic timer rate
  Oz3::GetMicroseconds();
  // Two seconds plus one count; the extra count is about 0.28 us, which is dropped.
  gCounterValue += 3579545 * 2 + 1;
  EXPECT_EQ(Oz3::GetMicroseconds(), 2000000u);  // truncated
}

TEST(Clock, RealClockAdvances) {
  Oz3::InitClock();
  uint64_t a = Oz3::GetMicroseconds();
  Oz3::Sleep(2);
  // Only a lower bound, since a sleep may overrun.
  EXPECT_GE(Oz3::GetMicroseconds() - a, 2000u);
}

}  // namespace
