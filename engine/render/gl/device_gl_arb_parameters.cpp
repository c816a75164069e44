// The ARB-program device's parameters apart from OpenGL: its own names over the shared
// lighting's, fog and custom values as program environment, textures, and the 3D
// effect's define bits.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/render/gl/device.h"
#include "engine/render/gl/device_gl_arb_passes.h"

namespace ArbEffects {
namespace {

// Turns parameter names into handles and stores what is given for a handle, without touching
// OpenGL. A handle from ParameterHandleOf goes back into StoreParameter or StoreTexture; these
// write to the State passed in, and the Stored result tells the device what to send on. Indexed
// names lie one after another, so shadow map k is kShadowMapTexture + k. Effect3D packs the define
// flags into the effect's handle.
constexpr VertexLighting::NamedHandle kNames[] = {
    {"model_matrix", kModelMatrix},
    {"diffuse", kDiffuseTexture},
    {"dudv", kDudvTexture},
    {"lightmap", kLightmapTexture},
    {"screen_background", kScreenBackgroundTexture},
    {"envmap", kEnvTexture},
    {"selfillum", kSelfIllumTexture},
    {"shadowmap[0]", kShadowMapTexture},
    {"shadowmap[1]", kShadowMapTexture + 1},
    {"shadowmap[2]", kShadowMapTexture + 2},
    {"shadowmap[3]", kShadowMapTexture + 3},
    {"texture_matrix_dudv", kTextureMatrixDudv},
    {"light_projective[0]", kLightProjective},
    {"light_projective[1]", kLightProjective + 1},
    {"light_projective[2]", kLightProjective + 2},
    {"light_projective[3]", kLightProjective + 3},
};

// "custom" and a decimal number: the number, else -1.
long CustomNumber(const char* name) {
  static const char kPrefix[] = "custom";
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return -1;
  const char* digits = name + sizeof kPrefix - 1;
  // strtol would also accept a space or a sign, so "custom-1" is turned away here.
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return -1;
  char* end = nullptr;
  // "custom12" gives 12 and "custom12a" gives -1. A number too large for strtol comes back as
  // LONG_MAX and fails the limit.
  const long n = std::strtol(digits, &end, 10);
  // Handles stay below the model matrix's.
  if (*end != '\0' || n >= static_cast<long>(kModelMatrix - kCustom)) return -1;
  return n;
}

}  // namespace

Handle ParameterHandleOf(const char* name) {
  if (!name) return 0;
  if (const Handle h = VertexLighting::HandleIn(kNames, name)) return h;
  const long custom = CustomNumber(name);
  if (custom >= 0) return kCustom + static_cast<Handle>(custom);
  return VertexLighting::SharedHandleOf(name);
}

Stored StoreParameter(State& s, Handle parameter, const float* values, int count) {
  Stored stored;
  if (!values) return stored;
  if (parameter == kModelMatrix) {
    stored.shared = VertexLighting::StoreModelMatrix(s, values, count);
    return stored;
  }
  if (parameter == VertexLighting::kFog) {
    for (int i = 0; i < 4 && i < count; ++i) s.fogParameters[i] = values[i];
    // The cast drops the fraction, so 2.9 counts as mode 2, while 3 turns fog off. With a short
    // count the remaining values keep what they were.
    const int mode = static_cast<int>(s.fogParameters[0]);
    s.fogEnabled = mode >= 0 && mode <= 2;
    stored.fog = true;
    return stored;
  }
  if (parameter >= kCustom && parameter < kModelMatrix) {
    // The device keeps custom values itself, so the result carries just the index. A number from
    // kCustomCount up is dropped silently.
    if (parameter - kCustom < static_cast<Handle>(kCustomCount))
      stored.custom = static_cast<int>(parameter - kCustom);
    return stored;
  }
  VertexLighting::StoreShared(s, parameter, values, count, stored.shared);
  return stored;
}

bool StoreTexture(State& s, Handle parameter, DeviceTexture* texture) {
  if (parameter < 1 || parameter > static_cast<Handle>(kTextureSlots)) return false;
  const int slot = static_cast<int>(parameter) - 1;
  // A texture without an OpenGL name counts as none. Emptying the screen slot keeps the last
  // screen size.
  s.slots[slot] = texture && texture->glName != 0 ? texture : nullptr;
  if (slot == kScreenSlot && s.slots[slot]) {
    s.screenWidth = texture->width;
    s.screenHeight = texture->height;
  }
  return true;
}

Handle EffectDefines::Effect3D(const char* const* defines, const int32_t* flags, bool& twoSided) {
  // In bit order from LIGHT0 (4) to DUDV (2048), then TWOSIDE.
  static constexpr const char* kDefineNames[kNames] = {
      "LIGHT0",        "LIGHT1",        "LIGHT2",        "LIGHT3", "LIGHT0_SHADOW", "LIGHT1_SHADOW",
      "LIGHT2_SHADOW", "LIGHT3_SHADOW", "VCOLOR",        "DUDV",   "TWOSIDE"};
  // Found once per list: another list is searched again, so that no position reaches past
  // its flags.
  if (defines != list_) {
    // Lists are told apart by address, so their names must not change in place; flags are read
    // afresh at each call. If a name occurs twice, the later position wins.
    list_ = defines;
    for (int i = 0; i < kNames; ++i) {
      positions_[i] = -1;
      for (int d = 0; defines[d]; ++d)
        if (std::strcmp(defines[d], kDefineNames[i]) == 0) positions_[i] = d;
    }
  }
  auto flag = [&](int i) { return positions_[i] >= 0 && flags[positions_[i]] != 0; };
  // LIGHT0 and DUDV together give 1 + 4 + 2048 = 2053. TWOSIDE has no bit and goes out through
  // twoSided.
  Handle effect = kEffect3D;
  for (int i = 0; i < kNames - 1; ++i)
    if (flag(i)) effect |= kLightBit << i;
  twoSided = flag(kNames - 1);
  return effect;
}

}  // namespace ArbEffects
