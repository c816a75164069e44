/*
 * Works on plain float arrays and leaves elimination to Oz3::Matrix4, copying the elements across
 * unchanged. A 3x4 matrix is padded to 4x4 for inversion and cut back to its first twelve floats
 * afterwards, which loses nothing because the inverse of an affine matrix is affine too. Products,
 * crosses and transformed points are built in locals first, so their output may be one of their
 * inputs.
 */
#include "engine/math/model_math.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/math/matrix.h"

float NormalizeVec3(float v[3]) {
  float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Unlike Vec3::Normalize there is no small threshold: a length of 0.0000005 is still scaled up
  // to 1.
  if (length > 0) {
    float inv = 1.0f / length;
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
  }
  return length;
}

namespace {

void CrossInto(float out[3], const float a[3], const float b[3]) {
  float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

}  // namespace

// n is written before m is last read, and f before g reads m, so neither may be the same object as
// m.
bool OrthonormalizeMatrix34(const Matrix34& m, Matrix34& n, Matrix34& f, Matrix34& g) {
  n = m;
  float column[3] = {m.m[0], m.m[4], m.m[8]};
  // The scale comes from m's column, before n's rows lose theirs: a first column of (0, 3, 4)
  // gives s = 5.
  float s = NormalizeVec3(column);
  float* row0 = &n.m[0];
  float* row1 = &n.m[4];
  float* row2 = &n.m[8];
  NormalizeVec3(row0);
  NormalizeVec3(row1);
  // Row 2 is rebuilt from the other two, so a mirrored m gives an unmirrored n: for diag(1, 1,
  // -1), n is the identity and the flip ends up in f and g.
  CrossInto(row2, row0, row1);
  NormalizeVec3(row2);
  // Row 0 keeps its direction; row 1 is turned to be perpendicular to it.
  CrossInto(row1, row2, row0);
  NormalizeVec3(row1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) n.at(r, c) *= s;
  // Both inverses at once: the same bits as InvertMatrix34 on each.
  Oz3::Matrix4 in[2], out[2];
  const Matrix44 m44 = Matrix34To44(m), n44 = Matrix34To44(n);
  std::memcpy(in[0].m, m44.m, sizeof m44.m);
  std::memcpy(in[1].m, n44.m, sizeof n44.m);
  // On this exit n has already been overwritten.
  if (!Oz3::InvertMatrix4PairExact(out, in)) return false;
  Matrix34 mInv, nInv;
  std::memcpy(mInv.m, out[0].m, sizeof mInv.m);
  std::memcpy(nInv.m, out[1].m, sizeof nInv.m);
  // Hence m * f = n and n * g = m.
  f = MultiplyMatrix34(mInv, n);
  g = MultiplyMatrix34(nInv, m);
  return true;
}

Matrix44 Matrix34To44(const Matrix34& m) {
  Matrix44 r;
  std::memcpy(r.m, m.m, sizeof m.m);
  r.m[12] = r.m[13] = r.m[14] = 0;
  r.m[15] = 1;
  return r;
}

void TransposeMatrix44(Matrix44& m) {
  // Starting at r + 1 swaps each pair once; a full loop would swap it back.
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(m.m[4 * r + c], m.m[4 * c + r]);
}

bool InvertMatrix44(Matrix44& m) {
  // The engine's inverse stops on a pivot of exactly 0, as this one must; the layout does
  // not matter, as the inverse of a transpose is the transpose of the inverse.
  Oz3::Matrix4 inverse;
  // Invert turns a singular matrix into the identity, so it runs on a copy.
  std::memcpy(inverse.m, m.m, sizeof m.m);
  if (!inverse.Invert()) return false;
  std::memcpy(m.m, inverse.m, sizeof m.m);
  return true;
}

bool InvertMatrix34(Matrix34& m) {
  Matrix44 full = Matrix34To44(m);
  if (!InvertMatrix44(full)) return false;
  std::memcpy(m.m, full.m, sizeof m.m);
  return true;
}

Matrix34 FileToMatrix34(const Matrix44& file) {
  // The first three rows of the transpose, read straight out of the columns.
  Matrix34 r;
  // The file's translation lands in column 3: file.m[12] goes to r.m[3].
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 4; ++c) r.m[4 * row + c] = file.m[4 * c + row];
  return r;
}

Matrix44 Matrix34ToFile(const Matrix34& m) {
  Matrix44 r = Matrix34To44(m);
  TransposeMatrix44(r);
  return r;
}

void MultiplyMatrix34(Matrix34& out, const Matrix34& a, const Matrix34& b) {
  Matrix34 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = a.at(i, 0) * b.at(0, j);
      sum += a.at(i, 1) * b.at(1, j);
      sum += a.at(i, 2) * b.at(2, j);
      // b's unwritten last row is 0, 0, 0, 1, so a's translation enters column 3 alone: moves of 5
      // and 2 along x give 2 + 5 = 7.
      if (j == 3) sum += a.at(i, 3);
      r.at(i, j) = sum;
    }
  }
  out = r;
}

Matrix34 MultiplyMatrix34(const Matrix34& a, const Matrix34& b) {
  Matrix34 r;
  MultiplyMatrix34(r, a, b);
  return r;
}

// The translation is scaled as well, so scaled matrices can be summed with AddMatrix34 into a
// weighted blend.
Matrix34 ScaleMatrix34(const Matrix34& m, float s) {
  Matrix34 r;
  for (int i = 0; i < 12; ++i) r.m[i] = m.m[i] * s;
  return r;
}

Matrix34 AddMatrix34(const Matrix34& a, const Matrix34& b) {
  Matrix34 r;
  for (int i = 0; i < 12; ++i) r.m[i] = a.m[i] + b.m[i];
  return r;
}

Matrix34 InvertMatrix34Logged(const Matrix34& m) {
  Oz3::Matrix4 in, out;
  std::memcpy(in.m, m.m, sizeof m.m);
  in.m[12] = in.m[13] = in.m[14] = 0;
  in.m[15] = 1;
  Oz3::InvertMatrix4(out, in);
  Matrix34 r;
  std::memcpy(r.m, out.m, sizeof r.m);
  return r;
}

// One flipped axis gives 1; two flipped axes cancel out and give 0, as does a flat matrix.
int IsMirrored(const Matrix34& m) {
  float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
              m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
              m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
  return det < 0 ? 1 : 0;
}

void TransformPoint34(const Matrix34& m, const float in[3], float out[3]) {
  float r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = m.at(i, 0) * in[0] + m.at(i, 1) * in[1] + m.at(i, 2) * in[2] + m.at(i, 3);
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}
