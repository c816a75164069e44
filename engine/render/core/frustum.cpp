// The view frustum the render core culls against: planes from projection x view.
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/render/core/crender.h"

void CRender::Frustum::Extract(const Oz3::Matrix4& projection, const Oz3::Matrix4& view) {
  Oz3::Matrix4 m;
  projection.Multiply(m, view);
  const float* r0 = &m.m[0];
  const float* r1 = &m.m[4];
  const float* r2 = &m.m[8];
  const float* r3 = &m.m[12];
  const struct {
    const float* row;
    float sign;
  } kPlanes[6] = {{r0, -1}, {r0, 1}, {r1, 1}, {r1, -1}, {r2, -1}, {r2, 1}};
  for (int i = 0; i < 6; ++i) {
    float* p = planes[i];
    for (int c = 0; c < 4; ++c) p[c] = r3[c] + kPlanes[i].sign * kPlanes[i].row[c];
    // A degenerate plane divides to infinities or NaN, and NaN distances count as inside.
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int c = 0; c < 4; ++c) p[c] /= length;
  }
}

bool CRender::Frustum::TestSphere(float x, float y, float z, float radiusSquared) const {
#if defined(__SSE2__)
  // All six planes at once, without the branches of an early way out; each distance is
  // the same sum in the same order as one plane at a time.
  __m128 a0 = _mm_loadu_ps(planes[0]), a1 = _mm_loadu_ps(planes[1]);
  __m128 a2 = _mm_loadu_ps(planes[2]), a3 = _mm_loadu_ps(planes[3]);
  __m128 b0 = _mm_loadu_ps(planes[4]), b1 = _mm_loadu_ps(planes[5]);
  __m128 b2 = b1, b3 = b1;
  _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
  _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
  const __m128 vx = _mm_set1_ps(x), vy = _mm_set1_ps(y), vz = _mm_set1_ps(z);
  const __m128 r = _mm_set1_ps(radiusSquared), zero = _mm_setzero_ps();
  auto outside = [&](__m128 px, __m128 py, __m128 pz, __m128 pw) {
    const __m128 d = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, vx), _mm_mul_ps(py, vy)), _mm_mul_ps(pz, vz)), pw);
    return _mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(d, zero), _mm_cmpgt_ps(_mm_mul_ps(d, d), r)));
  };
  return (outside(a0, a1, a2, a3) | outside(b0, b1, b2, b3)) == 0;
#else
  for (const float* p : planes) {
    const float d = p[0] * x + p[1] * y + p[2] * z + p[3];
    if (d < 0 && d * d > radiusSquared) return false;
  }
  return true;
#endif
}

uint32_t CRender::Frustum::ClipCode(float x, float y, float z) const {
  uint32_t code = 0;
  for (int i = 0; i < 6; ++i) {
    const float* p = planes[i];
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) code |= 1u << i;
  }
  return code;
}
