#include "engine/math/matrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

using Oz3::Matrix4;
using Oz3::Vec3;

constexpr float kHalfPi = 1.5707963267948966f;

TEST(Matrix4, RotationXAndZSnapTinyValuesButYDoesNot) {
  Matrix4 x, y, z;
  x.SetRotationX(kHalfPi);
  EXPECT_EQ(x[5], 0.0f);
  EXPECT_EQ(x[10], 0.0f);
  EXPECT_EQ(x[9], 1.0f);
  EXPECT_EQ(x[6], -1.0f);
  z.SetRotationZ(kHalfPi);
  EXPECT_EQ(z[0], 0.0f);
  EXPECT_EQ(z[4], 1.0f);
  y.SetRotationY(kHalfPi);
  EXPECT_NE(y[0], 0.0f);
  EXPECT_LT(std::fabs(y[0]), 1e-6f);
  EXPECT_EQ(y[2], 1.0f);
  EXPECT_EQ(y[8], -1.0f);
}

TEST(Matrix4, TranslationIsInColumnThree) {
  Matrix4 t;
  t.SetTranslation(1, 2, 3);
  Vec3 p;
  t.TransformPoint(p, Vec3{10, 20, 30});
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);
  EXPECT_EQ(p.z, 33);
}

TEST(Matrix4, MultiplyAppliesRightHandFirst) {
  Matrix4 t, r, tr;
  t.SetTranslation(5, 0, 0);
  r.SetRotationZ(kHalfPi);
  t.Multiply(tr, r);  // rotate, then translate
  Vec3 p;
  tr.TransformPoint(p, Vec3{1, 0, 0});
  EXPECT_FLOAT_EQ(p.x, 5);
  EXPECT_FLOAT_EQ(p.y, 1);
  // Output may be the left-hand matrix itself.
  t.MultiplyAssign(r);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], tr[i]);
}

TEST(Matrix4, InvertRoundTrips) {
  Matrix4 a, b, inv, product;
  a.SetRotationX(0.3f);
  b.SetTranslation(1, -2, 3);
  a.MultiplyAssign(b);
  inv = a;
  ASSERT_TRUE(inv.Invert());
  a.Multiply(product, inv);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f);
}

TEST(Matrix4, InvertNeedsRowSwaps) {
  Matrix4 p;
  p.SetIdentity();
  // A permutation: the first pivot is zero until rows swap.
  p[0] = 0, p[1] = 1, p[4] = 1, p[5] = 0;
  Matrix4 inv = p;
  ASSERT_TRUE(inv.Invert());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inv[i], p[i]);
}

// The elimination one float at a time, as written out: the inverse must match it bit for
// bit (loaded animation keys are products with these inverses), pivots and swaps included.
bool ReferenceInverse(const float in[16], float out[16]) {
  float a[16];
  for (int i = 0; i < 16; ++i) a[i] = in[i], out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  for (int col = 0; col < 4; ++col) {
    int pivot = -1;
    float best = 0.000001f;
    for (int row = col; row < 4; ++row)
      if (std::fabs(a[4 * row + col]) > best) best = std::fabs(a[4 * row + col]), pivot = row;
    if (pivot < 0) return false;
    for (int k = 0; k < 4 && pivot != col; ++k) {
      std::swap(a[4 * col + k], a[4 * pivot + k]);
      std::swap(out[4 * col + k], out[4 * pivot + k]);
    }
    const float inv = 1.0f / a[4 * col + col];
    for (int k = 0; k < 4; ++k) a[4 * col + k] *= inv, out[4 * col + k] *= inv;
    for (int row = 0; row < 4; ++row) {
      if (row == col) continue;
      const float factor = a[4 * row + col];
      for (int k = 0; k < 4; ++k) {
        a[4 * row + k] -= factor * a[4 * col + k];
        out[4 * row + k] -= factor * out[4 * col + k];
      }
    }
  }
  return true;
}

// Values in about -8 to 8 from a fixed seed, the same run after run.
struct SeededFloats {
  uint32_t seed;
  explicit SeededFloats(uint32_t start) : seed(start) {}
  float operator()() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / float(1 << 20);
  }
};

// Every element of count matrices (a Matrix4 or 16 floats each) the same bits as its twin,
// NaNs included.
template <class Got, class Want>
testing::AssertionResult SameBits(const Got* got, const Want* want, int count) {
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < 16; ++i)
      if (std::bit_cast<uint32_t>(got[k][i]) != std::bit_cast<uint32_t>(want[k][i]))
        return testing::AssertionFailure() << "matrix " << k << " element " << i << ": "
                                           << got[k][i] << " against " << want[k][i];
  return testing::AssertionSuccess();
}

TEST(InvertMatrix4, MatchesTheElementWiseEliminationBitForBit) {
  SeededFloats next(12345u);
  for (int trial = 0; trial < 500; ++trial) {
    Matrix4 in, got;
    for (int i = 0; i < 16; ++i) in[i] = next();
    // Some with a zero leading entry, so rows swap, and some plain placements.
    if (trial % 3 == 0) in[0] = 0;
    if (trial % 5 == 0) in[12] = in[13] = in[14] = 0, in[15] = 1;
    float want[16];
    const bool invertible = ReferenceInverse(in.m, want);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Oz3::InvertMatrix4(got, in), invertible) << trial;
    testing::internal::GetCapturedStdout();
    if (!invertible) continue;
    ASSERT_TRUE(SameBits(&got, &want, 1)) << trial;
  }
}

// Two at a time: each the single inverse bit for bit, whichever of the pair needs row
// swaps; false, printing nothing, when either is singular.
TEST(InvertMatrix4, APairMatchesTheSingleInversesBitForBit) {
  SeededFloats next(777u);
  int pairs = 0;
  for (int trial = 0; trial < 500; ++trial) {
    Matrix4 in[2], got[2];
    for (Matrix4& m : in)
      for (int i = 0; i < 16; ++i) m[i] = next();
    if (trial % 3 == 0) in[0][0] = 0;
    if (trial % 4 == 0) in[1][0] = in[1][5] = 0;
    if (trial % 7 == 0) in[trial % 2][8] = in[trial % 2][9] = in[trial % 2][10] = in[trial % 2][11] = 0;  // singular
    float want[2][16];
    const bool invertible = ReferenceInverse(in[0].m, want[0]) && ReferenceInverse(in[1].m, want[1]);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Oz3::InvertMatrix4Pair(got, in), invertible) << trial;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    if (!invertible) continue;
    ++pairs;
    ASSERT_TRUE(SameBits(got, want, 2)) << trial;
  }
  EXPECT_GT(pairs, 300);
}

// Four at a time: each InvertMatrix4's bits, wherever a row swap falls; false, printing
// nothing, when any is singular.
TEST(InvertMatrix4, AQuadMatchesTheSingleInversesBitForBit) {
  SeededFloats next(31337u);
  for (int trial = 0; trial < 300; ++trial) {
    Matrix4 in[4], got[4];
    for (Matrix4& m : in)
      for (int i = 0; i < 16; ++i) m[i] = next();
    in[trial % 4][0] = 0;                                              // a row swap
    if (trial % 5 == 0) in[(trial / 5) % 4][10] = in[(trial / 5) % 4][6] = in[(trial / 5) % 4][2] = in[(trial / 5) % 4][14] = 0;  // singular
    Matrix4 want[4];
    bool invertible = true;
    testing::internal::CaptureStdout();
    for (int k = 0; k < 4; ++k) invertible &= Oz3::InvertMatrix4(want[k], in[k]);
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    ASSERT_EQ(Oz3::InvertMatrix4Quad(got, in), invertible) << trial;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    if (!invertible) continue;
    ASSERT_TRUE(SameBits(got, want, 4)) << trial;
  }
}

// The exact pair: Invert's bits for each, pivots below InvertMatrix4's threshold taken,
// false only on a pivot of exactly 0.
TEST(InvertMatrix4, AnExactPairMatchesInvertBitForBit) {
  SeededFloats next(4242u);
  for (int trial = 0; trial < 300; ++trial) {
    Matrix4 in[2], got[2];
    for (Matrix4& m : in)
      for (int i = 0; i < 16; ++i) m[i] = next();
    if (trial % 3 == 0) in[trial % 2].SetIdentity(), in[trial % 2][10] = 1e-7f;  // a tiny pivot
    if (trial % 5 == 0) in[1][0] = 0;                                           // a row swap
    if (trial % 7 == 0) in[trial % 2][4] = in[trial % 2][5] = in[trial % 2][6] = in[trial % 2][7] = 0;
    Matrix4 want[2] = {in[0], in[1]};
    const bool invertible = want[0].Invert() & want[1].Invert();
    testing::internal::CaptureStdout();
    ASSERT_EQ(Oz3::InvertMatrix4PairExact(got, in), invertible) << trial;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    if (!invertible) continue;
    ASSERT_TRUE(SameBits(got, want, 2)) << trial;
  }
}

TEST(Matrix4, SingularInvertLeavesIdentity) {
  Matrix4 m;
  m.SetIdentity();
  m[4] = m[5] = m[6] = m[7] = 0;  // a zero row
  EXPECT_FALSE(m.Invert());
  Matrix4 id;
  id.SetIdentity();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], id[i]);
}

TEST(InvertMatrix4, SingularPrintsMessage) {
  Matrix4 m, out;
  m.SetIdentity();
  m[10] = 1e-7f;  // below the pivot threshold
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Oz3::InvertMatrix4(out, m));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "INVERSE FAILED!\n");
  m[10] = 2;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Oz3::InvertMatrix4(out, m));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(out[10], 0.5f);
}

TEST(Matrix4, PerspectiveLayout) {
  Matrix4 p;
  Oz3::PerspectiveDegrees(p, 90, 2, 1, 3);
  EXPECT_NEAR(p[0], 0.5f, 1e-6f);
  EXPECT_NEAR(p[5], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p[10], -2.0f);
  EXPECT_FLOAT_EQ(p[11], -3.0f);
  EXPECT_EQ(p[14], -1.0f);
  EXPECT_EQ(p[15], 0.0f);
}

TEST(Matrix4, LookAtMovesEyeToOriginLookingDownMinusZ) {
  Matrix4 v;
  v.LookAt(Vec3{0, 0, 10}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  Vec3 eye, target;
  v.TransformPoint(eye, Vec3{0, 0, 10});
  v.TransformPoint(target, Vec3{0, 0, 0});
  EXPECT_FLOAT_EQ(eye.z, 0);
  EXPECT_FLOAT_EQ(target.z, -10);
  float rows[12];
  Oz3::LookAt3x4(rows, Vec3{0, 0, 10}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rows[i], v[i]);
}

TEST(Matrix4, LookAtWithUpAlongViewLeavesZeroSide) {
  Matrix4 v;
  v.LookAt(Vec3{0, 0, 0}, Vec3{0, 5, 0}, Vec3{0, 1, 0});
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
}

TEST(Vec3, NormalizeTinyVectorIsLeftAlone) {
  Vec3 v{1e-7f, 0, 0};
  EXPECT_EQ(v.Normalize(), 0.0f);
  EXPECT_EQ(v.x, 1e-7f);
  Vec3 w{0, 3, 4};
  EXPECT_FLOAT_EQ(w.Normalize(), 5);
  EXPECT_FLOAT_EQ(w.y, 0.6f);
}

TEST(EulerToMatrix3, ComposesXThenYThenZ) {
  // RotationX(90) * RotationY(90): the other order would give a different matrix.
  const float angles[3] = {kHalfPi, kHalfPi, 0};
  float out[9];
  Oz3::EulerToMatrix3(out, angles);
  const float expected[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
  const float zOnly[3] = {0, 0, 0.7f};
  Oz3::EulerToMatrix3(out, zOnly);
  Matrix4 z;
  z.SetRotationZ(0.7f);
  EXPECT_EQ(out[0], z[0]);
  EXPECT_EQ(out[1], z[1]);
  EXPECT_EQ(out[3], z[4]);
}

TEST(Matrix4, SetRotationTranslationFillsRows) {
  const float rot[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const float tr[3] = {10, 11, 12};
  Matrix4 m;
  m.SetRotationTranslation(rot, tr);
  const float expected[16] = {1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]);
}

}  // namespace
