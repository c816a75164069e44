// The ARB-program device's effect model apart from OpenGL: effect, technique and pass
// handles, its parameter handles and the values it keeps, the pass graph with the state of
// every pass (texture units, fragment program, blending), and the bookkeeping that keeps
// unchanged material, light and texture state from being sent again. Device_GL_arb keeps
// an ArbEffects::State and a SendCache, asks here, and hands the answers to its OpenGL
// side (device_gl_arb_gl.h). Nothing here calls OpenGL, so it is tested without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/gl/vertex_lighting.h"

struct DeviceTexture;

namespace ArbEffects {

using Handle = uint32_t;

// ---- Handles ----------------------------------------------------------------------------
// Effect: 1 the 3D effect with its define bits, 2 the 2D effect, index x 4 + 3 a folder
// effect. Technique: effect + id x 4096 (a folder effect's is the effect). Pass: technique
// + pass id x 1048576 (a folder effect's is the effect).
inline constexpr Handle kEffect3D = 1;
inline constexpr Handle kEffect2D = 2;
inline constexpr Handle kLightBit = 4;         // LIGHT0 to LIGHT3: 4, 8, 16, 32
inline constexpr Handle kLightShadowBit = 64;  // LIGHT0_SHADOW to LIGHT3_SHADOW: 64 to 512
inline constexpr Handle kVertexColourBit = 1024;
inline constexpr Handle kDudvBit = 2048;

constexpr Handle FolderEffect(int index) { return static_cast<Handle>(index) * 4 + 3; }
constexpr bool IsFolderEffect(Handle h) { return (h & 3) == 3; }
constexpr int FolderEffectIndex(Handle h) { return static_cast<int>(h / 4); }
constexpr Handle TechniqueHandle(Handle effect, uint32_t id) { return effect + id * 4096; }
constexpr Handle PassHandle(Handle technique, uint32_t id) { return technique + id * 1048576; }
constexpr uint32_t PassId(Handle pass) { return pass >> 20; }
constexpr uint32_t TechniqueId(Handle h) { return (h >> 12) & 0xFF; }
constexpr Handle EffectBits(Handle h) { return h & 0xFFF; }
constexpr unsigned LightMask(Handle h) { return (h >> 2) & 0xF; }
constexpr unsigned ShadowMask(Handle h) { return (h >> 6) & 0xF; }

// ---- Parameter handles ------------------------------------------------------------------
using VertexLighting::Negative;
inline constexpr int kTextureSlots = 16;  // texture parameters 1 to 16
inline constexpr Handle kDiffuseTexture = 1;
inline constexpr Handle kDudvTexture = 2;
inline constexpr Handle kLightmapTexture = 3;
inline constexpr Handle kScreenBackgroundTexture = 4;
inline constexpr Handle kEnvTexture = 5;
inline constexpr Handle kSelfIllumTexture = 6;
inline constexpr Handle kShadowMapTexture = 7;  // "shadowmap[0]" to "shadowmap[3]": 7 to 10
// Slots are texture handles minus 1.
inline constexpr int kDiffuseSlot = 0, kDudvSlot = 1, kLightmapSlot = 2, kScreenSlot = 3,
                     kEnvSlot = 4, kSelfIllumSlot = 5, kShadowMapSlot = 6;
inline constexpr int kNoSlot = -1;

inline constexpr Handle kTextureMatrixDudv = 1025;
inline constexpr Handle kLightProjective = 1030;  // "light_projective[0]" to [3]: 1030 to 1033
inline constexpr Handle kCustom = 2048;           // "custom" N: 2048 + N
inline constexpr int kCustomCount = 128;          // values below reach the programs
inline constexpr int kCustomEnvironment = 16;     // custom N is environment parameter N + 16
inline constexpr Handle kModelMatrix = 4096;

// The handle of a parameter name; 0 for a name the device does not know.
Handle ParameterHandleOf(const char* name);

// The technique of an effect by name; 0 when the effect has none of that name (the 2D
// effect knows only the 2D techniques, and effect 0 none).
Handle TechniqueOf(Handle effect, const char* name);

// ---- Values kept --------------------------------------------------------------------------
struct State : VertexLighting::Values {
  DeviceTexture* slots[kTextureSlots] = {};  // only textures with a name are kept
  // Fog is linear between the second and third values whenever its mode is 0, 1 or 2.
  bool fogEnabled = false;
  float fogParameters[4] = {-1, 0, 0, 0};  // environment parameter 3, as given
  bool twoSided = false;
  int screenWidth = 0, screenHeight = 0;  // the screen background's size

  bool HasTexture(int slot) const { return slot >= 0 && slot < kTextureSlots && slots[slot]; }
};

// What storing a parameter asks of the device besides keeping the value.
struct Stored {
  VertexLighting::Stored shared;
  bool fog = false;       // environment parameter 3 := the fog parameters
  int custom = -1;        // custom N: environment parameter N + 16 := the values
};
Stored StoreParameter(State& state, Handle parameter, const float* values, int count);
// A texture parameter (1 to 16): a texture with a name is kept, anything else clears the
// slot; the screen background's size is kept with it. False for any other handle.
bool StoreTexture(State& state, Handle parameter, DeviceTexture* texture);

// The 3D effect's handle from the define flags: 1 and the bits of "LIGHT0" to "LIGHT3",
// "LIGHT0_SHADOW" to "LIGHT3_SHADOW", "VCOLOR" and "DUDV"; "TWOSIDE" sets the two-sided
// faces. The positions of the defines are found when a list is first given and reused.
class EffectDefines {
 public:
  Handle Effect3D(const char* const* defines, const int32_t* flags, bool& twoSided);

 private:
  static constexpr int kNames = 11;
  const char* const* list_ = nullptr;
  int positions_[kNames] = {};
};

// ---- Pass graph -----------------------------------------------------------------------
// The first pass of a technique with the textures and colours bound now; 0 when it has
// nothing to draw, and `failed` set when the technique has no pass graph at all.
Handle FirstPass(Handle technique, const State& state, bool* failed = nullptr);
Handle NextPass(Handle pass, const State& state);

// Blend factors as OpenGL's enumeration values.
inline constexpr uint32_t kZero = 0, kOne = 1, kSourceColour = 0x0300,
                          kSourceAlpha = 0x0302, kOneMinusSourceAlpha = 0x0303,
                          kDestinationColour = 0x0306;

// The fragment programs: two rows of seven, row 1 with linear fog.
enum Program : int {
  kNoProgram = -1,
  kColourProgram = 0,
  kTexturedProgram = 1,
  kTextureOnlyProgram = 2,
  kRefractionProgram = 3,
  kLightmapProgram = 4,
  kDoubleModulateProgram = 5,
  kSelfIllumProgram = 6,
};
inline constexpr int kProgramColumns = 7;
inline constexpr int kPrograms = 2 * kProgramColumns;

struct TextureUnit {
  int slot = kNoSlot;                // the texture slot bound, kNoSlot for none
  DeviceTexture* texture = nullptr;  // null: the unit is cleared
  int coordinateSet = 0;             // the vertex stream's set that feeds the unit
  // The slot's matrix for sampling (flipped textures read upside down), or the identity.
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool sphereMap = false;            // s and t generated from the normal
};

// A lit light whose shadow bit is set projects its shadow map on texture unit 6 + k.
struct ShadowProjection {
  bool on = false;
  DeviceTexture* texture = nullptr;
  float planes[16] = {};  // the rows of "light_projective[k]", OpenGL's column order
};

struct PassState : VertexLighting::PassLighting {
  Handle pass = 0;
  uint32_t id = 0;          // the pass id
  uint32_t technique = 0;   // its technique's id
  bool twoD = false;        // passes 20 to 29
  TextureUnit units[2];
  int program = kNoProgram;  // index of the fourteen, row and column together
  float fogColour[4] = {};   // environment parameter 2
  bool depthTest = false;
  bool cull = false;
  bool vertexColour = false;  // colour material on ambient and diffuse
  bool lighting = false;
  unsigned lightMask = 0;     // lit passes: the effect's lights
  unsigned lightBits = 0;     // the effect's light and shadow bits, as the cache compares them
  ShadowProjection shadows[VertexLighting::kLights];
  bool texturing = false;
  bool alphaTest = false;
  float alphaReference = 0;  // passes greater than it
  bool blend = false;
  uint32_t source = kOne, destination = kZero;
  bool depthWrites = true;
  bool setsColour = false;
  float colour[4] = {1, 1, 1, 1};
};

// The state of a pass; a pass without a row sets nothing but its handle.
PassState StateOf(Handle pass, const State& state);
// Every pass of a technique in order, from FirstPass to the NextPass that gives 0.
std::vector<PassState> PassesOf(Handle technique, const State& state);

// ---- Sending state ----------------------------------------------------------------------
// The dirty flags and the last pass's bits and texture binding, so that unchanged state is
// not sent to OpenGL again.
struct SendCache {
  bool environmentDirty = true;  // viewport or render target changed
  bool materialDirty = true;
  bool lightsDirty = true;
  int vertexColour = -1;   // the last pass's bit; -1 none yet
  int lightBits = -1;      // the last pass's light and shadow bits
  int64_t textureKey = -1; // unit 1 slot x 65536 + unit 0 slot of the last pass; -1 none
  unsigned rememberedLights = 0;

  // Everything is sent again.
  void Reset() { *this = SendCache(); }
};

// What BeginPass sends for one (non-folder) pass.
struct SendPlan {
  bool environment = false;     // parameters 0 (viewport) and 1 (screen background size)
  bool bindTextures = false;    // both units bound or cleared, their matrices loaded
  bool sendLights = false;      // each light on or off with its colours, shadows, scene ambient
  bool enableRemembered = false;  // the lights sent last are enabled again
  bool fullMaterial = false;    // ambient, specular and shininess with the diffuse
};
// Decides for the pass and updates the cache as if the plan was carried out.
SendPlan PlanPass(SendCache& cache, const PassState& pass);

}  // namespace ArbEffects
