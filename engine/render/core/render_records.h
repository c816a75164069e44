// The records a frame's submissions append to the render core's lists, and the rules
// that build them: an item's technique and list by blend class, texture-override slot
// codes, particle vertex colours. Matrices are row-major 3x4 (translation in column 3),
// colours floats from 0 to 1.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/render/core/crender.h"
#include "engine/math/model_math.h"

// A texture replacing one of an item's material textures. Codes are channel x 256 +
// sub-slot: 256 diffuse, 512 lightmap, 771 envmask, 1024 specular, 1280 selfillum,
// 2049 normalmap, 2304 envmap; the binding ignores other codes.
struct TextureOverride {
  int32_t code = 0;
  DeviceTexture* texture = nullptr;
};
inline constexpr int kMaxTextureOverrides = 16;  // per item

// One part of a model's mesh.
struct RenderItem {
  RenderItem() = default;
  // A part of the template's mesh: the template gives model, colour, distance, bone
  // palette, mesh and time, the rest is the part's. Each field written once, in place.
  RenderItem(const RenderItem& of, const Matrix34& world, const char* technique, int part,
             int overrideCount, const TextureOverride* overrides, const ModelMaterial* material,
             const float centre[3], float radius, int sequence)
      : model(of.model),
        world(world),
        technique(technique),
        distance(of.distance),
        bonePalette(of.bonePalette),
        mesh(of.mesh),
        part(part),
        time(of.time),
        overrideCount(overrideCount),
        overrides(overrides),
        material(material),
        centre{centre[0], centre[1], centre[2]},
        radius(radius),
        sequence(sequence) {
    // One copy of the four (the default colour is not stored first).
    std::memcpy(colour, of.colour, sizeof colour);
  }

  CRender::Object* model = nullptr;
  Matrix34 world = Matrix34::Identity();  // after billboarding
  const char* technique = "main";
  float colour[4] = {1, 1, 1, 1};         // alpha includes the mesh's animated visibility
  float distance = 0;                     // squared, to the eye; translucent items only
  const Matrix34* bonePalette = nullptr;  // this frame's, in the frame arena; or null
  int mesh = 0;
  int part = 0;
  float time = 0;  // animation time in frames; drives texture animation
  int overrideCount = 0;
  const TextureOverride* overrides = nullptr;  // in the frame arena
  const ModelMaterial* material = nullptr;
  float centre[3] = {};  // world bounding sphere
  float radius = 0;
  int sequence = 0;  // submission number, from 1 after each presented frame
};

struct LightRecord {
  int index = 0;  // position in the lights list
  CRender::Object* model = nullptr;
  Matrix34 world = Matrix34::Identity();  // the light is at the translation
  float attenuation[4] = {};              // constant, linear, quadratic, range
  float ambient[3] = {};
  float diffuse[3] = {};
  float specular[3] = {};
  float globalAmbient[3] = {};  // this light's part of the frame's global ambient
  uint8_t shadow = 0;
  float projector[16] = {};  // copied from the light; nothing draws with it
  float intensity = 0;       // the sum of the ambient, diffuse and specular components
  float weight = 0;          // for the item being lit

  void Position(float out[3]) const {
    out[0] = world.m[3], out[1] = world.m[7], out[2] = world.m[11];
  }
};

// Two vertices of 7 floats each, as the device draws lines.
struct LineRecord {
  float first[3];
  float firstColour[4];
  float second[3];
  float secondColour[4];
};
static_assert(sizeof(LineRecord) == 14 * sizeof(float));

struct ParticleVertex {
  float position[3];
  uint8_t colour[4];  // R, G, B, A
  float uv[2];
};
static_assert(sizeof(ParticleVertex) == 24);

// Corners in order, with the texture coordinates (0, 0), (0, 1), (1, 1), (1, 0).
struct ParticleQuad {
  ParticleVertex vertices[4];
};

struct ParticleKey {
  float distance = 0;  // squared, to the first corner; -1 when culled
  int index = 0;       // of its quad, set when the particles are drawn
  CRender::Image* image = nullptr;
  int mode = 0;  // blend mode, 1 to 7
};

// One 2D draw of an image.
struct Quad2D {
  CRender::Image* image = nullptr;
  Matrix34 placement = Matrix34::Identity();  // the unit square, or the vertices, to screen units
  int mode = 0;                               // 0 to 7
  float colour[4] = {1, 1, 1, 1};
  const float* geometry = nullptr;  // quadCount x 4 vertices of x, y, z, u, v; null: unit quad
  int quadCount = 0;                // with geometry only
};

// Each channel clamped to 0..1, times 255, truncated.
void ColorToBytes(const float colour[4], uint8_t out[4]);

// The slot code of an override's slot text "slot_%d_%d"; fields the text lacks keep 1 and
// 0, so a text that does not parse means the diffuse map (256).
int32_t OverrideSlotCode(const char* slot);

// The technique of a part and whether it goes to the translucent list. Alpha below 1
// makes a part that is not alpha-blended class 3: blended, with depth writes.
struct TechniqueChoice {
  const char* technique;
  bool translucent;
};
// Inline: the render core asks once per submitted part.
// Blend classes 0 opaque, 1 alpha-tested, 2 alpha-blended (ModelMaterial's).
inline TechniqueChoice ChooseTechnique(int blendClass, float alpha, bool selfLit) {
  if (alpha < 1.0f && blendClass != 2) blendClass = 3;
  switch (blendClass) {
    case 0:
      return {selfLit ? "add" : "main", false};
    case 1:
      return {selfLit ? "alpha1add" : "alpha1", false};
    case 2:
      return {selfLit ? "alpha8add" : "alpha8", true};
    default:
      return {selfLit ? "alpha8addZW" : "alpha8ZW", true};
  }
}

// A particle's vertex colour by blend mode (1 to 7; other modes keep the colour).
void ParticleVertexColour(int mode, const float colour[4], float out[4]);
