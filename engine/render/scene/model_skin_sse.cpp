// The SSE skinning kernel, for 16-byte aligned and unaligned destinations: the palette is
// laid out by columns once per call, then each vertex blends four columns per bone four
// floats at a time, in the plain kernel's order of operations. Where the processor has
// AVX the same operations run eight floats at a time: two columns of a bone per blend,
// and the position and the normal side by side, giving the same bits.
#include <immintrin.h>

#include <vector>

#include "engine/render/scene/model.h"
#include "engine/render/scene/model_skin.h"

namespace Skinning {
namespace {

// Column c of a bone: (m0c, m1c, m2c, 0), four per bone, so a bone's columns are 64
// contiguous bytes.
struct Column {
  __m128 v;
};
void LayOutColumns(const Matrix34* palette, int boneCount, std::vector<Column>& columns) {
  columns.resize(static_cast<size_t>(boneCount) * 4);
  for (int b = 0; b < boneCount; ++b) {
    const float* m = palette[b].m;
    for (int c = 0; c < 4; ++c) columns[4 * b + c].v = _mm_set_ps(0.0f, m[8 + c], m[4 + c], m[c]);
  }
}

// An index outside the palette counts as bone 0; one unsigned compare catches both ends.
inline const Column* BoneColumns(const Column* columns, int32_t bone, int boneCount) {
  const uint32_t b = static_cast<uint32_t>(bone) < static_cast<uint32_t>(boneCount) ? static_cast<uint32_t>(bone) : 0u;
  return columns + 4 * static_cast<size_t>(b);
}

template <bool kAligned>
void Store(uint8_t* to, __m128 value) {
  if (kAligned)
    _mm_store_ps(reinterpret_cast<float*>(to), value);
  else
    _mm_storeu_ps(reinterpret_cast<float*>(to), value);
}

template <bool kAligned>
void Blend(const SkinVertex* vertices, size_t count, const Column* columns, int boneCount,
           const Destination& to) {
  uint8_t* out = to.base;
  const size_t stride = to.stride, positionOffset = to.positionOffset, normalOffset = to.normalOffset;
  for (size_t v = 0; v < count; ++v, out += stride) {
    const SkinVertex& s = vertices[v];
    const Column* p[4];
    for (int i = 0; i < 4; ++i) p[i] = BoneColumns(columns, s.bones[i], boneCount);
    const __m128 w0 = _mm_set1_ps(s.weights[0]), w1 = _mm_set1_ps(s.weights[1]),
                 w2 = _mm_set1_ps(s.weights[2]), w3 = _mm_set1_ps(s.weights[3]);
    __m128 c[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, p[0][k].v), _mm_mul_ps(w1, p[1][k].v)),
                                   _mm_mul_ps(w2, p[2][k].v)),
                        _mm_mul_ps(w3, p[3][k].v));
    }
    const __m128 position = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], _mm_set1_ps(s.position[0])),
                              _mm_mul_ps(c[1], _mm_set1_ps(s.position[1]))),
                   _mm_mul_ps(c[2], _mm_set1_ps(s.position[2]))),
        c[3]);
    const __m128 normal =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], _mm_set1_ps(s.normal[0])),
                              _mm_mul_ps(c[1], _mm_set1_ps(s.normal[1]))),
                   _mm_mul_ps(c[2], _mm_set1_ps(s.normal[2])));
    Store<kAligned>(out + positionOffset, position);
    Store<kAligned>(out + normalOffset, normal);
  }
}

// The same products and sums as Blend, lane for lane. The blend takes columns (0, 1) and
// (2, 3) of a bone as one register each; the transform then runs the position in the low
// half and the normal in the high half. The normal's missing translation is -0, which
// leaves every sum as it was (+0 would turn a -0 result into +0).
template <bool kAligned>
__attribute__((target("avx"))) void BlendWide(const SkinVertex* vertices, size_t count,
                                              const Column* columns, int boneCount,
                                              const Destination& to) {
  uint8_t* out = to.base;
  const size_t stride = to.stride, positionOffset = to.positionOffset, normalOffset = to.normalOffset;
  const __m256 negativeZero = _mm256_set1_ps(-0.0f);
  for (size_t v = 0; v < count; ++v, out += stride) {
    const SkinVertex& s = vertices[v];
    const float* p0 = reinterpret_cast<const float*>(BoneColumns(columns, s.bones[0], boneCount));
    const float* p1 = reinterpret_cast<const float*>(BoneColumns(columns, s.bones[1], boneCount));
    const float* p2 = reinterpret_cast<const float*>(BoneColumns(columns, s.bones[2], boneCount));
    const float* p3 = reinterpret_cast<const float*>(BoneColumns(columns, s.bones[3], boneCount));
    const __m256 w0 = _mm256_broadcast_ss(&s.weights[0]), w1 = _mm256_broadcast_ss(&s.weights[1]),
                 w2 = _mm256_broadcast_ss(&s.weights[2]), w3 = _mm256_broadcast_ss(&s.weights[3]);
    const __m256 c01 = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, _mm256_loadu_ps(p0)), _mm256_mul_ps(w1, _mm256_loadu_ps(p1))),
                      _mm256_mul_ps(w2, _mm256_loadu_ps(p2))),
        _mm256_mul_ps(w3, _mm256_loadu_ps(p3)));
    const __m256 c23 = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(w0, _mm256_loadu_ps(p0 + 8)), _mm256_mul_ps(w1, _mm256_loadu_ps(p1 + 8))),
                      _mm256_mul_ps(w2, _mm256_loadu_ps(p2 + 8))),
        _mm256_mul_ps(w3, _mm256_loadu_ps(p3 + 8)));
    const __m256 c00 = _mm256_permute2f128_ps(c01, c01, 0x00);
    const __m256 c11 = _mm256_permute2f128_ps(c01, c01, 0x11);
    const __m256 c22 = _mm256_permute2f128_ps(c23, c23, 0x00);
    const __m256 c3z = _mm256_permute2f128_ps(c23, negativeZero, 0x21);
    // (x, y, z, -) of the position in the low half, of the normal in the high half.
    const __m256 pn = _mm256_loadu_ps(s.position);
    const __m256 result = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c00, _mm256_permute_ps(pn, 0x00)),
                                    _mm256_mul_ps(c11, _mm256_permute_ps(pn, 0x55))),
                      _mm256_mul_ps(c22, _mm256_permute_ps(pn, 0xAA))),
        c3z);
    Store<kAligned>(out + positionOffset, _mm256_castps256_ps128(result));
    Store<kAligned>(out + normalOffset, _mm256_extractf128_ps(result, 1));
  }
}

// Kept between calls, so that skinning allocates only when a palette grows.
const Column* Columns(const Matrix34* palette, int boneCount) {
  thread_local std::vector<Column> columns;
  LayOutColumns(palette, boneCount, columns);
  return columns.data();
}

}  // namespace

bool HasWideSse() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}

void SkinSseNarrow(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
                   const Destination& to, bool aligned) {
  if (boneCount <= 0) return;
  const Column* columns = Columns(palette, boneCount);
  if (aligned)
    Blend<true>(vertices, count, columns, boneCount, to);
  else
    Blend<false>(vertices, count, columns, boneCount, to);
}

void SkinSseWide(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
                 const Destination& to, bool aligned) {
  if (boneCount <= 0) return;
  const Column* columns = Columns(palette, boneCount);
  if (aligned)
    BlendWide<true>(vertices, count, columns, boneCount, to);
  else
    BlendWide<false>(vertices, count, columns, boneCount, to);
}

void SkinSse(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
             const Destination& to, bool aligned) {
  if (HasWideSse())
    SkinSseWide(vertices, count, palette, boneCount, to, aligned);
  else
    SkinSseNarrow(vertices, count, palette, boneCount, to, aligned);
}

}  // namespace Skinning
