// The shared vertex lighting apart from OpenGL: names to handles, keeping the values, the
// colours and lights of a pass.
#include "engine/render/gl/vertex_lighting.h"

#include <algorithm>
#include <cstring>

#include "engine/render/gl/device.h"

namespace VertexLighting {
namespace {

// Turns parameter names into handles, keeps the values stored under them in a Values, and derives
// from those what a pass draws with. A name goes through SharedHandleOf once, and its handle then
// selects the array that StoreShared writes. The Stored result tells the device which OpenGL state
// the write touched. At draw time BaseColour and EnabledLights or the device's own mask feed
// LightingOf, which reads the kept values without changing them.
constexpr float kIdentity44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kIdentity34[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

constexpr NamedHandle kNames[] = {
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
  // The end of the string fails the digit test, so digit + 1 is never read past it.
  // "light_diffuse[2]" gives 2; "light_diffuse[4]" and "light_diffuse[12]" give -1.
  if (*digit < '0' || *digit >= '0' + kLights || std::strcmp(digit + 1, "]") != 0) return -1;
  return *digit - '0';
}

// A short count writes only the leading values and a negative one writes none: count 2 of 4 wanted
// leaves the last two as they were.
void Copy(float* to, const float* from, int wanted, int count) {
  std::copy(from, from + std::min(wanted, std::max(count, 0)), to);
}

// Light k's block and part of a handle in -16 to -95; false for any other handle.
bool DecodeLight(Handle parameter, LightPart& part, int& k) {
  const int n = -static_cast<int32_t>(parameter);
  // Inverts LightHandle: -56 gives n = 56, so part 56 / 16 = 3 (diffuse) and light 56 % 16 / 4 =
  // 2. The upper bound keeps the fog handles, -96 and -97, out.
  if (n < 16 || n >= 96 || n % 4 != 0) return false;
  part = static_cast<LightPart>(n / 16);
  k = n % 16 / 4;
  return true;
}

// The sign of the 3x3 part's determinant: mirrored when it is negative.
bool IsMirroredMatrix(const float m[12]) {
  // Elements 3, 7 and 11 hold the translation and play no part. Scaling x by -1 gives a negative
  // determinant; scaling both x and y by -1 gives a positive one, which is a plain rotation.
  const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                    m[2] * (m[4] * m[9] - m[5] * m[8]);
  return det < 0;
}

void Set4(float out[4], float r, float g, float b, float a) {
  out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

}  // namespace

Handle HandleIn(const NamedHandle* table, int count, const char* name) {
  if (!name) return 0;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(table[i].name, name) == 0) return table[i].handle;
  return 0;
}

// Tries the fixed names, then each light prefix: "light_specular[3]" becomes -16 * 4 - 4 * 3 =
// -76. No shared handle is 0, so 0 can stand for an unknown name.
Handle SharedHandleOf(const char* name) {
  if (!name) return 0;
  if (const Handle h = HandleIn(kNames, name)) return h;
  for (const NamedLight& l : kLightNames) {
    const int k = LightNumber(name, l.prefix);
    if (k >= 0) return LightHandle(l.part, k);
  }
  return 0;
}

// These two arrays have no initialisers of their own, and a store with a short count keeps their
// old elements, so they must hold something valid from the start.
Values::Values() {
  for (float* m : textureMatrices) std::copy(kIdentity44, kIdentity44 + 16, m);
  std::copy(kIdentity34, kIdentity34 + 12, model);
}

Stored StoreModelMatrix(Values& v, const float* given, int count) {
  if (!given) return {};
  Copy(v.model, given, 12, count);
  // Tested on the kept matrix, not on given, since a short count mixes new elements with old ones.
  // kMirroring is reported only when the sign flips, so the comparison must come before v.mirrored
  // is overwritten.
  const bool mirrored = IsMirroredMatrix(v.model);
  const bool changed = mirrored != v.mirrored;
  v.mirrored = mirrored;
  return {changed ? Change::kMirroring : Change::kModelMatrix, 0};
}

bool StoreShared(Values& v, Handle parameter, const float* given, int count, Stored& out) {
  out = {};
  if (!given) return false;
  // Handle 1029 lands in slot 5. Negative handles are huge as unsigned numbers and fail the upper
  // bound.
  if (parameter >= kTextureMatrixFirst && parameter < kTextureMatrixFirst + kTextureMatrices) {
    Copy(v.textureMatrices[parameter - kTextureMatrixFirst], given, 16, count);
    out.change = Change::kMaterial;
    return true;
  }
  LightPart part;
  int k;
  if (DecodeLight(parameter, part, k)) {
    Light& light = v.lights[k];
    out.light = k;
    out.change = Change::kLights;
    switch (part) {
      case LightPart::kPosition:
        Copy(light.position, given, 3, count);
        // With w at 1 OpenGL treats the light as a point in space; 0 would make it directional.
        light.position[3] = 1;
        out.change = Change::kLightPosition;
        break;
      case LightPart::kAmbient: Copy(light.ambient, given, 3, count); break;
      case LightPart::kDiffuse: Copy(light.diffuse, given, 3, count); break;
      case LightPart::kSpecular: Copy(light.specular, given, 3, count); break;
      // The factors are not kept in Values: the device has to pass given on to ApplyStored while
      // it still has it.
      case LightPart::kDecay: out.change = Change::kLightDecay; break;
    }
    return true;
  }
  float* to = nullptr;
  int wanted = 0;
  Change change = Change::kMaterial;
  // Back to signed, so that the labels read as the header's negative numbers. kFog, -96, falls to
  // the default and is left to the device.
  switch (static_cast<int32_t>(parameter)) {
    case -1: to = v.colour, wanted = 4, change = Change::kColour; break;
    case -2: to = v.diffuse, wanted = 4; break;
    case -3: to = v.ambient, wanted = 3; break;
    case -4: to = v.specular, wanted = 3; break;
    case -5: to = v.globalAmbient, wanted = 3, change = Change::kLights; break;
    case -97: to = v.fogColour, wanted = 3, change = Change::kNone; break;
    case -256: to = &v.specularLevel, wanted = 1; break;
    case -257: to = &v.specularPower, wanted = 1; break;
    default: return false;
  }
  Copy(to, given, wanted, count);
  out.change = change;
  return true;
}

void BaseColour(const Values& v, bool diffuseTextured, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = diffuseTextured ? v.colour[i] : v.colour[i] * v.diffuse[i];
}

// For example (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
void UnlitColour(const Values& v, float out[4]) {
  const float* c = v.colour;
  Set4(out, c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]);
}

// Fills the colours of lights that are off as well, so out holds nothing from an earlier pass.
// Shininess goes out as stored; ApplyMaterial limits it to OpenGL's range.
void LightingOf(const Values& v, const float base[4], unsigned lightMask, PassLighting& out) {
  for (int k = 0; k < kLights; ++k) {
    const Light& light = v.lights[k];
    PassLight& to = out.lights[k];
    to.on = (lightMask >> k) & 1;
    Set4(to.ambient, light.ambient[0], light.ambient[1], light.ambient[2], 1);
    Set4(to.diffuse, light.diffuse[0], light.diffuse[1], light.diffuse[2], 1);
    Set4(to.specular, light.specular[0], light.specular[1], light.specular[2], 1);
  }
  std::copy(base, base + 4, out.materialDiffuse);
  Set4(out.materialAmbient, v.ambient[0], v.ambient[1], v.ambient[2], 1);
  const float level = v.specularLevel;
  Set4(out.materialSpecular, v.specular[0] * level, v.specular[1] * level, v.specular[2] * level,
       1);
  out.shininess = v.specularPower;
  Set4(out.sceneAmbient, v.globalAmbient[0], v.globalAmbient[1], v.globalAmbient[2], 1);
}

unsigned EnabledLights(const Values& v) {
  unsigned mask = 0;
  // Lights 0 and 2 enabled give 1 | 4 = 5, the form LightingOf takes as lightMask.
  for (int k = 0; k < kLights; ++k)
    if (v.lights[k].enabled) mask |= 1u << k;
  return mask;
}

// Element 6 only feeds the r coordinate, which 2D sampling ignores.
void SamplingMatrix(const float matrix[16], const DeviceTexture* texture, float out[16]) {
  std::copy(matrix, matrix + 16, out);
  if (!texture || !texture->flipped) return;
  // In column order v comes from elements 1, 5, 9 and 13. Negating the first three and taking 1 -
  // out[13] turns v into 1 - v: with the identity, 0.25 becomes 0.75.
  for (int i : {1, 5, 6, 9}) out[i] = -out[i];
  out[13] = 1 - out[13];
}

}  // namespace VertexLighting
