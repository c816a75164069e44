// The affine products the render core works out per item, inline: the same operations in
// the same order as MultiplyMatrix34, TransformPoint34 and Oz3::Matrix4::Multiply, so the
// same bits, without a call and a copy per item.
#pragma once

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/math/model_math.h"

namespace item_math {

// out = a x b, b applied first; out may be a or b.
inline void Multiply(Matrix34& out, const Matrix34& a, const Matrix34& b) {
#if defined(__SSE2__)
  // Row i of the product is a_i0 b_0 + a_i1 b_1 + a_i2 b_2, plus a_i3 in the translation.
  // The other lanes add -0, which leaves every value as it is (a +0 would turn -0 into +0).
  const __m128 b0 = _mm_loadu_ps(b.m), b1 = _mm_loadu_ps(b.m + 4), b2 = _mm_loadu_ps(b.m + 8);
  __m128 rows[3];
  for (int i = 0; i < 3; ++i) {
    const float* r = a.m + 4 * i;
    __m128 sum = _mm_mul_ps(_mm_set1_ps(r[0]), b0);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(r[1]), b1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(r[2]), b2));
    rows[i] = _mm_add_ps(sum, _mm_setr_ps(-0.0f, -0.0f, -0.0f, r[3]));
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

}  // namespace item_math
