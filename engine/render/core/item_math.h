// The affine products the render core works out per item, inline: the same operations in
// the same order as MultiplyMatrix34, TransformPoint34 and Oz3::Matrix4::Multiply, so the
// same bits, without a call and a copy per item.
#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/math/model_math.h"

namespace item_math {

// out = a x b, b applied first; out may be a or b.
inline void Multiply(Matrix34& out, const Matrix34& a, const Matrix34& b) {
#if defined(__SSE2__)
  // Row i of the product is a_i0 b_0 + a_i1 b_1 + a_i2 b_2, plus a_i3 in the translation.
  // The other lanes add -0, which leaves every value as it is (a +0 would turn -0 into +0).
  // Each row of a is loaded whole and its elements spread across the lanes from there.
  const __m128 b0 = _mm_loadu_ps(b.m), b1 = _mm_loadu_ps(b.m + 4), b2 = _mm_loadu_ps(b.m + 8);
  const __m128 lastLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
  const __m128 minusZero = _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f);
  __m128 rows[3];
  for (int i = 0; i < 3; ++i) {
    const __m128i r = _mm_castps_si128(_mm_loadu_ps(a.m + 4 * i));
    __m128 sum = _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(r, 0x00)), b0);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(r, 0x55)), b1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(r, 0xaa)), b2));
    // (-0, -0, -0, a_i3): the translation's lane keeps the row's own bits.
    rows[i] = _mm_add_ps(sum, _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(r), lastLane), minusZero));
  }
  _mm_storeu_ps(out.m, rows[0]);
  _mm_storeu_ps(out.m + 4, rows[1]);
  _mm_storeu_ps(out.m + 8, rows[2]);
#else
  MultiplyMatrix34(out, a, b);
#endif
}

inline void TransformPoint(const Matrix34& m, const float in[3], float out[3]) {
  const float x = in[0], y = in[1], z = in[2];
  float r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = m.m[4 * i] * x + m.m[4 * i + 1] * y + m.m[4 * i + 2] * z + m.m[4 * i + 3];
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

// The world bounding sphere of a mesh placed by m: its centre as TransformPoint places it,
// its radius scaled by the longest of m's three axes (the square root of the largest
// squared column length). NaN lengths never win, so the order in which the three are
// compared does not matter.
inline void Sphere(const Matrix34& m, const float centre[3], float radius, float outCentre[3],
                   float& outRadius) {
#if defined(__SSE2__)
  // The rows as whole loads, the centre from the columns: the same sums in the same order.
  __m128 r0 = _mm_loadu_ps(m.m), r1 = _mm_loadu_ps(m.m + 4), r2 = _mm_loadu_ps(m.m + 8);
  const __m128 lengths = _mm_max_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, r0), _mm_mul_ps(r1, r1)), _mm_mul_ps(r2, r2)),
      _mm_setzero_ps());
  const __m128 longest = _mm_max_ss(_mm_max_ss(lengths, _mm_shuffle_ps(lengths, lengths, 1)),
                                    _mm_shuffle_ps(lengths, lengths, 2));
  outRadius = radius * _mm_cvtss_f32(_mm_sqrt_ss(longest));
  __m128 r3 = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  __m128 sum = _mm_mul_ps(r0, _mm_set1_ps(centre[0]));
  sum = _mm_add_ps(sum, _mm_mul_ps(r1, _mm_set1_ps(centre[1])));
  sum = _mm_add_ps(sum, _mm_mul_ps(r2, _mm_set1_ps(centre[2])));
  sum = _mm_add_ps(sum, r3);
  float out[4];
  _mm_storeu_ps(out, sum);
  outCentre[0] = out[0], outCentre[1] = out[1], outCentre[2] = out[2];
#else
  TransformPoint(m, centre, outCentre);
  float largest = 0;
  for (int c = 0; c < 3; ++c) {
    const float x = m.m[c], y = m.m[4 + c], z = m.m[8 + c];
    largest = std::max(largest, x * x + y * y + z * z);
  }
  outRadius = radius * std::sqrt(largest);
#endif
}

// out = s x w with w's row 0, 0, 0, 1 appended, as Oz3::Matrix4::Multiply gives it.
inline void MultiplyByAffine(const float s[16], const Matrix34& w, float out[16]) {
#if defined(__SSE2__)
  const __m128 w0 = _mm_loadu_ps(w.m), w1 = _mm_loadu_ps(w.m + 4), w2 = _mm_loadu_ps(w.m + 8);
  const __m128 w3 = _mm_setr_ps(0, 0, 0, 1);
  for (int i = 0; i < 4; ++i) {
    const float* r = s + 4 * i;
    __m128 sum = _mm_mul_ps(_mm_set1_ps(r[0]), w0);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(r[1]), w1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(r[2]), w2));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(r[3]), w3));
    _mm_storeu_ps(out + 4 * i, sum);
  }
#else
  const float w3[4] = {0, 0, 0, 1};
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = s[4 * i] * w.m[j];
      sum += s[4 * i + 1] * w.m[4 + j];
      sum += s[4 * i + 2] * w.m[8 + j];
      sum += s[4 * i + 3] * w3[j];
      r[4 * i + j] = sum;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
#endif
}

// A left factor of MultiplyByAffine made ready once for many products: each element of
// s spread across four lanes, and each row's last element times w's row 0, 0, 0, 1, which
// is the same for every w. 64 floats, 16-byte aligned.
inline void PrepareAffineLeft(const float s[16], float lanes[64]) {
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < 4; ++l) lanes[16 * i + 4 * k + l] = s[4 * i + k];
#if defined(__SSE2__)
    const __m128 last = _mm_mul_ps(_mm_set1_ps(s[4 * i + 3]), _mm_setr_ps(0, 0, 0, 1));
    _mm_store_ps(lanes + 16 * i + 12, last);
#else
    const float w3[4] = {0, 0, 0, 1};
    for (int l = 0; l < 4; ++l) lanes[16 * i + 12 + l] = s[4 * i + 3] * w3[l];
#endif
  }
}

// MultiplyByAffine with its left factor made ready by PrepareAffineLeft: the same sums in
// the same order, so the same bits.
inline void MultiplyByPreparedAffine(const float lanes[64], const Matrix34& w, float out[16]) {
#if defined(__SSE2__)
  const __m128 w0 = _mm_loadu_ps(w.m), w1 = _mm_loadu_ps(w.m + 4), w2 = _mm_loadu_ps(w.m + 8);
  for (int i = 0; i < 4; ++i) {
    const float* row = lanes + 16 * i;
    __m128 sum = _mm_mul_ps(_mm_load_ps(row), w0);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(row + 4), w1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(row + 8), w2));
    sum = _mm_add_ps(sum, _mm_load_ps(row + 12));
    _mm_storeu_ps(out + 4 * i, sum);
  }
#else
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const float* row = lanes + 16 * i;
      float sum = row[j] * w.m[j];
      sum += row[4 + j] * w.m[4 + j];
      sum += row[8 + j] * w.m[8 + j];
      sum += row[12 + j];
      r[4 * i + j] = sum;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
#endif
}

}  // namespace item_math
