// The frame's lights: the default light at the eye when a frame has none, the summed
// global ambient, and for each drawn item the four lights that affect it most, bound into
// the light slots only when they differ from the ones bound.
#include "engine/render/core/lights.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/core/crender.h"
#include "engine/render/core/item_math.h"
#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"

namespace {

constexpr int kUnlitSelection = -1234;
// Up to this many lights an item's four are chosen by counting rather than by insertion.
constexpr size_t kFewLights = 8;

}  // namespace

void CRender::PrepareLights() {
  if (lights_.empty()) {
    LightRecord light;
    light.world.m[3] = eye_[0];
    light.world.m[7] = eye_[1];
    light.world.m[11] = eye_[2];
    const float attenuation[4] = {0.83f, 0.0f, 0.0065f, 1e10f};
    std::copy(attenuation, attenuation + 4, light.attenuation);
    const float diffuse[3] = {0.6f, 0.7f, 0.6f};
    for (int i = 0; i < 3; ++i) {
      light.ambient[i] = 0.1f;
      light.diffuse[i] = diffuse[i];
      light.specular[i] = 0.5f;
      light.globalAmbient[i] = 0.1f;
    }
    light.intensity = 0;
    lights_.push_back(light);
  }
  float ambient[3] = {};
  for (const LightRecord& light : lights_)
    for (int i = 0; i < 3; ++i) ambient[i] += light.globalAmbient[i];
  globalAmbient_[0] = ambient[0];
  globalAmbient_[1] = ambient[1];
  globalAmbient_[2] = ambient[2];
  globalAmbient_[3] = 1.0f;
  lastMaterial_ = nullptr;

  FillLightTerms();
}

void CRender::FillLightTerms() {
  LightTerms& t = lightTerms_;
  t.Resize(lights_.size());
  for (size_t i = 0; i < lights_.size(); ++i) {
    const LightRecord& light = lights_[i];
    t.x[i] = light.world.m[3];
    t.y[i] = light.world.m[7];
    t.z[i] = light.world.m[11];
    t.constant[i] = light.attenuation[0];
    t.linear[i] = light.attenuation[1];
    t.quadratic[i] = light.attenuation[2];
    t.reach[i] = light.attenuation[3];
    t.intensity[i] = light.intensity;
  }
}

void CRender::LightTerms::Resize(size_t n) {
  // The padding lights sit at the origin with no reach and weigh nothing.
  count = n;
  const size_t padded = (n + 3) & ~static_cast<size_t>(3);
  for (std::vector<float>* v : {&x, &y, &z, &reach, &linear, &quadratic, &intensity, &weight})
    v->assign(padded, 0.0f);
  constant.assign(padded, 1.0f);
}

void CRender::BindLights(const RenderItem& item, const ModelMesh& mesh,
                         const ModelMaterial& material) {
  float p[3];
  item_math::TransformPoint(item.world, mesh.vertexCentre, p);
  // Every light's weight for this item, four at a time: the same operations in the same
  // order as one at a time, so the same weights.
  if (lightTerms_.count != lights_.size()) FillLightTerms();
  LightTerms& t = lightTerms_;
  const size_t n = lights_.size();
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(p[0]), py = _mm_set1_ps(p[1]), pz = _mm_set1_ps(p[2]);
  const __m128 radius = _mm_set1_ps(item.radius);
  const __m128 everything = _mm_castsi128_ps(_mm_set1_epi32(noLightCutoff_ ? -1 : 0));
  const __m128 none = _mm_set1_ps(-1.0f);
  for (size_t i = 0; i < n; i += 4) {
    const __m128 dx = _mm_sub_ps(px, _mm_loadu_ps(&t.x[i]));
    const __m128 dy = _mm_sub_ps(py, _mm_loadu_ps(&t.y[i]));
    const __m128 dz = _mm_sub_ps(pz, _mm_loadu_ps(&t.z[i]));
    const __m128 d = _mm_sqrt_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
    const __m128 decay = _mm_add_ps(
        _mm_add_ps(_mm_loadu_ps(&t.constant[i]), _mm_mul_ps(_mm_loadu_ps(&t.linear[i]), d)),
        _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(&t.quadratic[i]), d), d));
    const __m128 weight = _mm_div_ps(_mm_loadu_ps(&t.intensity[i]), decay);
    const __m128 reached =
        _mm_or_ps(_mm_cmple_ps(d, _mm_add_ps(_mm_loadu_ps(&t.reach[i]), radius)), everything);
    _mm_storeu_ps(&t.weight[i],
                  _mm_or_ps(_mm_and_ps(reached, weight), _mm_andnot_ps(reached, none)));
  }
#else
  for (size_t i = 0; i < n; ++i) {
    const float dx = p[0] - t.x[i], dy = p[1] - t.y[i], dz = p[2] - t.z[i];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d <= t.reach[i] + item.radius || noLightCutoff_)
      t.weight[i] = t.intensity[i] / (t.constant[i] + t.linear[i] * d + t.quadratic[i] * d * d);
    else
      t.weight[i] = -1.0f;
  }
#endif
  for (size_t i = 0; i < n; ++i) lights_[i].weight = t.weight[i];

  int selection[kLightSlots + 1];  // one past the slots, written and not kept
  int count = 0;
  if (material.unlit) {
    std::fill(selection, selection + kLightSlots, kUnlitSelection);
  } else {
    // The four best by weight, best first; a light displaces a kept one only with a
    // strictly greater weight, so of equal weights the earlier stays.
    float weights[kLightSlots] = {-10, -11, -12, -13};
    std::fill(selection, selection + kLightSlots, -1);
    if (n <= kFewLights) {
      // The same choice without the branches: a light is kept when it weighs something
      // and fewer than four weigh more or, weighing the same, come before it.
      const float* w = t.weight.data();
#if defined(__SSE2__)
      // Four lights at a time, each counting the lights ahead of it.
      const int groups = static_cast<int>((n + 3) / 4);
      int keptBits = 0;
      for (int g = 0; g < groups; ++g) {
        const __m128 mine = _mm_loadu_ps(w + 4 * g);
        const __m128i me = _mm_setr_epi32(4 * g, 4 * g + 1, 4 * g + 2, 4 * g + 3);
        __m128i ahead = _mm_setzero_si128();
        for (size_t j = 0; j < n; ++j) {
          const __m128 other = _mm_set1_ps(w[j]);
          const __m128 before =
              _mm_castsi128_ps(_mm_cmpgt_epi32(me, _mm_set1_epi32(static_cast<int>(j))));
          const __m128 heavier = _mm_or_ps(_mm_cmpgt_ps(other, mine),
                                           _mm_and_ps(_mm_cmpeq_ps(other, mine), before));
          ahead = _mm_sub_epi32(ahead, _mm_castps_si128(heavier));  // a true lane is -1
        }
        const __m128 kept =
            _mm_and_ps(_mm_cmpge_ps(mine, _mm_setzero_ps()),
                       _mm_castsi128_ps(_mm_cmplt_epi32(ahead, _mm_set1_epi32(kLightSlots))));
        keptBits |= _mm_movemask_ps(kept) << (4 * g);
      }
      // In list order, which is ascending: no sort follows. Padding lanes are not lights.
      keptBits &= (1 << n) - 1;
      for (; keptBits; keptBits &= keptBits - 1)
        selection[count++] = lights_[__builtin_ctz(keptBits)].index;
#else
      for (size_t i = 0; i < n; ++i) {
        int ahead = 0;
        for (size_t j = 0; j < n; ++j) ahead += (w[j] > w[i]) | ((w[j] == w[i]) & (j < i));
        const bool kept = (w[i] >= 0) & (ahead < kLightSlots);
        selection[count] = lights_[i].index;
        count += kept;
      }
#endif
    }
    for (size_t i = 0; n > kFewLights && i < n; ++i) {
      const float weight = t.weight[i];
      if (!(weight > weights[kLightSlots - 1])) continue;
      int k = kLightSlots - 1;
      for (; k > 0 && weight > weights[k - 1]; --k) {
        weights[k] = weights[k - 1];
        selection[k] = selection[k - 1];
      }
      weights[k] = weight;
      selection[k] = lights_[i].index;
    }
    if (n > kFewLights) {
      count = std::min(static_cast<int>(lights_.size()), kLightSlots);
      for (int k = 0; k < count; ++k)
        if (weights[k] < 0) {
          count = k;
          break;
        }
    }
    // Ascending light order (a sort of at most four). The lights are kept in list order
    // by the counting above, and a light's index is its place in the list.
    for (int i = 1; n > kFewLights && i < count; ++i)
      for (int j = i; j > 0 && selection[j - 1] > selection[j]; --j)
        std::swap(selection[j - 1], selection[j]);
    // What is not bound does not decide whether to bind again.
    std::fill(selection + count, selection + kLightSlots, -1);
  }

  // Compared one by one: a wide load of the four just stored one by one would wait for them.
  int unchanged = 0;
  while (unchanged < kLightSlots && selection[unchanged] == boundLights_[unchanged]) ++unchanged;
  if (unchanged == kLightSlots) return;
  // Only what changed is bound again: the ambient when the item wants the other one, a
  // slot when it now holds another light than the one bound in it.
  static constexpr float kWhite[4] = {1, 1, 1, 1};
  const int ambient = material.unlit ? kWhiteAmbientBound : kSceneAmbientBound;
  if (boundAmbient_ != ambient) {
    SetParameter(parameters_.globalAmbient, material.unlit ? kWhite : globalAmbient_, 4);
    boundAmbient_ = ambient;
  }
  for (int k = 0; k < kLightSlots; ++k) {
    LightSlot& slot = lightSlots_[k];
    const bool same = k < count && slot.enabled && boundLights_[k] == selection[k];
    boundLights_[k] = selection[k];
    slot.enabled = k < count;
    if (k >= count || same) continue;
    const LightRecord& light = lights_[selection[k]];
    light.Position(slot.position);
    for (int i = 0; i < 3; ++i) {
      slot.ambient[i] = light.ambient[i];
      slot.diffuse[i] = light.diffuse[i];
      slot.specular[i] = light.specular[i];
    }
    slot.ambient[3] = slot.diffuse[3] = slot.specular[3] = 1.0f;
    slot.shadow = light.shadow;
    SetParameter(slot.positionParameter, slot.position, 3);
    SetParameter(slot.ambientParameter, slot.ambient, 4);
    SetParameter(slot.diffuseParameter, slot.diffuse, 4);
    SetParameter(slot.specularParameter, slot.specular, 4);
    SetParameter(slot.decayParameter, light.attenuation, 4);
  }
}
