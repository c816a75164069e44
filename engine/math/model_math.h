// Matrix helpers of the scene loader and the model core. Scene files keep 4x4 matrices for
// row vectors (translation in elements 12 to 14); the engine's 3x4 matrices are their
// transposes: row-major, points as columns, translation in column 3.
#pragma once

#include <cstring>

struct Matrix34 {
  float m[12];

  static Matrix34 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}; }
  float& at(int row, int col) { return m[4 * row + col]; }
  float at(int row, int col) const { return m[4 * row + col]; }
  // Byte-for-byte, as key compaction compares keys.
  bool SameBytes(const Matrix34& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }
  bool operator==(const Matrix34&) const = default;
};

// A scene file matrix, in file order.
struct Matrix44 {
  float m[16];

  static Matrix44 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
  bool operator==(const Matrix44&) const = default;
};

// Normalises v in place and returns the length it had (a zero vector stays zero).
float NormalizeVec3(float v[3]);
// N: M with rows 0 and 1 normalised, row 2 = row 0 x row 1, row 1 = row 2 x row 0, the
// rotation scaled by the length of M's first column, the translation kept. F = M^-1 N and
// G = N^-1 M. False (F and G untouched) when M or N cannot be inverted.
bool OrthonormalizeMatrix34(const Matrix34& m, Matrix34& n, Matrix34& f, Matrix34& g);
// Appends the row 0, 0, 0, 1.
Matrix44 Matrix34To44(const Matrix34& m);
void TransposeMatrix44(Matrix44& m);
// Gauss-Jordan with partial pivoting; false, m unchanged, when a pivot is exactly 0.
bool InvertMatrix44(Matrix44& m);
// Pads to 4x4 and inverts; false, m unchanged, when singular.
bool InvertMatrix34(Matrix34& m);

// The engine form of a scene file matrix (its transpose, first three rows), and back.
Matrix34 FileToMatrix34(const Matrix44& file);
Matrix44 Matrix34ToFile(const Matrix34& m);

// a * b: b is applied to a point first.
Matrix34 MultiplyMatrix34(const Matrix34& a, const Matrix34& b);
void MultiplyMatrix34(Matrix34& out, const Matrix34& a, const Matrix34& b);
Matrix34 ScaleMatrix34(const Matrix34& m, float s);
Matrix34 AddMatrix34(const Matrix34& a, const Matrix34& b);
// Pads with 0, 0, 0, 1 and inverts with Oz3::InvertMatrix4, which prints "INVERSE FAILED!"
// for a singular matrix.
Matrix34 InvertMatrix34Logged(const Matrix34& m);
// 1 when the 3x3 part has a negative determinant, else 0.
int IsMirrored(const Matrix34& m);
// m applied to the point (x, y, z).
void TransformPoint34(const Matrix34& m, const float in[3], float out[3]);
