/*
 * Parses a binary library of named material definitions, writes them over the materials of a
 * loaded scene, and condenses a scene material into the record that carries its blend class. Read
 * passes the file's bytes to ReadBytes, which takes the names first and then one block per name; a
 * failure at any point leaves the library empty. Apply rebuilds the scene's texture map and file
 * lists along with the slots that index them. FromScene reads the same numbered words and slots
 * that Apply writes, so Apply has to run first for a library to have effect.
 */
#include "engine/render/scene/material_library.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/byte_reader.h"
#include "engine/core/file.h"

namespace {

// The largest library read: far above any real one, and a bound on a damaged size.
constexpr uint64_t kMaxLibraryBytes = 64ull << 20;

// Length L, then L + 1 bytes, taken up to their NUL. The length is checked in 64 bits
// against what remains, so a huge L fails instead of wrapping.
bool ReadText(Oz3::ByteReader& in, std::string& out) {
  uint64_t length = uint64_t{in.U32()} + 1;
  if (in.Failed() || length > in.Remaining()) {
    in.Fail();
    return false;
  }
  auto bytes = in.View(static_cast<size_t>(length));
  auto* text = reinterpret_cast<const char*>(bytes.data());
  // Without a NUL the search ends at the last byte, and the whole run is kept.
  out.assign(text, std::find(text, text + bytes.size(), '\0') - text);
  return true;
}

// A count whose entries need at least minBytes each must fit in what remains.
bool ReadCount(Oz3::ByteReader& in, uint32_t minBytes, uint32_t& count) {
  count = in.U32();
  // Bounds the allocation and loops that follow: with 100 bytes left and 10 per entry, a count
  // above 10 fails at once.
  if (in.Failed() || count > in.Remaining() / minBytes) {
    in.Fail();
    return false;
  }
  return true;
}

bool ReadBlock(Oz3::ByteReader& in, MaterialDef& def) {
  uint32_t version = in.U32();
  std::string description;
  // The description is read to step past it and is not kept.
  if (version >= 2 && !ReadText(in, description)) return false;
  uint32_t n = 0, m = 0;
  // Two texts of at least 5 bytes each, a 4-byte length and one character. The 9 further down is
  // one such text plus a 4-byte type.
  if (!ReadCount(in, 10, n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    std::string key, value;
    if (!ReadText(in, key) || !ReadText(in, value)) return false;
    def.texts[key] = value;
  }
  if (!ReadCount(in, 9, m)) return false;
  for (uint32_t i = 0; i < m; ++i) {
    std::string key;
    if (!ReadText(in, key)) return false;
    uint32_t type = in.U32();
    // A type other than 1 or 2 is taken to have no data after it, so reading goes on with the next
    // key.
    if (type == 1) {
      Float4 v;
      for (float& f : v) f = in.F32();
      if (in.Failed()) return false;
      def.vectors[key] = v;
    } else if (type == 2) {
      TextureParam t;
      if (!ReadText(in, t.file)) return false;
      if (version >= 3) {
        t.value = in.U32();
        t.byte = in.U8();
      }
      if (in.Failed()) return false;
      def.textures[key] = t;
    }
  }
  return !in.Failed();
}

}  // namespace

bool MaterialLibrary::ReadBytes(const std::vector<uint8_t>& bytes) {
  materials.clear();
  Oz3::ByteReader in(bytes.data(), bytes.size());
  in.U32();
  uint32_t count = 0;
  bool ok = ReadCount(in, 5, count);
  std::vector<std::string> names(ok ? count : 0);
  for (uint32_t i = 0; ok && i < count; ++i) ok = ReadText(in, names[i]);
  // Blocks follow in the order of the names. A repeated name reads into the same definition, so
  // the later block replaces matching keys and keeps the others.
  for (uint32_t i = 0; ok && i < count; ++i) ok = ReadBlock(in, materials[names[i]]);
  if (!ok) materials.clear();
  return ok;
}

bool MaterialLibrary::Read(Oz3::IFile& file) {
  materials.clear();
  uint64_t size = file.GetSize();
  // Checked before the buffer is allocated, so a damaged size costs no memory.
  if (size > kMaxLibraryBytes || !file.Seek(0)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file.Read(bytes.data(), size) != size) return false;
  return ReadBytes(bytes);
}

namespace {

// A texture map that animates nothing: offset 0 and scale 1 for one frame.
SceneTextureMap StillTextureMap() {
  SceneTextureMap map;
  map.uoff = {0.0f};
  map.voff = {0.0f};
  map.uscl = {1.0f};
  map.vscl = {1.0f};
  return map;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

void MaterialLibrary::Apply(SceneModel& scene) const {
  // Position 0 of both new lists stays "none".
  std::vector<SceneTextureMap> maps(1);
  std::vector<SceneFileEntry> files(1);
  static const MaterialDef kEmpty;
  static constexpr struct {
    const char* key;
    int slot;
  } kTextureKeys[] = {{"TexDiffuse", kSlotDiffuse},
                      {"TexSelf", kSlotSelfIllum},
                      {"TexEnv", kSlotEnv},
                      {"TexDUDV", kSlotDudv}};

  for (SceneMaterial& material : scene.materials) {
    std::array<int32_t, SceneMaterial::kSlots> slots{};
    if (material.maxmat.empty()) {
      // Its old slots would point into the texture maps being replaced.
      material.texture_map = slots;
      continue;
    }
    auto found = materials.find(material.name);
    // A material the library does not know gets the empty definition: one-sided and without
    // textures, but with its colours unchanged.
    const MaterialDef& def = found != materials.end() ? found->second : kEmpty;
    MaxMat& words = material.maxmat[0];
    words[0] = def.texts.count("twosided") ? 1.0f : 0.0f;
    if (auto c = def.vectors.find("MatColor"); c != def.vectors.end()) {
      // One colour fills the ambient, diffuse and specular words that FromScene reads, and its
      // fourth value is the opacity.
      for (int i = 0; i < 3; ++i) words[8 + i] = words[11 + i] = words[14 + i] = c->second[i];
      words[26] = c->second[3];
    }
    if (auto p = def.vectors.find("MatParams"); p != def.vectors.end()) {
      // FromScene multiplies this word by 100, so 0.2 here becomes a specular power of 20.
      words[23] = p->second[3];
      words[24] = p->second[1];
    }
    for (const auto& key : kTextureKeys) {
      auto t = def.textures.find(key.key);
      if (t == def.textures.end()) continue;
      // Taken before the push, so the first map gets 1. Maps and files grow in step, which gives
      // map.file the same number.
      slots[key.slot] = static_cast<int32_t>(maps.size());
      int32_t old = material.texture_map[key.slot];
      bool hasOld = old > 0 && static_cast<size_t>(old) < scene.textureMaps.size();
      // A copy of the old map keeps its animation while its file is replaced; the old list must
      // therefore stay intact until the loop ends.
      SceneTextureMap map = hasOld ? scene.textureMaps[old] : StillTextureMap();
      map.file = static_cast<int32_t>(files.size());
      maps.push_back(std::move(map));
      SceneFileEntry file;
      file.file_name = t->second.file;
      std::replace(file.file_name.begin(), file.file_name.end(), '\\', '/');
      files.push_back(std::move(file));
    }
    // Alpha testing takes precedence, and the blend text is then ignored.
    if (def.texts.count("alphatest")) {
      slots[kSlotAlphaTest] = slots[kSlotDiffuse];
    } else if (auto b = def.texts.find("blend"); b != def.texts.end()) {
      const std::string& mode = b->second;
      // The longer modes must be tested first, since "ADD SRC_ALPHA ONE" is also the start of "ADD
      // SRC_ALPHA ONE_MINUS_SRC_ALPHA".
      if (StartsWith(mode, "ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA") ||
          StartsWith(mode, "ADD ONE ONE_MINUS_SRC_ALPHA")) {
        slots[kSlotOpacity] = slots[kSlotDiffuse];
      } else if (StartsWith(mode, "ADD SRC_ALPHA ONE") || StartsWith(mode, "ADD ONE ONE")) {
        // The diffuse texture is drawn additively, as self-illumination.
        words[26] = 0;
        // Copied before the diffuse slot is cleared, replacing any TexSelf map. With no diffuse
        // map and opacity 0, Classify makes the material alpha blended.
        slots[kSlotSelfIllum] = slots[kSlotDiffuse];
        slots[kSlotDiffuse] = 0;
      }
    }
    material.texture_map = slots;
  }
  scene.textureMaps = std::move(maps);
  scene.files = std::move(files);
}

ModelMaterial ModelMaterial::FromScene(const SceneMaterial& material, size_t textureMapCount) {
  ModelMaterial m;
  m.name = material.name;
  for (int i = 0; i < kSlots; ++i) {
    int32_t slot = material.texture_map[i];
    // A slot outside the scene's list becomes 0, none, so later lookups stay in range.
    m.slots[i] = slot > 0 && static_cast<size_t>(slot) < textureMapCount ? slot : 0;
  }
  MaxMat words = material.maxmat.empty() ? MaxMat{} : material.maxmat[0];
  for (int i = 0; i < 3; ++i) {
    m.ambient[i] = words[8 + i];
    m.diffuse[i] = words[11 + i];
    m.specular[i] = words[14 + i];
  }
  m.opacity = words[26];
  m.specularPower = words[23] * 100.0f;
  m.specularLevel = words[24];
  m.unlit = m.name.find("NO_LIGHT") != std::string::npos ? 1 : 0;
  m.twoSided = words[0] == 1.0f ? 1 : 0;
  // Comes last because it reads the slots and the opacity set above.
  m.Classify();
  return m;
}

void ModelMaterial::Classify() {
  blendClass = kOpaque;
  if (slots[kSlotDiffuse] < 1) {
    if (opacity < 1.0f) blendClass = kAlphaBlended;
  } else {
    // With a diffuse map the opacity value plays no part. The alpha test is checked second and so
    // wins when both slots are set.
    if (slots[kSlotOpacity] > 0) blendClass = kAlphaBlended;
    if (slots[kSlotAlphaTest] > 0) blendClass = kAlphaTested;
  }
}
