// The material library beside a scene (scene file name + "mat"): per material name, text,
// vector and texture parameters that override the scene's own textures, colours and flags.
// Also the material record the model core keeps, and its blend class.
//
// Library layout, integers 32-bit little-endian:
//   word (not interpreted) | N | N names | N blocks
//   text:  length L | L characters and a NUL (L + 1 bytes)
//   block: version v | description (text, only when v >= 2) | n | n (key, value) texts |
//          m | m entries: key text, type word, payload
//   payload: type 1 = 4 floats; type 2 = file name text, then, when v >= 3, a word and a
//            byte; other types carry none
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/render/scene/scene_records.h"

namespace Oz3 {
class IFile;
}

struct TextureParam {
  std::string file;
  uint32_t value = 0;  // version 3 only; not used
  uint8_t byte = 0;    // version 3 only; not used
  bool operator==(const TextureParam&) const = default;
};

struct MaterialDef {
  std::map<std::string, std::string> texts;
  std::map<std::string, Float4> vectors;
  std::map<std::string, TextureParam> textures;
  bool operator==(const MaterialDef&) const = default;
};

// Texture slots of a material: channel x 16 + sub-slot.
enum MaterialSlot : int {
  kSlotDiffuse = 16,
  kSlotLightmap = 32,
  kSlotEnvMask = 51,
  kSlotSpecular = 64,
  kSlotSelfIllum = 80,
  kSlotOpacity = 96,     // alpha-blended
  kSlotDudv = 100,       // distortion map
  kSlotAlphaTest = 107,  // alpha-tested
  kSlotNormal = 129,
  kSlotEnv = 144,
};

class MaterialLibrary {
 public:
  std::map<std::string, MaterialDef> materials;

  // Reads the whole library. False, with the library left empty, when the file is damaged:
  // every length is bounded by the bytes that remain.
  bool Read(Oz3::IFile& file);
  bool ReadBytes(const std::vector<uint8_t>& bytes);

  // Rewrites the scene's materials, texture maps and embedded files from the library.
  void Apply(SceneModel& scene) const;
};

struct ModelMaterial {
  enum BlendClass : int32_t { kOpaque = 0, kAlphaTested = 1, kAlphaBlended = 2 };
  static constexpr int kSlots = 256;

  std::string name;
  std::array<int32_t, kSlots> slots{};  // texture-map positions, 0 = none
  float diffuse[3] = {};
  float opacity = 0;
  float ambient[3] = {};
  float specular[3] = {};
  float specularPower = 0;  // maxmat word 23 x 100
  float specularLevel = 0;
  int32_t blendClass = kOpaque;
  uint8_t unlit = 0;      // the name contains "NO_LIGHT"
  uint8_t twoSided = 0;   // maxmat word 0 is exactly 1

  // From a scene material; a texture-map position outside 0 to textureMapCount - 1 becomes
  // 0. A material without a maxmat entry takes one of 28 zeros.
  static ModelMaterial FromScene(const SceneMaterial& material, size_t textureMapCount);
  // Sets the blend class from the slots and the opacity.
  void Classify();
};
