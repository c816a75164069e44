// The fixed-function device's effect model apart from OpenGL: its parameter handles, the
// values it keeps between draws, fog, and the pass graph with the state of every pass.
// Device_GL_fixed keeps a FixedFunction::State, asks here which passes a technique has
// and what each sets, and hands that to the OpenGL applier (fixed_gl_state.h). Nothing
// here calls OpenGL, so the graph is tested without a display.
#pragma once

#include <cstdint>
#include <vector>

struct DeviceTexture;

namespace FixedFunction {

using Handle = uint32_t;

// ---- Parameter handles ----------------------------------------------------------------
// Negative numbers are kept in the unsigned handle.
constexpr Handle Negative(int n) { return static_cast<Handle>(n); }

inline constexpr int kTextureSlots = 16;  // texture parameters 1 to 16
inline constexpr int kLights = 4;

inline constexpr Handle kDiffuseTexture = 1;
inline constexpr Handle kLightmapTexture = 3;
inline constexpr Handle kSelfIllumTexture = 6;
inline constexpr Handle kEnvTexture = 10;
// Slots are texture handles minus 1.
inline constexpr int kDiffuseSlot = 0, kLightmapSlot = 2, kSelfIllumSlot = 5, kEnvSlot = 9;

inline constexpr Handle kTextureMatrixFirst = 1024;  // 1024 to 1039, one per slot
inline constexpr Handle kTextureMatrixDif = 1024;
inline constexpr Handle kTextureMatrixLight = 1026;
inline constexpr Handle kTextureMatrixSelf = 1029;
inline constexpr Handle kModelMatrix = 2048;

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

// The handle of a parameter name; 0 for a name the device does not know.
Handle ParameterHandleOf(const char* name);

// The technique id of a name: the shared table's, except that "particle_dudv" has none
// here (0).
uint32_t TechniqueOf(const char* name);

// ---- Values kept ----------------------------------------------------------------------
struct FogSettings {
  enum Mode { kOff, kLinear, kExponential, kSquaredExponential };
  Mode mode = kOff;
  float start = 0, end = 0;
  float density = 0;
};
// Mode (the first value, truncated) 0 linear from the second value to the third, 1
// exponential and 2 squared exponential with the density that brings the fog to 1/256 at
// their sum; anything else, such as the no-fog value -1, is off.
FogSettings FogFrom(const float values[4]);

struct Light {
  float position[4] = {0, 0, 0, 1};
  float ambient[3] = {};
  float diffuse[3] = {};
  float specular[3] = {};
  bool enabled = false;
};

struct State {
  State();

  DeviceTexture* slots[kTextureSlots] = {};  // only textures with a name are kept
  float textureMatrices[kTextureSlots][16];  // OpenGL's column order; identity at first
  float model[12];                           // row-major 3x4; identity at first
  float colour[4] = {1, 1, 1, 1};
  float globalAmbient[3] = {};
  float fogColour[3] = {};
  float diffuse[4] = {};  // colour and opacity
  float ambient[3] = {};
  float specular[3] = {};
  float specularLevel = 0;
  float specularPower = 0;
  Light lights[kLights];
  FogSettings fog;
  // Latched by the 3D effect's defines.
  bool vertexColour = false;
  bool twoSided = false;
  bool mirrored = false;  // the model matrix turns the front faces round: cull front
  bool lightmapBound = false;

  bool HasTexture(int slot) const { return slots[slot] != nullptr; }
};

// What storing a parameter asks of OpenGL besides keeping the value.
enum class Change {
  kNone,
  kColour,        // the current colour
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
// Keeps the parameter's values; count is what the caller passed (the handle implies how
// many are used, and fewer leave the rest as they were). Unknown handles change nothing.
Stored StoreParameter(State& state, Handle parameter, const float* values, int count);
// A texture parameter (1 to 16): a texture with a name is kept, anything else clears the
// slot. False for any other handle.
bool StoreTexture(State& state, Handle parameter, DeviceTexture* texture);

// The 3D effect's latches: lights 0 to 3, vertex colours and two-sided faces from the
// define flags. The 2D effect and calls without both lists latch nothing. The positions of
// the six defines are looked up again only when another list is given.
class EffectLatch {
 public:
  void Latch(State& state, const char* const* defines, const int32_t* flags, const char* name);

 private:
  const char* const* list_ = nullptr;
  int positions_[kLights + 2] = {-1, -1, -1, -1, -1, -1};  // LIGHT0-3, VCOLOR, TWOSIDE
};

// ---- Pass graph -----------------------------------------------------------------------
// The first pass of a technique with the textures and colours bound now; 0 when it has
// nothing to draw.
Handle FirstPass(uint32_t technique, const State& state);
Handle NextPass(Handle pass, const State& state);

enum class Blend { kZero, kOne, kSourceAlpha, kOneMinusSourceAlpha, kDestinationColour, kSourceColour };
enum class DepthWrites { kUnchanged, kOn, kOff };

struct PassLight {
  bool on = false;
  float ambient[4] = {};  // alpha 1
  float diffuse[4] = {};
  float specular[4] = {};
};

// Everything a pass sets.
struct PassState {
  Handle pass = 0;
  // The slot the pass samples; a pass that chooses none keeps the one before.
  int textureIndex = -1;
  DeviceTexture* texture = nullptr;  // bound while texturing
  bool texturing = false;
  int texCoordSet = 0;     // the vertex stream's set that feeds unit 0
  // The slot's, reading v as 1 - v for a flipped texture.
  float textureMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool sphereMap = false;  // s and t generated from the normal
  bool lighting = false;
  bool colourMaterial = false;  // vertex colours give the diffuse
  bool alphaTest = false;
  float alphaReference = 0;  // passes greater than it
  bool blend = false;
  Blend source = Blend::kOne, destination = Blend::kZero;
  DepthWrites depthWrites = DepthWrites::kUnchanged;
  // 3D and particle passes: normals normalised, depth test, culling unless two-sided.
  bool scene = false;
  bool cull = false;
  bool setsColour = false;
  float colour[4] = {1, 1, 1, 1};
  bool forcesWhite = false;  // the colour must be given back when the pass ends
  float fogColour[4] = {};
  // Lit passes.
  PassLight lights[kLights];
  float materialDiffuse[4] = {};
  float materialAmbient[4] = {};
  float materialSpecular[4] = {};
  float shininess = 0;
  float sceneAmbient[4] = {};
};

// The state of a pass, given the texture index the pass before left.
PassState StateOf(Handle pass, int previousTextureIndex, const State& state);
// Every pass of a technique in order, from FirstPass to the NextPass that gives 0.
std::vector<PassState> PassesOf(uint32_t technique, int textureIndex, const State& state);

}  // namespace FixedFunction
