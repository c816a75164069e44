/*
 * Works out roots, sines and unit vectors on integers scaled by 4096. ISqrt runs a fixed number of
 * steps, so the seeds that FxSqrt and Normalize pass it shape the result: another seed can change
 * the output bits.
 */
#include "engine/math/fixed.h"

#include <cmath>
#include <cstdlib>

namespace Oz3 {

int32_t ISqrt(int32_t x, int32_t seed) {
  int32_t g = seed;
  for (int step = 0; step < 3; ++step) {
    if (g == 0) return 0;
    g = (x / g + g) / 2;
  }
  return g;
}

int32_t FxSqrt(int32_t x) {
  // Large values are rooted unshifted and multiplied by 64, the root of 4096, because 0x80000 <<
  // 12 would reach 2^31.
  if (x >= 0x80000) return ISqrt(x, 4096) << 6;
  // Below 128.0 the value shifted left by 12 still fits in 32 bits.
  return ISqrt(static_cast<int32_t>(static_cast<uint32_t>(x) << 12), x <= 0x900 ? 0x700 : 4096);
}

namespace {
double TurnsToRadians(int32_t angle) {
  float turns = static_cast<float>(static_cast<double>(angle) / 4096.0);
  return static_cast<double>(turns) * 3.141592653589793 * 2.0;
}
}  // namespace

int32_t FxSin(int32_t angle) {
  return static_cast<int32_t>(static_cast<float>(std::sin(TurnsToRadians(angle))) * 4096.0f);
}

int32_t FxCos(int32_t angle) {
  return static_cast<int32_t>(static_cast<float>(std::cos(TurnsToRadians(angle))) * 4096.0f);
}

int32_t Vec3fx::MaxAbs() const {
  int32_t m = std::abs(x);
  if (std::abs(y) > m) m = std::abs(y);
  if (std::abs(z) > m) m = std::abs(z);
  return m;
}

int32_t Vec3fx::ScaleDown(int32_t* shift) {
  int32_t s = 0;
  int32_t m = MaxAbs();
  // A component of 20000 becomes 2500 with a shift of 3.
  while (m > 16384) {
    x /= 8;
    y /= 8;
    z /= 8;
    s += 3;
    m = MaxAbs();
  }
  if (shift) *shift = s;
  return m;
}

void Vec3fx::Normalize(int32_t* length) {
  int32_t shift = 0;
  int32_t m = ScaleDown(&shift);
  // At most 3 * 16384^2 after the scaling: no overflow.
  int32_t q = x * x + y * y + z * z;
  // The largest magnitude is a close seed, and nonzero whenever q is. For (8192, 0, 0), len is
  // 8192, k 2048 and x ends at 4096.
  int32_t len = q == 0 ? 0 : ISqrt(q, m);
  if (len == 0) {
    x = 4096;
    y = 0;
    z = 0;
    if (length) *length = 0;
    return;
  }
  int32_t k = 16777216 / len;
  x = static_cast<int32_t>((static_cast<int64_t>(x) * k) >> 12);
  y = static_cast<int32_t>((static_cast<int64_t>(y) * k) >> 12);
  z = static_cast<int32_t>((static_cast<int64_t>(z) * k) >> 12);
  // Wraps like the 32-bit shift it stands for on vectors near the top of the range.
  if (length) *length = static_cast<int32_t>(static_cast<uint32_t>(len) << shift);
}

}  // namespace Oz3
