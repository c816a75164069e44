// Periods and frequencies in both tables, and the tables themselves.
#include "engine/sound/xm/xm_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(XmTables, TablesFollowTheirFormulas) {
  for (int i = 0; i < 768; ++i)
    EXPECT_EQ(kXmLinearFrequencies[i], static_cast<uint32_t>(8363.0 * std::exp2((4608.0 - i) / 768.0))) << i;
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(kXmVibratoSine[i], static_cast<uint8_t>(255.0 * std::sin(M_PI * i / 32.0))) << i;
  EXPECT_EQ(kXmAmigaPeriods[0], 907);
  EXPECT_EQ(kXmAmigaPeriods[8], 856);
  EXPECT_EQ(kXmAmigaPeriods[96], 454);
}

TEST(XmTables, MiddleCIs8363HertzInBothTables) {
  EXPECT_EQ(xm_note_period(49, 0, true), 4608);
  EXPECT_EQ(xm_period_frequency(4608, true), 8363u);
  EXPECT_EQ(xm_note_period(49, 0, false), 1712);
  EXPECT_EQ(xm_period_frequency(1712, false), 8363u);
}

struct PeriodCase {
  int note;
  int finetune;
  bool linear;
  int32_t period;
};

TEST(XmTables, NotePeriods) {
  const PeriodCase cases[] = {
      {61, 0, true, 3840},    // an octave up: 64 per note
      {49, 127, true, 4545},  // finetune -f/2 toward zero
      {49, -128, true, 4672},
      {49, -1, true, 4608},
      {300, 0, true, 0},      // far above the table: not below 0
      {61, 0, false, 856},    // an octave up halves the Amiga period
      {49, 16, false, 1700},  // one finetune step: T[9] = 850
      {49, 8, false, 1706},   // halfway between 856 and 850
      {49, -16, false, 1724}, // the note below at finetune 112: T[7] = 862
      {0, 0, false, 29024},   // the B below the lowest C
      {-20, 0, false, 29024}, // not below note 0
      {1000, 0, false, 0},    // shifted away
  };
  for (const PeriodCase& c : cases)
    EXPECT_EQ(xm_note_period(c.note, c.finetune, c.linear), c.period)
        << "note " << c.note << " finetune " << c.finetune << (c.linear ? " linear" : " amiga");
}

TEST(XmTables, OctavesDoubleTheFrequency) {
  for (bool linear : {true, false}) {
    const uint32_t c4 = xm_period_frequency(xm_note_period(49, 0, linear), linear);
    const uint32_t c5 = xm_period_frequency(xm_note_period(61, 0, linear), linear);
    EXPECT_NEAR(static_cast<double>(c5), 2.0 * c4, 2.0);
  }
}

TEST(XmTables, PeriodsOutsideTheTablesGiveNoFrequency) {
  for (bool linear : {true, false}) {
    EXPECT_EQ(xm_period_frequency(0, linear), 0u);
    EXPECT_EQ(xm_period_frequency(-5, linear), 0u);
    EXPECT_EQ(xm_period_frequency(INT32_MIN, linear), 0u);
  }
  // A shift of 32 or more is clamped to 31 instead of shifting a 32-bit value by 32.
  EXPECT_EQ(xm_period_frequency(32 * 768, true), 0u);
  EXPECT_EQ(xm_period_frequency(INT32_MAX, true), 0u);
  EXPECT_EQ(xm_period_frequency(INT32_MAX, false), 0u);
}

}  // namespace
