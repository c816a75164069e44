// The fixed-function device's effect model apart from OpenGL: its parameter handles, the
// values it keeps between draws, fog, and the pass graph with the state of every pass.
// Device_GL_fixed keeps a FixedFunction::State, asks here which passes a technique has
// and what each sets, and hands that to the OpenGL applier (fixed_gl_state.h). Nothing
// here calls OpenGL, so the graph is tested without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/gl/vertex_lighting.h"

struct DeviceTexture;

namespace FixedFunction {

using Handle = uint32_t;

// ---- Parameter handles ----------------------------------------------------------------
// The colours, material, lights and texture matrices are the shared vertex lighting's.
using VertexLighting::Negative;
using VertexLighting::kLights;
using VertexLighting::LightPart;
using VertexLighting::LightHandle;
using VertexLighting::kTextureMatrixFirst;
using VertexLighting::kTextureMatrixDif;
using VertexLighting::kTextureMatrixLight;
using VertexLighting::kTextureMatrixSelf;
using VertexLighting::kColour;
using VertexLighting::kDiffuseColour;
using VertexLighting::kAmbientColour;
using VertexLighting::kSpecularColour;
using VertexLighting::kGlobalAmbient;
using VertexLighting::kFog;
using VertexLighting::kFogColour;
using VertexLighting::kSpecularLevel;
using VertexLighting::kSpecularPower;

inline constexpr int kTextureSlots = 16;  // texture parameters 1 to 16

inline constexpr Handle kDiffuseTexture = 1;
inline constexpr Handle kLightmapTexture = 3;
inline constexpr Handle kSelfIllumTexture = 6;
inline constexpr Handle kEnvTexture = 10;
// Slots are texture handles minus 1.
inline constexpr int kDiffuseSlot = 0, kLightmapSlot = 2, kSelfIllumSlot = 5, kEnvSlot = 9;

inline constexpr Handle kModelMatrix = 2048;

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

using VertexLighting::Light;

struct State : VertexLighting::Values {
  DeviceTexture* slots[kTextureSlots] = {};  // only textures with a name are kept
  FogSettings fog;
  // Latched by the 3D effect's defines.
  bool vertexColour = false;
  bool twoSided = false;
  bool lightmapBound = false;

  bool HasTexture(int slot) const { return slots[slot] != nullptr; }
};

using VertexLighting::Change;
using VertexLighting::Stored;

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

using VertexLighting::PassLight;

// Everything a pass sets; a lit pass's lights and material are the shared lighting's part.
struct PassState : VertexLighting::PassLighting {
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
};

// The state of a pass, given the texture index the pass before left.
PassState StateOf(Handle pass, int previousTextureIndex, const State& state);
// Every pass of a technique in order, from FirstPass to the NextPass that gives 0.
std::vector<PassState> PassesOf(uint32_t technique, int textureIndex, const State& state);

}  // namespace FixedFunction
