// The fixed-function vertex lighting both OpenGL devices draw with, apart from OpenGL: the
// parameters they share (colours, material, lights, texture matrices, the model matrix and
// its mirroring), the values kept between draws, and what a lit pass gives OpenGL's lights
// and material. The devices keep a Values, add their own parameters and passes on top, and
// hand the result to vertex_lighting_gl.h. Nothing here calls OpenGL.
#pragma once

#include <cstdint>

struct DeviceTexture;

namespace VertexLighting {

using Handle = uint32_t;

// Negative numbers are kept in the unsigned handle.
constexpr Handle Negative(int n) { return static_cast<Handle>(n); }

inline constexpr int kLights = 4;
inline constexpr int kTextureMatrices = 16;

inline constexpr Handle kTextureMatrixFirst = 1024;  // 1024 to 1039
inline constexpr Handle kTextureMatrixDif = 1024;
inline constexpr Handle kTextureMatrixLight = 1026;
inline constexpr Handle kTextureMatrixSelf = 1029;

inline constexpr Handle kColour = Negative(-1);
inline constexpr Handle kDiffuseColour = Negative(-2);  // with the opacity
inline constexpr Handle kAmbientColour = Negative(-3);
inline constexpr Handle kSpecularColour = Negative(-4);
inline constexpr Handle kGlobalAmbient = Negative(-5);
inline constexpr Handle kFog = Negative(-96);
inline constexpr Handle kFogColour = Negative(-97);
inline constexpr Handle kSpecularLevel = Negative(-256);
inline constexpr Handle kSpecularPower = Negative(-257);

// Light k's blocks: position, ambient, diffuse, specular, decay equation.
enum class LightPart { kPosition = 1, kAmbient, kDiffuse, kSpecular, kDecay };
constexpr Handle LightHandle(LightPart part, int k) {
  return Negative(-16 * static_cast<int>(part) - 4 * k);
}

// A device's table of parameter names.
struct NamedHandle {
  const char* name;
  Handle handle;
};
// The handle of name in the table; 0 when it is not there.
Handle HandleIn(const NamedHandle* table, int count, const char* name);
template <int N>
Handle HandleIn(const NamedHandle (&table)[N], const char* name) {
  return HandleIn(table, N, name);
}

// The handles of the names both devices know: "color", "color_diffuse", "color_ambient",
// "color_specular", "global_ambient", the light blocks "WSlightpos[k]", "light_ambient[k]",
// "light_diffuse[k]", "light_specular[k]", "decay_equation[k]" (k 0 to 3), "fog",
// "fog_color", "specular_level", "specular_power", and "texture_matrix_dif",
// "texture_matrix_light", "texture_matrix_self". 0 for any other name.
Handle SharedHandleOf(const char* name);

struct Light {
  float position[4] = {0, 0, 0, 1};
  float ambient[3] = {};
  float diffuse[3] = {};
  float specular[3] = {};
  bool enabled = false;  // latched by the fixed device's effect; the other uses its handles
};

struct Values {
  Values();

  float textureMatrices[kTextureMatrices][16];  // OpenGL's column order; identity at first
  float model[12];                              // row-major 3x4; identity at first
  float colour[4] = {1, 1, 1, 1};
  float globalAmbient[3] = {};
  float fogColour[3] = {};
  float diffuse[4] = {};  // colour and opacity
  float ambient[3] = {};
  float specular[3] = {};
  float specularLevel = 0;
  float specularPower = 0;
  Light lights[kLights];
  bool mirrored = false;  // the model matrix turns the front faces round: cull front
};

// What storing a parameter asks of the device besides keeping the value.
enum class Change {
  kNone,
  kColour,        // the current colour
  kMaterial,      // a material value or texture matrix
  kLights,        // a light's colour or the global ambient
  kModelMatrix,   // the object matrix
  kMirroring,     // the object matrix, and the culled face turned round
  kFog,           // fog mode and range
  kLightPosition, // light's position, in world space
  kLightDecay,    // light's attenuation factors
};
struct Stored {
  Change change = Change::kNone;
  int light = 0;
};

// Keeps a shared parameter's values (the colours, material, light blocks, fog colour and
// texture matrices; not the fog itself, whose meaning differs between the devices). count
// is what the caller passed: the handle implies how many are used, and fewer leave the rest
// as they were. False, with nothing changed, for any other handle or null values.
bool StoreShared(Values& values, Handle parameter, const float* given, int count, Stored& out);
// The model matrix under whichever handle the device gives it.
Stored StoreModelMatrix(Values& values, const float* given, int count);

// The colour a 3D pass draws with: the colour times the diffuse colour and opacity per
// channel, or the colour alone over a diffuse texture.
void BaseColour(const Values& values, bool diffuseTextured, float out[4]);
// The colour of additive passes: red, green and blue times alpha, and alpha.
void UnlitColour(const Values& values, float out[4]);

struct PassLight {
  bool on = false;
  float ambient[4] = {};  // alpha 1
  float diffuse[4] = {};
  float specular[4] = {};
};

// What a lit pass gives OpenGL's lights and material.
struct PassLighting {
  PassLight lights[kLights];
  float materialDiffuse[4] = {};
  float materialAmbient[4] = {};
  float materialSpecular[4] = {};
  float shininess = 0;
  float sceneAmbient[4] = {};
};
// Lights whose bit k is set in lightMask are on; the material's diffuse is the base colour.
void LightingOf(const Values& values, const float base[4], unsigned lightMask, PassLighting& out);
unsigned EnabledLights(const Values& values);

// A slot's texture matrix for sampling the texture: a flipped texture has its rows bottom
// first, so v is read as 1 - v.
void SamplingMatrix(const float matrix[16], const DeviceTexture* texture, float out[16]);

}  // namespace VertexLighting
