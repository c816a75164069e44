// The frame's lights: the default light at the eye when a frame has none, the summed
// global ambient, and for each drawn item the four lights that affect it most, bound into
// the light slots only when they differ from the ones bound.
#include "engine/render/core/lights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/core/crender.h"
#include "engine/render/core/core_device.h"
#include "engine/render/core/item_math.h"
#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"

namespace {

constexpr int kUnlitSelection = -1234;
// Up to this many lights an item's four are chosen by counting rather than by insertion.
constexpr size_t kFewLights = 8;

#if defined(__SSE2__)
// Four lights' terms, as the weighing reads them.
struct LightGroup {
  __m128 x, y, z, reach, constant, linear, quadratic, intensity;
};

inline LightGroup LoadGroup(const std::vector<float>* const terms[8], size_t i) {
  return {_mm_loadu_ps(&(*terms[0])[i]), _mm_loadu_ps(&(*terms[1])[i]),
          _mm_loadu_ps(&(*terms[2])[i]), _mm_loadu_ps(&(*terms[3])[i]),
          _mm_loadu_ps(&(*terms[4])[i]), _mm_loadu_ps(&(*terms[5])[i]),
          _mm_loadu_ps(&(*terms[6])[i]), _mm_loadu_ps(&(*terms[7])[i])};
}

// Four lights' weights for a point and radius: intensity / (constant + linear d +
// quadratic d d) within reach (or with every light reaching, `everything` all true),
// else -1; the same operations in the same order as one light at a time.
inline __m128 Weigh(const LightGroup& g, __m128 px, __m128 py, __m128 pz, __m128 radius,
                    __m128 everything) {
  const __m128 dx = _mm_sub_ps(px, g.x);
  const __m128 dy = _mm_sub_ps(py, g.y);
  const __m128 dz = _mm_sub_ps(pz, g.z);
  const __m128 d = _mm_sqrt_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
  const __m128 decay = _mm_add_ps(_mm_add_ps(g.constant, _mm_mul_ps(g.linear, d)),
                                  _mm_mul_ps(_mm_mul_ps(g.quadratic, d), d));
  const __m128 weight = _mm_div_ps(g.intensity, decay);
  const __m128 reached = _mm_or_ps(_mm_cmple_ps(d, _mm_add_ps(g.reach, radius)), everything);
  return _mm_or_ps(_mm_and_ps(reached, weight), _mm_andnot_ps(reached, _mm_set1_ps(-1.0f)));
}

// The weights as integers that order as the weights do wherever it matters: a weight of
// 0 or more as its bits (-0 made +0, so that it ties with +0 as it does as a number), any
// other (below 0, not a number) as the bits of -1, below every such weight and its
// predecessor. `weighs` marks the weights of 0 or more.
inline __m128i RankKeys(__m128 w, __m128 weighs) {
  const __m128 none = _mm_set1_ps(-1.0f);
  const __m128 positive = _mm_add_ps(w, _mm_setzero_ps());
  return _mm_castps_si128(_mm_or_ps(_mm_and_ps(weighs, positive), _mm_andnot_ps(weighs, none)));
}

template <int R>
inline __m128i RotateKeys(__m128i v) {
  return _mm_shuffle_epi32(v, _MM_SHUFFLE((R + 3) % 4, (R + 2) % 4, (R + 1) % 4, R % 4));
}

// Ahead on rank keys: another light comes first when its key is greater, or equal with
// `tie` -1 in its lane, that is when it is greater than the own key plus `tie`.
inline __m128i AheadOfKeys(__m128i mine, __m128i others, __m128i othersFirst) {
  const __m128i first1 = _mm_setr_epi32(0, 0, 0, -1);
  const __m128i first2 = _mm_setr_epi32(0, 0, -1, -1);
  const __m128i first3 = _mm_setr_epi32(0, -1, -1, -1);
  __m128i ahead = _mm_setzero_si128();
  ahead = _mm_sub_epi32(ahead, _mm_cmpgt_epi32(RotateKeys<1>(mine), _mm_add_epi32(mine, first1)));
  ahead = _mm_sub_epi32(ahead, _mm_cmpgt_epi32(RotateKeys<2>(mine), _mm_add_epi32(mine, first2)));
  ahead = _mm_sub_epi32(ahead, _mm_cmpgt_epi32(RotateKeys<3>(mine), _mm_add_epi32(mine, first3)));
  const __m128i bar = _mm_add_epi32(mine, othersFirst);
  ahead = _mm_sub_epi32(ahead, _mm_cmpgt_epi32(others, bar));
  ahead = _mm_sub_epi32(ahead, _mm_cmpgt_epi32(RotateKeys<1>(others), bar));
  ahead = _mm_sub_epi32(ahead, _mm_cmpgt_epi32(RotateKeys<2>(others), bar));
  ahead = _mm_sub_epi32(ahead, _mm_cmpgt_epi32(RotateKeys<3>(others), bar));
  return ahead;
}

// KeptLights of five to eight lights whose weights are a and b.
inline int KeptOfEight(__m128 a, __m128 b) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 weighsA = _mm_cmpge_ps(a, zero), weighsB = _mm_cmpge_ps(b, zero);
  const __m128i keysA = RankKeys(a, weighsA), keysB = RankKeys(b, weighsB);
  // The second four come after the first.
  const __m128i aheadA = AheadOfKeys(keysA, keysB, _mm_setzero_si128());
  const __m128i aheadB = AheadOfKeys(keysB, keysA, _mm_set1_epi32(-1));
  const __m128i slots = _mm_set1_epi32(kLightSlots);
  const int keptA =
      _mm_movemask_ps(_mm_and_ps(weighsA, _mm_castsi128_ps(_mm_cmplt_epi32(aheadA, slots))));
  const int keptB =
      _mm_movemask_ps(_mm_and_ps(weighsB, _mm_castsi128_ps(_mm_cmplt_epi32(aheadB, slots))));
  return keptA | keptB << 4;
}
#endif

// The lights an item keeps of at most kFewLights, as bits by list position: a light is
// kept when it weighs something and fewer than four weigh more or, weighing the same,
// come before it. The weights are padded to a multiple of four with lights that weigh
// nothing (0, -1 or not a number), which come after every light and never weigh more.
int KeptLights(const float* w, size_t n) {
  if (n == 0) return 0;  // nothing to load
  const int lights = (1 << n) - 1;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  const __m128 a = _mm_loadu_ps(w);
  // Four at most: each is kept when it weighs something.
  if (n <= 4) return _mm_movemask_ps(_mm_cmpge_ps(a, zero)) & lights;
  return KeptOfEight(a, _mm_loadu_ps(w + 4)) & lights;
#else
  int kept = 0;
  for (size_t i = 0; i < n; ++i) {
    int ahead = 0;
    for (size_t j = 0; j < n; ++j) ahead += (w[j] > w[i]) | ((w[j] == w[i]) & (j < i));
    if ((w[i] >= 0) & (ahead < kLightSlots)) kept |= 1 << i;
  }
  return kept;
#endif
}

// The kept lights of a set of bits by list position, in ascending order, -1 past their
// count: a table, so that no branch waits on the weights.
struct KeptOrder {
  int8_t light[kLightSlots];
  int8_t count;
};
constexpr std::array<KeptOrder, 1 << kFewLights> kKeptOrder = [] {
  std::array<KeptOrder, 1 << kFewLights> table{};
  for (size_t bits = 0; bits < table.size(); ++bits) {
    KeptOrder& order = table[bits];
    int count = 0;
    for (int light = 0; light < static_cast<int>(kFewLights); ++light)
      if ((bits >> light & 1) && count < kLightSlots) order.light[count++] = static_cast<int8_t>(light);
    for (int k = count; k < kLightSlots; ++k) order.light[k] = -1;
    order.count = static_cast<int8_t>(count);
  }
  return table;
}();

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
    LightTerms::Image& image = t.images[i];
    light.Position(image.position);
    for (int c = 0; c < 3; ++c) {
      image.ambient[c] = light.ambient[c];
      image.diffuse[c] = light.diffuse[c];
      image.specular[c] = light.specular[c];
    }
    image.ambient[3] = image.diffuse[3] = image.specular[3] = 1.0f;
    std::copy(light.attenuation, light.attenuation + 4, image.attenuation);
    image.shadow = light.shadow;
  }
}

void CRender::LightTerms::Resize(size_t n) {
  // The padding lights sit at the origin with no reach and weigh nothing.
  count = n;
  const size_t padded = (n + 3) & ~static_cast<size_t>(3);
  for (std::vector<float>* v : {&x, &y, &z, &reach, &linear, &quadratic, &intensity, &weight})
    v->assign(padded, 0.0f);
  constant.assign(padded, 1.0f);
  images.resize(n);
}

void CRender::ChooseLights(const RenderItem& item, const float p[3], LightChoice& choice) {
  const ModelMaterial& material = *item.material;
  // Every light's weight for this item, four at a time: the same operations in the same
  // order as one at a time, so the same weights.
  if (lightTerms_.count != lights_.size()) FillLightTerms();
  LightTerms& t = lightTerms_;
  const size_t n = lights_.size();
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(p[0]), py = _mm_set1_ps(p[1]), pz = _mm_set1_ps(p[2]);
  const __m128 radius = _mm_set1_ps(item.radius);
  const __m128 everything = _mm_castsi128_ps(_mm_set1_epi32(noLightCutoff_ ? -1 : 0));
  const std::vector<float>* const terms[8] = {&t.x,        &t.y,      &t.z,         &t.reach,
                                              &t.constant, &t.linear, &t.quadratic, &t.intensity};
  for (size_t i = 0; i < n; i += 4)
    _mm_storeu_ps(&t.weight[i], Weigh(LoadGroup(terms, i), px, py, pz, radius, everything));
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
  // The lights' own records take the weights once the items are drawn (KeepLightWeights).

  int* selection = choice.light;
  int count = 0;
  if (material.unlit) {
    std::fill(selection, selection + kLightSlots, kUnlitSelection);
  } else if (n <= kFewLights) {
    // In list order, which is ascending: no sort follows. A light's index is its place
    // in the list.
    // (At most four are kept.)
    const KeptOrder& order = kKeptOrder[KeptLights(t.weight.data(), n)];
    for (int k = 0; k < kLightSlots; ++k) selection[k] = order.light[k];
    count = order.count;
  } else {
    // The four best by weight, best first; a light displaces a kept one only with a
    // strictly greater weight, so of equal weights the earlier stays.
    float weights[kLightSlots] = {-10, -11, -12, -13};
    std::fill(selection, selection + kLightSlots, -1);
    for (size_t i = 0; i < n; ++i) {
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
    count = kLightSlots;  // more lights than slots
    for (int k = 0; k < count; ++k)
      if (weights[k] < 0) {
        count = k;
        break;
      }
    // Ascending light order (a sort of at most four).
    for (int i = 1; i < count; ++i)
      for (int j = i; j > 0 && selection[j - 1] > selection[j]; --j)
        std::swap(selection[j - 1], selection[j]);
    // What is not bound does not decide whether to bind again.
    std::fill(selection + count, selection + kLightSlots, -1);
  }
  choice.count = count;
}

void CRender::ChooseQueuedLights() {
  const size_t n = lights_.size();
  if (lightTerms_.count != n) FillLightTerms();
#if defined(__SSE2__)
  if (n >= 1 && n <= kFewLights) {
    // As ChooseLights, with the frame's lights loaded once and no branch on a weight, so
    // that the weighings of successive items overlap.
    const LightTerms& t = lightTerms_;
    const std::vector<float>* const terms[8] = {&t.x,        &t.y,      &t.z,         &t.reach,
                                                &t.constant, &t.linear, &t.quadratic, &t.intensity};
    const LightGroup first = LoadGroup(terms, 0);
    const LightGroup second = n > 4 ? LoadGroup(terms, 4) : first;
    const __m128 everything = _mm_castsi128_ps(_mm_set1_epi32(noLightCutoff_ ? -1 : 0));
    const __m128 zero = _mm_setzero_ps();
    const int lights = (1 << n) - 1;
    for (const Weighing& w : weighings_) {
      const __m128 px = _mm_set1_ps(w.p[0]), py = _mm_set1_ps(w.p[1]), pz = _mm_set1_ps(w.p[2]);
      const __m128 radius = _mm_set1_ps(w.radius);
      const __m128 a = Weigh(first, px, py, pz, radius, everything);
      const int kept =
          n <= 4 ? _mm_movemask_ps(_mm_cmpge_ps(a, zero)) & lights
                 : KeptOfEight(a, Weigh(second, px, py, pz, radius, everything)) & lights;
      LightChoice& choice = *w.choice;
      if (w.unlit) {
        std::fill(choice.light, choice.light + kLightSlots, kUnlitSelection);
        choice.count = 0;
        continue;
      }
      const KeptOrder& order = kKeptOrder[kept];
      for (int k = 0; k < kLightSlots; ++k) choice.light[k] = order.light[k];
      choice.count = order.count;
    }
    return;
  }
#endif
  for (const Weighing& w : weighings_) ChooseLights(*w.item, w.p, *w.choice);
}

void CRender::KeepLightWeights(const RenderItem& last) {
  // Weighed again: the items were weighed in another order than they were drawn.
  float p[3];
  item_math::TransformPoint(last.world, last.model->meshes[last.mesh].vertexCentre, p);
  LightChoice choice;
  ChooseLights(last, p, choice);
  for (size_t i = 0; i < lights_.size(); ++i) lights_[i].weight = lightTerms_.weight[i];
}

void CRender::BindLights(const LightChoice& choice, const ModelMaterial& material) {
  const int* selection = choice.light;
  const int count = choice.count;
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
  // The slots' key (SlotKey) is made as they are: the enabled ones are the first count.
  uint32_t key = 0;
  for (int k = 0; k < kLightSlots; ++k) {
    LightSlot& slot = lightSlots_[k];
    const bool same = k < count && slot.enabled && boundLights_[k] == selection[k];
    boundLights_[k] = selection[k];
    slot.enabled = k < count;
    if (k >= count) continue;
    if (same) {
      key |= (8u | (slot.shadow ? 16u : 0u) | (slot.projector ? 32u : 0u)) << (3 * k);
      continue;
    }
    // The light as the frame's light terms hold it (PrepareLights made them from lights_).
    const LightTerms::Image& light = lightTerms_.images[selection[k]];
    std::memcpy(slot.position, light.position, sizeof slot.position);
    std::memcpy(slot.ambient, light.ambient, sizeof slot.ambient);
    std::memcpy(slot.diffuse, light.diffuse, sizeof slot.diffuse);
    std::memcpy(slot.specular, light.specular, sizeof slot.specular);
    slot.shadow = light.shadow;
    SetParameter(slot.positionParameter, slot.position, 3);
    SetParameter(slot.ambientParameter, slot.ambient, 4);
    SetParameter(slot.diffuseParameter, slot.diffuse, 4);
    SetParameter(slot.specularParameter, slot.specular, 4);
    SetParameter(slot.decayParameter, light.attenuation, 4);
    key |= (8u | (slot.shadow ? 16u : 0u) | (slot.projector ? 32u : 0u)) << (3 * k);
  }
  slotKey_ = key;
}
