// The SSE skinning kernel, for 16-byte aligned and unaligned destinations: the palette is
// laid out by columns once per call, then each vertex blends four columns per bone four
// floats at a time, in the plain kernel's order of operations.
#include <xmmintrin.h>

#include <vector>

#include "engine/render/scene/model.h"
#include "engine/render/scene/model_skin.h"

namespace Skinning {
namespace {

// Column c of a bone: (m0c, m1c, m2c, 0), four per bone.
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
  for (size_t v = 0; v < count; ++v, out += to.stride) {
    const SkinVertex& s = vertices[v];
    const Column* p[4];
    for (int i = 0; i < 4; ++i) {
      const int32_t bone = s.bones[i];
      p[i] = columns + 4 * (bone >= 0 && bone < boneCount ? bone : 0);
    }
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
    Store<kAligned>(out + to.positionOffset, position);
    Store<kAligned>(out + to.normalOffset, normal);
  }
}

}  // namespace

void SkinSse(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
             const Destination& to, bool aligned) {
  if (boneCount <= 0) return;
  // Kept between calls, so that skinning allocates only when a palette grows.
  thread_local std::vector<Column> columns;
  LayOutColumns(palette, boneCount, columns);
  if (aligned)
    Blend<true>(vertices, count, columns.data(), boneCount, to);
  else
    Blend<false>(vertices, count, columns.data(), boneCount, to);
}

}  // namespace Skinning
