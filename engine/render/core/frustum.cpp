// The view frustum the render core culls against: planes from projection x view.
#include <cmath>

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
  for (const float* p : planes) {
    const float d = p[0] * x + p[1] * y + p[2] * z + p[3];
    if (d < 0 && d * d > radiusSquared) return false;
  }
  return true;
}

uint32_t CRender::Frustum::ClipCode(float x, float y, float z) const {
  uint32_t code = 0;
  for (int i = 0; i < 6; ++i) {
    const float* p = planes[i];
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) code |= 1u << i;
  }
  return code;
}
