// The fixed-function device's parameters apart from OpenGL: its own names over the shared
// lighting's, fog from its four values, textures, and the latches the 3D effect's defines
// set.
#include <cstring>

#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/fixed_passes.h"

namespace FixedFunction {
namespace {

// ln 256: the fog reaches 1/256 of the scene at the distance the density is made for.
constexpr float kLn256 = 5.5451775f;

constexpr VertexLighting::NamedHandle kNames[] = {
    {"model_matrix", kModelMatrix},
    {"diffuse", kDiffuseTexture},
    {"lightmap", kLightmapTexture},
    {"selfillum", kSelfIllumTexture},
    {"envmap", kEnvTexture},
};

}  // namespace

Handle ParameterHandleOf(const char* name) {
  if (!name) return 0;
  // Handle 0 means not found, so no entry of the table may use it. The device's own names are
  // searched first and win over a shared name spelt the same.
  if (const Handle h = VertexLighting::HandleIn(kNames, name)) return h;
  return VertexLighting::SharedHandleOf(name);
}

uint32_t TechniqueOf(const char* name) {
  const uint32_t id = Effects::TechniqueIdOf(name);
  // Technique 0 has no first pass, so these particles draw nothing, whereas an unknown name is
  // drawn as an opaque 3D part.
  return id == Effects::kParticleDudv ? 0 : id;
}

FogSettings FogFrom(const float values[4]) {
  FogSettings fog;
  const float range = values[1] + values[2];
  switch (static_cast<int>(values[0])) {
    case 0:
      fog.mode = FogSettings::kLinear;
      fog.start = values[1];
      fog.end = values[2];
      break;
    case 1:
      fog.mode = FogSettings::kExponential;
      // With values 1, 10 and 90 the range is 100 and the density about 0.0555, so at distance 100
      // the exponent is -5.545 and 1/256 of the scene is left.
      fog.density = kLn256 / range;
      break;
    case 2:
      fog.mode = FogSettings::kSquaredExponential;
      fog.density = kLn256 / range / range;
      break;
    default:
      break;
  }
  return fog;
}

Stored StoreParameter(State& s, Handle parameter, const float* values, int count) {
  if (!values) return {};
  if (parameter == kModelMatrix) return VertexLighting::StoreModelMatrix(s, values, count);
  if (parameter == kFog) {
    // Values not supplied keep these defaults. With a count of 0 the mode stays -1, which matches
    // no case, and the fog is left as FogSettings constructs it.
    float fog[4] = {-1, 0, 0, 0};
    for (int i = 0; i < 4 && i < count; ++i) fog[i] = values[i];
    s.fog = FogFrom(fog);
    return {Change::kFog, 0};
  }
  Stored stored;
  VertexLighting::StoreShared(s, parameter, values, count, stored);
  return stored;
}

// Texture handles are slot numbers plus one: handle 1 fills slot 0. False tells the caller that
// the parameter is not a texture. A texture without an OpenGL name empties the slot but still
// returns true.
bool StoreTexture(State& s, Handle parameter, DeviceTexture* texture) {
  if (parameter < 1 || parameter > static_cast<Handle>(kTextureSlots)) return false;
  const int slot = static_cast<int>(parameter) - 1;
  s.slots[slot] = texture && texture->glName != 0 ? texture : nullptr;
  // NextPass reads this flag to decide whether a lightmap pass follows.
  if (slot == kLightmapSlot) s.lightmapBound = s.slots[slot] != nullptr;
  return true;
}

void EffectLatch::Latch(State& s, const char* const* defines, const int32_t* flags,
                        const char* name) {
  // A 2D effect leaves the lights and flags of the last 3D effect in place.
  if (!defines || !flags || (name && std::strcmp(name, Effects::k2D) == 0)) return;
  // The list is recognised by its address and searched again only when that changes, so its
  // contents must stay the same while it is in use. The flags are read afresh on each call.
  if (defines != list_) {
    static constexpr const char* kNamesLatched[kLights + 2] = {"LIGHT0", "LIGHT1", "LIGHT2",
                                                               "LIGHT3", "VCOLOR", "TWOSIDE"};
    list_ = defines;
    for (int i = 0; i < kLights + 2; ++i) {
      // A define missing from the list stays at -1 and reads as off; of duplicates the last
      // counts.
      positions_[i] = -1;
      for (int d = 0; defines[d]; ++d)
        if (std::strcmp(defines[d], kNamesLatched[i]) == 0) positions_[i] = d;
    }
  }
  auto flag = [&](int i) { return positions_[i] >= 0 && flags[positions_[i]] != 0; };
  for (int k = 0; k < kLights; ++k) s.lights[k].enabled = flag(k);
  s.vertexColour = flag(kLights);
  s.twoSided = flag(kLights + 1);
}

}  // namespace FixedFunction
