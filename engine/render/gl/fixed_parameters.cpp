// The fixed-function device's parameters apart from OpenGL: names to handles, keeping the
// values, fog from its four values, and the latches the 3D effect's defines set.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/render/effect_names.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/fixed_passes.h"

namespace FixedFunction {
namespace {

constexpr float kIdentity44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kIdentity34[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// ln 256: the fog reaches 1/256 of the scene at the distance the density is made for.
constexpr float kLn256 = 5.5451775f;

struct Named {
  const char* name;
  Handle handle;
};
constexpr Named kNames[] = {
    {"model_matrix", kModelMatrix},
    {"diffuse", kDiffuseTexture},
    {"lightmap", kLightmapTexture},
    {"selfillum", kSelfIllumTexture},
    {"envmap", kEnvTexture},
    {"texture_matrix_dif", kTextureMatrixDif},
    {"texture_matrix_light", kTextureMatrixLight},
    {"texture_matrix_self", kTextureMatrixSelf},
    {"color", kColour},
    {"color_diffuse", kDiffuseColour},
    {"color_ambient", kAmbientColour},
    {"color_specular", kSpecularColour},
    {"global_ambient", kGlobalAmbient},
    {"fog", kFog},
    {"fog_color", kFogColour},
    {"specular_level", kSpecularLevel},
    {"specular_power", kSpecularPower},
};

struct NamedLight {
  const char* prefix;
  LightPart part;
};
constexpr NamedLight kLightNames[] = {
    {"WSlightpos[", LightPart::kPosition},      {"light_ambient[", LightPart::kAmbient},
    {"light_diffuse[", LightPart::kDiffuse},    {"light_specular[", LightPart::kSpecular},
    {"decay_equation[", LightPart::kDecay},
};

// "<prefix><k>]" with a light number k; -1 otherwise.
int LightNumber(const char* name, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0) return -1;
  const char* digit = name + length;
  if (*digit < '0' || *digit >= '0' + kLights || std::strcmp(digit + 1, "]") != 0) return -1;
  return *digit - '0';
}

void Copy(float* to, const float* from, int wanted, int count) {
  std::copy(from, from + std::min(wanted, std::max(count, 0)), to);
}

// Light k's block and part of a handle in -16 to -95; false for any other handle.
bool DecodeLight(Handle parameter, LightPart& part, int& k) {
  const int n = -static_cast<int32_t>(parameter);
  if (n < 16 || n >= 96 || n % 4 != 0) return false;
  part = static_cast<LightPart>(n / 16);
  k = n % 16 / 4;
  return true;
}

// The sign of the 3x3 part's determinant: mirrored when it is negative.
bool IsMirroredMatrix(const float m[12]) {
  const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                    m[2] * (m[4] * m[9] - m[5] * m[8]);
  return det < 0;
}

}  // namespace

Handle ParameterHandleOf(const char* name) {
  if (!name) return 0;
  for (const Named& n : kNames)
    if (std::strcmp(n.name, name) == 0) return n.handle;
  for (const NamedLight& l : kLightNames) {
    const int k = LightNumber(name, l.prefix);
    if (k >= 0) return LightHandle(l.part, k);
  }
  return 0;
}

uint32_t TechniqueOf(const char* name) {
  const uint32_t id = Effects::TechniqueIdOf(name);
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

State::State() {
  for (float* m : textureMatrices) std::copy(kIdentity44, kIdentity44 + 16, m);
  std::copy(kIdentity34, kIdentity34 + 12, model);
}

Stored StoreParameter(State& s, Handle parameter, const float* values, int count) {
  if (!values) return {};
  if (parameter == kModelMatrix) {
    Copy(s.model, values, 12, count);
    const bool mirrored = IsMirroredMatrix(s.model);
    const bool changed = mirrored != s.mirrored;
    s.mirrored = mirrored;
    return {changed ? Change::kMirroring : Change::kModelMatrix, 0};
  }
  if (parameter >= kTextureMatrixFirst && parameter < kTextureMatrixFirst + kTextureSlots) {
    Copy(s.textureMatrices[parameter - kTextureMatrixFirst], values, 16, count);
    return {};
  }
  LightPart part;
  int k;
  if (DecodeLight(parameter, part, k)) {
    Light& light = s.lights[k];
    switch (part) {
      case LightPart::kPosition:
        Copy(light.position, values, 3, count);
        light.position[3] = 1;
        return {Change::kLightPosition, k};
      case LightPart::kAmbient: Copy(light.ambient, values, 3, count); return {};
      case LightPart::kDiffuse: Copy(light.diffuse, values, 3, count); return {};
      case LightPart::kSpecular: Copy(light.specular, values, 3, count); return {};
      case LightPart::kDecay: return {Change::kLightDecay, k};
    }
  }
  switch (static_cast<int32_t>(parameter)) {
    case -1: Copy(s.colour, values, 4, count); return {Change::kColour, 0};
    case -2: Copy(s.diffuse, values, 4, count); return {};
    case -3: Copy(s.ambient, values, 3, count); return {};
    case -4: Copy(s.specular, values, 3, count); return {};
    case -5: Copy(s.globalAmbient, values, 3, count); return {};
    case -96: {
      float fog[4] = {-1, 0, 0, 0};
      Copy(fog, values, 4, count);
      s.fog = FogFrom(fog);
      return {Change::kFog, 0};
    }
    case -97: Copy(s.fogColour, values, 3, count); return {};
    case -256: Copy(&s.specularLevel, values, 1, count); return {};
    case -257: Copy(&s.specularPower, values, 1, count); return {};
    default: return {};
  }
}

bool StoreTexture(State& s, Handle parameter, DeviceTexture* texture) {
  if (parameter < 1 || parameter > static_cast<Handle>(kTextureSlots)) return false;
  const int slot = static_cast<int>(parameter) - 1;
  s.slots[slot] = texture && texture->glName != 0 ? texture : nullptr;
  if (slot == kLightmapSlot) s.lightmapBound = s.slots[slot] != nullptr;
  return true;
}

void EffectLatch::Latch(State& s, const char* const* defines, const int32_t* flags,
                        const char* name) {
  if (!defines || !flags || (name && std::strcmp(name, Effects::k2D) == 0)) return;
  if (defines != list_) {
    static constexpr const char* kNamesLatched[kLights + 2] = {"LIGHT0", "LIGHT1", "LIGHT2",
                                                               "LIGHT3", "VCOLOR", "TWOSIDE"};
    list_ = defines;
    for (int i = 0; i < kLights + 2; ++i) {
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
