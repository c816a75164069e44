// The vocabulary the render core and the rendering devices share: the built-in effect
// names, the define list of the 3D effect and the technique ids that decide a device's
// passes. Header only, so that the devices can use it without the core.
#pragma once

#include <cstdint>
#include <cstring>

namespace Effects {

inline constexpr const char* k3D = "default3d";
inline constexpr const char* k2D = "default2d";

// The 3D effect's define list, in the order of its flag array; null-terminated.
enum Define : int {
  kDiffuseMap,
  kLightMap,
  kEnvMask,
  kSpecularMap,
  kSelfIllumMap,
  kDudv,
  kNormalMap,
  kEnvMap,
  kSkinning,
  kLight0,  // then LIGHTn, LIGHTn_SHADOW, LIGHTn_PROJECTOR for n = 0 to 3
  kVertexColour = kLight0 + 12,
  kTwoSided,
  kDefineCount
};
inline constexpr const char* kDefines3D[kDefineCount + 1] = {
    "DIFFUSEMAP",  "LIGHTMAP",      "ENVMASK",
    "SPECULARMAP", "SELFILLUM_MAP", "DUDV",
    "NORMALMAP",   "ENVMAP",        "SKINNING",
    "LIGHT0",      "LIGHT0_SHADOW", "LIGHT0_PROJECTOR",
    "LIGHT1",      "LIGHT1_SHADOW", "LIGHT1_PROJECTOR",
    "LIGHT2",      "LIGHT2_SHADOW", "LIGHT2_PROJECTOR",
    "LIGHT3",      "LIGHT3_SHADOW", "LIGHT3_PROJECTOR",
    "VCOLOR",      "TWOSIDE",       nullptr};
constexpr int LightDefine(int slot) { return kLight0 + 3 * slot; }
constexpr int LightShadowDefine(int slot) { return kLight0 + 3 * slot + 1; }
constexpr int LightProjectorDefine(int slot) { return kLight0 + 3 * slot + 2; }

// Technique ids; both devices derive their passes from them.
enum TechniqueId : uint32_t {
  kMain2DFill = 20,
  kMain2D = 21,
  kMain2DAdd = 22,
  kMain2DMul = 23,
  kMain2DMul2 = 24,
  kMain2DComposite = 25,
  kMain2DAddAlpha = 26,
  kOpaque3D = 30,
  kAlphaTested3D = 31,
  kAlphaBlended3D = 35,
  kAlphaBlendedDepth3D = 36,
  kParticleAlpha = 40,
  kParticleAdd = 41,
  kParticleMul = 42,
  kParticleMul2x = 43,
  kParticleComp = 44,
  kParticleDudv = 45,
  kShadowMap = 50,
};

struct NamedTechnique {
  const char* name;
  TechniqueId id;
};
inline constexpr NamedTechnique kTechniques[] = {
    {"main2d_fill", kMain2DFill},
    {"main2d", kMain2D},
    {"main2d_add", kMain2DAdd},
    {"main2d_mul", kMain2DMul},
    {"main2d_mul2", kMain2DMul2},
    {"main2d_composite", kMain2DComposite},
    {"main2d_add_alpha", kMain2DAddAlpha},
    {"main", kOpaque3D},
    {"add", kOpaque3D},
    {"alpha1", kAlphaTested3D},
    {"alpha1add", kAlphaTested3D},
    {"alpha8", kAlphaBlended3D},
    {"alpha8add", kAlphaBlended3D},
    {"alpha8ZW", kAlphaBlendedDepth3D},
    {"alpha8addZW", kAlphaBlendedDepth3D},
    {"particle_alpha", kParticleAlpha},
    {"particle_add", kParticleAdd},
    {"particle_mul", kParticleMul},
    {"particle_mul2x", kParticleMul2x},
    {"particle_comp", kParticleComp},
    {"particle_dudv", kParticleDudv},
    {"shadowmap", kShadowMap},
};

// The id of a technique name; any name not in the table is an opaque 3D part.
inline TechniqueId TechniqueIdOf(const char* name) {
  if (name)
    for (const NamedTechnique& t : kTechniques)
      if (std::strcmp(t.name, name) == 0) return t.id;
  return kOpaque3D;
}

}  // namespace Effects
