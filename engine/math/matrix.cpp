#include "engine/math/matrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Oz3 {

float Vec3::Normalize() {
  float length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0.000001f)) return 0;
  float inv = 1.0f / length;
  x *= inv;
  y *= inv;
  z *= inv;
  return length;
}

void Matrix4::SetIdentity() {
  std::memset(m, 0, sizeof m);
  m[0] = m[5] = m[10] = m[15] = 1;
}

void Matrix4::SetTranslation(float x, float y, float z) {
  SetIdentity();
  m[3] = x;
  m[7] = y;
  m[11] = z;
}

namespace {
float Snap(float v) { return std::fabs(v) < 0.000001f ? 0.0f : v; }
}  // namespace

void Matrix4::SetRotationX(float radians) {
  float s = Snap(std::sin(radians)), c = Snap(std::cos(radians));
  SetIdentity();
  m[5] = c;
  m[6] = -s;
  m[9] = s;
  m[10] = c;
}

void Matrix4::SetRotationY(float radians) {
  float s = std::sin(radians), c = std::cos(radians);
  SetIdentity();
  m[0] = c;
  m[2] = s;
  m[8] = -s;
  m[10] = c;
}

void Matrix4::SetRotationZ(float radians) {
  float s = Snap(std::sin(radians)), c = Snap(std::cos(radians));
  SetIdentity();
  m[0] = c;
  m[1] = -s;
  m[4] = s;
  m[5] = c;
}

void Matrix4::SetPerspective(float fovRadians, float aspect, float nearZ, float farZ) {
  float f = 1.0f / std::tan(fovRadians / 2);
  std::memset(m, 0, sizeof m);
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (nearZ + farZ) / (nearZ - farZ);
  m[11] = 2 * nearZ * farZ / (nearZ - farZ);
  m[14] = -1;
}

void PerspectiveDegrees(Matrix4& out, float degrees, float aspect, float nearZ, float farZ) {
  out.SetPerspective(static_cast<float>(degrees * 3.1415927410125732 / 180), aspect, nearZ, farZ);
}

void Matrix4::LookAt(const Vec3& eye, const Vec3& centre, const Vec3& up) {
  Vec3 f = centre - eye;
  f.Normalize();
  Vec3 s = Cross(f, up);
  s.Normalize();
  Vec3 u = Cross(s, f);
  const float rows[16] = {s.x,  s.y,  s.z,  -Dot(s, eye),  //
                          u.x,  u.y,  u.z,  -Dot(u, eye),  //
                          -f.x, -f.y, -f.z, Dot(f, eye),   //
                          0,    0,    0,    1};
  std::memcpy(m, rows, sizeof m);
}

void LookAt3x4(float out[12], const Vec3& eye, const Vec3& centre, const Vec3& up) {
  Matrix4 view;
  view.LookAt(eye, centre, up);
  std::memcpy(out, view.m, 12 * sizeof(float));
}

void Matrix4::SetRotationTranslation(const float rotation[9], const float translation[3]) {
  for (int r = 0; r < 3; ++r) {
    m[4 * r + 0] = rotation[3 * r + 0];
    m[4 * r + 1] = rotation[3 * r + 1];
    m[4 * r + 2] = rotation[3 * r + 2];
    m[4 * r + 3] = translation[r];
  }
  m[12] = m[13] = m[14] = 0;
  m[15] = 1;
}

Matrix4& Matrix4::Multiply(Matrix4& out, const Matrix4& rhs) const {
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = m[4 * i] * rhs.m[j];
      sum += m[4 * i + 1] * rhs.m[4 + j];
      sum += m[4 * i + 2] * rhs.m[8 + j];
      sum += m[4 * i + 3] * rhs.m[12 + j];
      r[4 * i + j] = sum;
    }
  }
  std::memcpy(out.m, r, sizeof r);
  return out;
}

void Matrix4::MultiplyAssign(const Matrix4& rhs) { Multiply(*this, rhs); }

void Matrix4::TransformPoint(Vec3& out, const Vec3& p) const {
  Vec3 r;
  r.x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
  r.y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
  r.z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
  out = r;
}

namespace {

// Gauss-Jordan on a with b as the second matrix. The pivot is the largest magnitude in the
// column from the current row down, the upper row winning ties, and must exceed minPivot.
// The row operations go four floats at a time: the same products and differences as one
// by one, so the same bits.

// The pivot's row for column col, -1 when no magnitude exceeds minPivot.
inline int PivotRow(const float* a, int col, float minPivot) {
  int pivotRow = -1;
  float best = minPivot;
  for (int row = col; row < 4; ++row) {
    float v = std::fabs(a[4 * row + col]);
    if (v > best) {
      best = v;
      pivotRow = row;
    }
  }
  return pivotRow;
}

#if defined(__SSE2__)
using Row = __m128;
#else
struct Row {};
#endif

// Rows col and pivotRow of a and b swapped, row col divided by its pivot; the divided rows.
[[gnu::always_inline]] inline void TakePivot(float* __restrict a, float* __restrict b, int col,
                                             int pivotRow, Row& rowA, Row& rowB) {
#if defined(__SSE2__)
  float* const ac = a + 4 * col;
  float* const bc = b + 4 * col;
  if (pivotRow != col) {
    const __m128 ta = _mm_loadu_ps(ac), tb = _mm_loadu_ps(bc);
    _mm_storeu_ps(ac, _mm_loadu_ps(a + 4 * pivotRow));
    _mm_storeu_ps(bc, _mm_loadu_ps(b + 4 * pivotRow));
    _mm_storeu_ps(a + 4 * pivotRow, ta);
    _mm_storeu_ps(b + 4 * pivotRow, tb);
  }
  const __m128 inv = _mm_set1_ps(1.0f / ac[col]);
  rowA = _mm_mul_ps(_mm_loadu_ps(ac), inv);
  rowB = _mm_mul_ps(_mm_loadu_ps(bc), inv);
  _mm_storeu_ps(ac, rowA);
  _mm_storeu_ps(bc, rowB);
#else
  (void)rowA, (void)rowB;
  if (pivotRow != col) {
    for (int k = 0; k < 4; ++k) {
      std::swap(a[4 * col + k], a[4 * pivotRow + k]);
      std::swap(b[4 * col + k], b[4 * pivotRow + k]);
    }
  }
  float inv = 1.0f / a[4 * col + col];
  for (int k = 0; k < 4; ++k) {
    a[4 * col + k] *= inv;
    b[4 * col + k] *= inv;
  }
#endif
}

// Row `row` of a and b less its column-col share of the pivot rows.
[[gnu::always_inline]] inline void EliminateRow(float* __restrict a, float* __restrict b, int row,
                                                int col, const Row& rowA, const Row& rowB) {
#if defined(__SSE2__)
  const __m128 factor = _mm_set1_ps(a[4 * row + col]);
  _mm_storeu_ps(a + 4 * row, _mm_sub_ps(_mm_loadu_ps(a + 4 * row), _mm_mul_ps(factor, rowA)));
  _mm_storeu_ps(b + 4 * row, _mm_sub_ps(_mm_loadu_ps(b + 4 * row), _mm_mul_ps(factor, rowB)));
#else
  (void)rowA, (void)rowB;
  float factor = a[4 * row + col];
  for (int k = 0; k < 4; ++k) {
    a[4 * row + k] -= factor * a[4 * col + k];
    b[4 * row + k] -= factor * b[4 * col + k];
  }
#endif
}

// Gauss-Jordan elimination with partial pivoting on N matrices at once, each step taken on
// all before the next: each gets the same products and differences, so the same bits, as
// it would alone.
template <int N>
bool EliminateMany(float* const* as, float* const* bs, float minPivot) {
  for (int col = 0; col < 4; ++col) {
    int pivotRows[N];
    for (int k = 0; k < N; ++k) {
      pivotRows[k] = PivotRow(as[k], col, minPivot);
      if (pivotRows[k] < 0) return false;
    }
    Row rowA[N], rowB[N];
    for (int k = 0; k < N; ++k) TakePivot(as[k], bs[k], col, pivotRows[k], rowA[k], rowB[k]);
    for (int row = 0; row < 4; ++row) {
      if (row == col) continue;
      for (int k = 0; k < N; ++k) EliminateRow(as[k], bs[k], row, col, rowA[k], rowB[k]);
    }
  }
  return true;
}

bool Eliminate(float* a, float* b, float minPivot) { return EliminateMany<1>(&a, &b, minPivot); }

// The smallest pivot InvertMatrix4 and its pair and quad take: below it a matrix counts as
// singular.
constexpr float kMinPivot = 0.000001f;

template <int N>
bool InvertMany(Matrix4* out, const Matrix4* in, float minPivot) {
  float a[N][16];
  float* as[N];
  float* bs[N];
  for (int k = 0; k < N; ++k) {
    std::memcpy(a[k], in[k].m, sizeof a[k]);
    out[k].SetIdentity();
    as[k] = a[k];
    bs[k] = out[k].m;
  }
  return EliminateMany<N>(as, bs, minPivot);
}

}  // namespace

bool Matrix4::Invert() {
  float a[16];
  std::memcpy(a, m, sizeof a);
  Matrix4 b;
  b.SetIdentity();
  // A pivot of exactly 0 stops the elimination; any other value is taken.
  if (!Eliminate(a, b.m, 0.0f)) {
    SetIdentity();
    return false;
  }
  std::memcpy(m, b.m, sizeof m);
  return true;
}

bool InvertMatrix4(Matrix4& out, const Matrix4& in) {
  float a[16];
  std::memcpy(a, in.m, sizeof a);
  out.SetIdentity();
  if (!Eliminate(a, out.m, kMinPivot)) {
    std::printf("INVERSE FAILED!\n");
    return false;
  }
  return true;
}

bool InvertMatrix4Pair(Matrix4 out[2], const Matrix4 in[2]) { return InvertMany<2>(out, in, kMinPivot); }

bool InvertMatrix4Quad(Matrix4 out[4], const Matrix4 in[4]) { return InvertMany<4>(out, in, kMinPivot); }

bool InvertMatrix4PairExact(Matrix4 out[2], const Matrix4 in[2]) { return InvertMany<2>(out, in, 0.0f); }

void EulerToMatrix3(float out[9], const float angles[3]) {
  Matrix4 x, y, z, xy, xyz;
  x.SetRotationX(angles[0]);
  y.SetRotationY(angles[1]);
  z.SetRotationZ(angles[2]);
  x.Multiply(xy, y);
  xy.Multiply(xyz, z);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[3 * r + c] = xyz.m[4 * r + c];
}

}  // namespace Oz3
