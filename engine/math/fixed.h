// 20.12 fixed point (4096 = 1.0): square roots, sine, cosine and vector normalisation.
// The gameplay depends on these bit for bit, approximations included: FxSqrt(0) is 224.
#pragma once

#include <cstdint>

namespace Oz3 {

constexpr int32_t kFxOne = 4096;

// 20.12 product, taken in 64 bits and shifted right by 12.
constexpr int32_t FxMul(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 12);
}

// Exactly three Newton steps g := (x / g + g) / 2 from the seed; 0 when g reaches 0.
int32_t ISqrt(int32_t x, int32_t seed);
// Square root of a non-negative 20.12 value, by three Newton steps.
int32_t FxSqrt(int32_t x);
// Angles in turns: 4096 = one full turn. Results in 20.12, truncated toward zero.
int32_t FxSin(int32_t angle);
int32_t FxCos(int32_t angle);

struct Vec3fx {
  int32_t x = 0, y = 0, z = 0;

  int32_t MaxAbs() const;
  // Divides by 8 until no component exceeds 16384 in magnitude; returns the largest
  // magnitude left and, when asked, the total shift.
  int32_t ScaleDown(int32_t* shift = nullptr);
  // Scales to length 4096 in place; a zero vector becomes (4096, 0, 0) with length 0.
  void Normalize(int32_t* length = nullptr);
};

}  // namespace Oz3
