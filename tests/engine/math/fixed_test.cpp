#include "engine/math/fixed.h"

#include <gtest/gtest.h>

namespace {

struct SqrtCase {
  int32_t x, expected;
};

// Three Newton steps: the gameplay depends on these exact values, errors included.
TEST(FxSqrt, MatchesThreeStepTable) {
  const SqrtCase cases[] = {
      {4096, 4096},      // 1.0
      {16384, 8194},     // 4.0, slightly high
      {0, 224},          // not 0
      {2304, 3072},      // the last value seeded with 0x700
      {2305, 3072},      // the first seeded with 4096
      {524287, 75965},   // the last on the shifted path: three steps from 4096 fall far short
      {524288, 51968},   // 812 from three steps on x itself, times 64
      {1048576, 67712},  // 1058 times 64
  };
  for (const auto& c : cases) EXPECT_EQ(Oz3::FxSqrt(c.x), c.expected) << "x = " << c.x;
}

TEST(ISqrt, StopsAtZeroGuess) {
  EXPECT_EQ(Oz3::ISqrt(100, 0), 0);
  EXPECT_EQ(Oz3::ISqrt(0, 1), 0);  // 1 -> 0 after one step, then stops
  EXPECT_EQ(Oz3::ISqrt(144, 12), 12);
}

struct TrigCase {
  int32_t angle, sin, cos;
};

TEST(FxTrig, QuarterTurnsAndOctants) {
  const TrigCase cases[] = {
      {0, 0, 4096},       {512, 2896, 2896},     {1024, 4096, 0},
      {2048, 0, -4096},   {3072, -4096, 0},      {-1024, -4096, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Oz3::FxSin(c.angle), c.sin) << "angle " << c.angle;
    EXPECT_EQ(Oz3::FxCos(c.angle), c.cos) << "angle " << c.angle;
  }
}

TEST(Vec3fx, NormalizeZeroGivesUnitX) {
  Oz3::Vec3fx v{0, 0, 0};
  int32_t length = -1;
  v.Normalize(&length);
  EXPECT_EQ(v.x, 4096);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, 0);
  EXPECT_EQ(length, 0);
}

TEST(Vec3fx, NormalizeLargeVectorTruncatesReciprocal) {
  Oz3::Vec3fx v{100000, 0, 0};
  int32_t length = 0;
  v.Normalize(&length);
  EXPECT_EQ(v.x, 4095);  // 16777216 / 12500 truncated to 1342
  EXPECT_EQ(length, 100000);  // 12500 shifted left by 3
}

TEST(Vec3fx, NormalizeKeepsDirection) {
  Oz3::Vec3fx v{3 * 4096, -4 * 4096, 0};
  int32_t length = 0;
  v.Normalize(&length);
  EXPECT_EQ(length, 5 * 4096);
  EXPECT_EQ(v.x, 2457);  // 0.6, truncated
  EXPECT_EQ(v.y, -3276);  // the reciprocal 16777216 / 20480 truncated to 819
  EXPECT_EQ(v.z, 0);
}

TEST(Vec3fx, ScaleDownDividesByEightTowardZero) {
  Oz3::Vec3fx v{-140000, 20000, 7};
  int32_t shift = 0;
  int32_t m = v.ScaleDown(&shift);
  EXPECT_EQ(shift, 6);
  EXPECT_EQ(v.x, -2187);  // -140000 / 8 = -17500, / 8 = -2187
  EXPECT_EQ(v.y, 312);
  EXPECT_EQ(v.z, 0);
  EXPECT_EQ(m, 2187);
}

TEST(FxMul, ShiftsProductInSixtyFourBits) {
  EXPECT_EQ(Oz3::FxMul(4096, 4096), 4096);
  EXPECT_EQ(Oz3::FxMul(1 << 20, 1 << 20), 1 << 28);  // would overflow in 32 bits
  EXPECT_EQ(Oz3::FxMul(-1, 1), -1);                  // arithmetic shift
}

}  // namespace
