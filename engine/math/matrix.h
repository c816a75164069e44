// Single-precision 3-vectors and row-major 4x4 matrices for the renderer, the scene loader
// and the gameplay camera. Element (row r, column c) is at 4r + c; points are column
// vectors, so the translation is in elements 3, 7 and 11. A 3x4 matrix is rows 0 to 2.
#pragma once

namespace Oz3 {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  // Divides by the length and returns it; a length not above 0.000001 leaves the vector
  // as it is and returns 0.
  float Normalize();
};

inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Matrix4 {
  float m[16] = {};

  void SetIdentity();
  void SetTranslation(float x, float y, float z);
  // X and Z snap a sine or cosine below 0.000001 in magnitude to 0; Y does not.
  void SetRotationX(float radians);
  void SetRotationY(float radians);
  void SetRotationZ(float radians);
  void SetPerspective(float fovRadians, float aspect, float nearZ, float farZ);
  void LookAt(const Vec3& eye, const Vec3& centre, const Vec3& up);
  void SetRotationTranslation(const float rotation[9], const float translation[3]);

  // out = this * rhs, each sum in single precision in the order k = 0..3. out may be this.
  Matrix4& Multiply(Matrix4& out, const Matrix4& rhs) const;
  void MultiplyAssign(const Matrix4& rhs);
  void TransformPoint(Vec3& out, const Vec3& point) const;
  // In-place Gauss-Jordan inverse; a singular matrix becomes the identity and gives false.
  bool Invert();

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
};

void PerspectiveDegrees(Matrix4& out, float degrees, float aspect, float nearZ, float farZ);
void LookAt3x4(float out[12], const Vec3& eye, const Vec3& centre, const Vec3& up);
// Inverse of in into out; pivots must exceed 0.000001. A singular matrix prints
// "INVERSE FAILED!" and leaves out without a meaningful inverse (false).
bool InvertMatrix4(Matrix4& out, const Matrix4& in);
// Two InvertMatrix4 at once, their steps interleaved so that the one's latency hides the
// other's: each result is InvertMatrix4's bit for bit. False, with both outputs undefined
// and nothing printed, when either matrix is singular: the caller then inverts them one by
// one.
bool InvertMatrix4Pair(Matrix4 out[2], const Matrix4 in[2]);
// The same for four at once.
bool InvertMatrix4Quad(Matrix4 out[4], const Matrix4 in[4]);
// Two Matrix4::Invert at once, only a pivot of exactly 0 stopping them: each result is
// Invert's bit for bit. False, with both outputs undefined, when either is singular.
bool InvertMatrix4PairExact(Matrix4 out[2], const Matrix4 in[2]);
// Upper-left 3x3 of RotationX(a0) * RotationY(a1) * RotationZ(a2), row by row.
void EulerToMatrix3(float out[9], const float angles[3]);

}  // namespace Oz3
