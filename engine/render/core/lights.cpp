// The frame's lights: the default light at the eye when a frame has none, the summed
// global ambient, and for each drawn item the four lights that affect it most, bound into
// the light slots only when they differ from the ones bound.
#include "engine/render/core/lights.h"

#include <algorithm>
#include <cmath>

#include "engine/render/core/crender.h"
#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"

namespace {

constexpr int kUnlitSelection = -1234;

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
}

void CRender::BindLights(const RenderItem& item, const ModelMesh& mesh,
                         const ModelMaterial& material) {
  float p[3];
  TransformPoint34(item.world, mesh.vertexCentre, p);
  for (LightRecord& light : lights_) {
    float at[3];
    light.Position(at);
    const float dx = p[0] - at[0], dy = p[1] - at[1], dz = p[2] - at[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float* a = light.attenuation;
    if (d <= a[3] + item.radius || noLightCutoff_)
      light.weight = light.intensity / (a[0] + a[1] * d + a[2] * d * d);
    else
      light.weight = -1.0f;
  }

  int selection[kLightSlots];
  int count = 0;
  if (material.unlit) {
    std::fill(selection, selection + kLightSlots, kUnlitSelection);
  } else {
    // The four best by weight, best first; a light displaces a kept one only with a
    // strictly greater weight, so of equal weights the earlier stays.
    float weights[kLightSlots] = {-10, -11, -12, -13};
    std::fill(selection, selection + kLightSlots, -1);
    for (const LightRecord& light : lights_) {
      if (!(light.weight > weights[kLightSlots - 1])) continue;
      int k = kLightSlots - 1;
      for (; k > 0 && light.weight > weights[k - 1]; --k) {
        weights[k] = weights[k - 1];
        selection[k] = selection[k - 1];
      }
      weights[k] = light.weight;
      selection[k] = light.index;
    }
    count = std::min(static_cast<int>(lights_.size()), kLightSlots);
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

  if (std::equal(selection, selection + kLightSlots, boundLights_)) return;
  static constexpr float kWhite[4] = {1, 1, 1, 1};
  SetParameter(parameters_.globalAmbient, material.unlit ? kWhite : globalAmbient_, 4);
  std::copy(selection, selection + kLightSlots, boundLights_);
  for (LightSlot& slot : lightSlots_) slot.enabled = 0;
  for (int k = 0; k < count; ++k) {
    const LightRecord& light = lights_[selection[k]];
    LightSlot& slot = lightSlots_[k];
    light.Position(slot.position);
    for (int i = 0; i < 3; ++i) {
      slot.ambient[i] = light.ambient[i];
      slot.diffuse[i] = light.diffuse[i];
      slot.specular[i] = light.specular[i];
    }
    slot.ambient[3] = slot.diffuse[3] = slot.specular[3] = 1.0f;
    slot.enabled = 1;
    slot.shadow = light.shadow;
    SetParameter(slot.positionParameter, slot.position, 3);
    SetParameter(slot.ambientParameter, slot.ambient, 4);
    SetParameter(slot.diffuseParameter, slot.diffuse, 4);
    SetParameter(slot.specularParameter, slot.specular, 4);
    SetParameter(slot.decayParameter, light.attenuation, 4);
  }
}
