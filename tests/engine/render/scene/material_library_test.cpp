/*
 * Checks the material library from its bytes to its effect on a scene, and the values a
 * ModelMaterial takes from a scene material. The read tests write LibraryMaterial descriptions out
 * as bytes and read them back; the apply tests run such a library over the scene of TexturedScene
 * and look at the slots, maxmat words, maps and files it leaves. What Apply writes there is what
 * ModelMaterial::FromScene reads, so the blend cases go through both. The last test takes the
 * whole path through scene files on disk.
 */
#include "engine/render/scene/material_library.h"

#include <gtest/gtest.h>

#include "engine/core/memory_file.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/scene_author.h"
#include "tools/scene_writer.h"

namespace {

using tools::LibraryMaterial;
using tools::LibraryParam;

// One material with texts, vectors, a texture and an entry of a type without payload. MatParams
// comes after that entry, so it reads back right only if the reader skipped just the key and type
// word before it.
LibraryMaterial Versioned(uint32_t version) {
  LibraryMaterial m;
  m.name = "brick";
  m.version = version;
  m.description = "a description";
  m.texts = {{"twosided", ""}, {"blend", "ADD ONE ONE"}};
  m.AddVector("MatColor", {0.1f, 0.2f, 0.3f, 0.4f});
  LibraryParam texture;
  texture.key = "TexDiffuse";
  texture.type = LibraryParam::kTexture;
  texture.file = "maps\\brick.dds";
  texture.value = 77;
  texture.byte = 5;
  m.params.push_back(texture);
  LibraryParam other;  // type 3: no payload; the next entry follows its type word
  other.key = "unknown";
  other.type = 3;
  m.params.push_back(other);
  m.AddVector("MatParams", {0, 0.5f, 0, 0.25f});
  return m;
}

TEST(MaterialLibrary, ReadsVersionsOneToThree) {
  for (uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    Oz3::MemoryFile file(tools::WriteMaterialLibrary({Versioned(version)}));
    MaterialLibrary library;
    ASSERT_TRUE(library.Read(file));
    ASSERT_EQ(library.materials.count("brick"), 1u);
    const MaterialDef& def = library.materials["brick"];
    EXPECT_EQ(def.texts.at("blend"), "ADD ONE ONE");
    EXPECT_EQ(def.texts.count("twosided"), 1u);
    EXPECT_EQ(def.vectors.at("MatColor"), (Float4{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(def.vectors.at("MatParams"), (Float4{0, 0.5f, 0, 0.25f}));
    EXPECT_EQ(def.vectors.count("unknown") + def.textures.count("unknown"), 0u);
    const TextureParam& t = def.textures.at("TexDiffuse");
    EXPECT_EQ(t.file, "maps\\brick.dds");
    EXPECT_EQ(t.value, version >= 3 ? 77u : 0u);
    EXPECT_EQ(t.byte, version >= 3 ? 5 : 0);
  }
}

// Texts merge by key: the later blend replaces the first, while twosided, which only the first
// material has, stays.
TEST(MaterialLibrary, ARepeatedNameAddsToTheSameDefinition) {
  LibraryMaterial a, b;
  a.name = b.name = "m";
  a.texts = {{"blend", "ADD ONE ONE"}, {"twosided", ""}};
  b.texts = {{"blend", "ADD SRC_ALPHA ONE"}};
  MaterialLibrary library;
  ASSERT_TRUE(library.ReadBytes(tools::WriteMaterialLibrary({a, b})));
  ASSERT_EQ(library.materials.size(), 1u);
  EXPECT_EQ(library.materials["m"].texts.at("blend"), "ADD SRC_ALPHA ONE");
  EXPECT_EQ(library.materials["m"].texts.count("twosided"), 1u);
}

// One library object serves for all the reads, so each failed read has to leave it empty. Both
// materials are named brick, and a cut inside the second must leave nothing of the first either.
TEST(MaterialLibrary, ADamagedLibraryFailsAtEveryCutAndOnHugeLengths) {
  std::vector<uint8_t> bytes = tools::WriteMaterialLibrary({Versioned(3), Versioned(2)});
  MaterialLibrary library;
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(library.ReadBytes(cut)) << "cut at " << n;
    EXPECT_TRUE(library.materials.empty());
  }
  // A name length of 0xFFFFFFFF: L + 1 must not wrap to 0.
  std::vector<uint8_t> wrap = {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  EXPECT_FALSE(library.ReadBytes(wrap));
  // The second word, low byte first, is 0x7FFFFFFF where the array above has 1, and no bytes
  // follow to back it.
  std::vector<uint8_t> manyNames = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(library.ReadBytes(manyNames));
  EXPECT_TRUE(library.ReadBytes(bytes));
}

// A scene material with a diffuse texture map (position 1, file 1) and a self-illumination
// one (position 2, file 2), as the library finds it.
SceneModel TexturedScene() {
  // Entry 0 of the files, texture maps and materials stays at its defaults: a slot holding 0 means
  // no texture, so the real entries start at 1.
  SceneModel scene;
  scene.files.resize(3);
  scene.files[1].file_name = "old_diffuse.png";
  scene.files[2].file_name = "old_self.png";
  scene.textureMaps.resize(3);
  scene.textureMaps[1].name = "animated";
  scene.textureMaps[1].uoff = {0, 0.5f, 1};
  scene.textureMaps[1].file = 1;
  scene.textureMaps[2].file = 2;
  SceneMaterial material;
  material.name = "brick";
  material.texture_map[kSlotDiffuse] = 1;
  material.texture_map[kSlotSelfIllum] = 2;
  MaxMat words{};
  // Word 0 is the two-sided flag and word 26 the opacity; both start at 1 so that the tests can
  // see Apply change or keep them.
  words[0] = 1;
  words[26] = 1;
  material.maxmat = {words};
  scene.materials = {SceneMaterial{}, material};
  return scene;
}

MaterialLibrary Library(const std::vector<LibraryMaterial>& materials) {
  MaterialLibrary library;
  EXPECT_TRUE(library.ReadBytes(tools::WriteMaterialLibrary(materials)));
  return library;
}

TEST(MaterialLibrary, ApplyRebuildsTexturesColoursAndFlagsByName) {
  LibraryMaterial brick;
  brick.name = "brick";
  brick.AddVector("MatColor", {0.1f, 0.2f, 0.3f, 0.4f});
  brick.AddVector("MatParams", {0, 0.5f, 0, 0.25f});
  brick.AddTexture("TexDiffuse", "maps\\new\\brick.png");  // the old map at slot 16 is copied
  brick.AddTexture("TexEnv", "env.png");                   // no old map: offset 0, scale 1
  SceneModel scene = TexturedScene();
  Library({brick}).Apply(scene);

  const SceneMaterial& m = scene.materials[1];
  EXPECT_EQ(m.maxmat[0][0], 0.0f);  // no "twosided"
  const float colour[3] = {0.1f, 0.2f, 0.3f};
  // The red, green and blue of MatColor go to three word groups, from 8, 11 and 14, which
  // FromScene reads as ambient, diffuse and specular.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.maxmat[0][8 + i], colour[i]) << i;
    EXPECT_EQ(m.maxmat[0][11 + i], m.maxmat[0][8 + i]);
    EXPECT_EQ(m.maxmat[0][14 + i], m.maxmat[0][8 + i]);
  }
  EXPECT_EQ(m.maxmat[0][26], 0.4f);
  // The fourth component of MatParams goes to word 23 and the second to word 24, read by FromScene
  // as specular power and level.
  EXPECT_EQ(m.maxmat[0][23], 0.25f);
  EXPECT_EQ(m.maxmat[0][24], 0.5f);
  // The texture maps are renumbered from 1: the diffuse map keeps 1, and the new environment map
  // takes 2, which the self-illumination map had.
  EXPECT_EQ(m.texture_map[kSlotDiffuse], 1);
  EXPECT_EQ(m.texture_map[kSlotEnv], 2);
  EXPECT_EQ(m.texture_map[kSlotSelfIllum], 0);  // the library names no TexSelf
  ASSERT_EQ(scene.textureMaps.size(), 3u);
  EXPECT_EQ(scene.textureMaps[1].name, "animated");
  EXPECT_EQ(scene.textureMaps[1].uoff, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(scene.textureMaps[2].uscl, std::vector<float>{1.0f});
  EXPECT_EQ(scene.textureMaps[2].voff, std::vector<float>{0.0f});
  ASSERT_EQ(scene.files.size(), 3u);
  EXPECT_TRUE(scene.files[0] == SceneFileEntry{});
  // Found through the map's file index, since the files are rebuilt too; the backslashes of the
  // library's path come out as slashes.
  EXPECT_EQ(scene.files[scene.textureMaps[1].file].file_name, "maps/new/brick.png");
  EXPECT_EQ(scene.files[scene.textureMaps[2].file].file_name, "env.png");
  EXPECT_TRUE(scene.files[1].data.empty());
}

TEST(MaterialLibrary, BlendModesAndAlphaTestSetSlotsAndOpacity) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> texts;
    int diffuse, self, opacitySlot, alphaTest;
    float opacity;
    int blendClass;
  };
  // MatColor's alpha is 1 throughout, so an opacity of 0 comes from the blend. A blend ending in
  // ONE moves the texture from diffuse to self-illumination; one ending in ONE_MINUS_SRC_ALPHA
  // keeps it in diffuse and repeats it in the opacity slot. ADD ONE ONE thus gives diffuse 0 and
  // opacity 0, which classifies as alpha-blended because there is no diffuse texture and the
  // opacity is below 1. An alphatest text wins over the blend.
  const Case cases[] = {
      {{{"blend", "ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA"}}, 1, 0, 1, 0, 1.0f, ModelMaterial::kAlphaBlended},
      {{{"blend", "ADD ONE ONE_MINUS_SRC_ALPHA"}}, 1, 0, 1, 0, 1.0f, ModelMaterial::kAlphaBlended},
      {{{"blend", "ADD ONE ONE"}}, 0, 1, 0, 0, 0.0f, ModelMaterial::kAlphaBlended},
      {{{"blend", "ADD SRC_ALPHA ONE"}}, 0, 1, 0, 0, 0.0f, ModelMaterial::kAlphaBlended},
      {{{"blend", "MUL"}}, 1, 0, 0, 0, 1.0f, ModelMaterial::kOpaque},
      {{{"alphatest", ""}, {"blend", "ADD ONE ONE"}}, 1, 0, 0, 1, 1.0f, ModelMaterial::kAlphaTested},
      {{}, 1, 0, 0, 0, 1.0f, ModelMaterial::kOpaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.empty() ? "none" : c.texts.back().second);
    LibraryMaterial brick;
    brick.name = "brick";
    brick.AddVector("MatColor", {1, 1, 1, 1});
    brick.AddTexture("TexDiffuse", "d.png");
    brick.texts = c.texts;
    SceneModel scene = TexturedScene();
    Library({brick}).Apply(scene);
    const SceneMaterial& m = scene.materials[1];
    EXPECT_EQ(m.texture_map[kSlotDiffuse], c.diffuse);
    EXPECT_EQ(m.texture_map[kSlotSelfIllum], c.self);
    EXPECT_EQ(m.texture_map[kSlotOpacity], c.opacitySlot);
    EXPECT_EQ(m.texture_map[kSlotAlphaTest], c.alphaTest);
    EXPECT_EQ(m.maxmat[0][26], c.opacity);
    EXPECT_EQ(ModelMaterial::FromScene(m, scene.textureMaps.size()).blendClass, c.blendClass);
  }
}

// The library names neither brick nor bare, and bare has no maxmat entry for flags to go into.
TEST(MaterialLibrary, MaterialsMissingFromTheLibraryOrWithoutMaxmatLoseTheirTextures) {
  SceneModel scene = TexturedScene();
  SceneMaterial bare = scene.materials[1];
  bare.name = "bare";
  bare.maxmat.clear();
  scene.materials.push_back(bare);
  LibraryMaterial other;
  other.name = "other";
  Library({other}).Apply(scene);
  const SceneMaterial& brick = scene.materials[1];
  EXPECT_EQ(brick.maxmat[0][0], 0.0f);  // two-sided only with "twosided"
  EXPECT_EQ(brick.maxmat[0][26], 1.0f);  // colours as the scene gave them
  for (int32_t slot : brick.texture_map) EXPECT_EQ(slot, 0);
  for (int32_t slot : scene.materials[2].texture_map) EXPECT_EQ(slot, 0);
  EXPECT_EQ(scene.textureMaps.size(), 1u);
}

TEST(ModelMaterial, ClassifiesByDiffuseTextureOpacityAndOpacitySlots) {
  struct Case {
    int diffuse, opacitySlot, alphaTest;
    float opacity;
    int expected;
  };
  // Without a diffuse texture the opacity alone decides, and the slots are ignored, as in the last
  // case. With one, the opacity value is ignored, as in the third case (0.5, yet opaque): the
  // opacity slot makes it alpha-blended, and the alpha-test slot beside it alpha-tested.
  const Case cases[] = {
      {0, 0, 0, 0.5f, ModelMaterial::kAlphaBlended}, {0, 0, 0, 1.0f, ModelMaterial::kOpaque},
      {1, 0, 0, 0.5f, ModelMaterial::kOpaque},       {1, 1, 0, 1.0f, ModelMaterial::kAlphaBlended},
      {1, 1, 1, 1.0f, ModelMaterial::kAlphaTested},  {0, 1, 1, 1.0f, ModelMaterial::kOpaque},
  };
  for (const Case& c : cases) {
    ModelMaterial m;
    m.slots[kSlotDiffuse] = c.diffuse;
    m.slots[kSlotOpacity] = c.opacitySlot;
    m.slots[kSlotAlphaTest] = c.alphaTest;
    m.opacity = c.opacity;
    m.Classify();
    EXPECT_EQ(m.blendClass, c.expected) << c.diffuse << c.opacitySlot << c.alphaTest << " " << c.opacity;
  }
}

TEST(ModelMaterial, TakesItsValuesFromMaxmatAndItsName) {
  SceneMaterial s;
  s.name = "glow NO_LIGHT";
  s.texture_map[kSlotDiffuse] = 5;   // beyond the texture maps: none
  s.texture_map[kSlotSelfIllum] = 1;
  MaxMat words{};
  words[0] = 1;
  for (int i = 0; i < 3; ++i) {
    words[8 + i] = 0.1f;
    words[11 + i] = 0.2f;
    words[14 + i] = 0.3f;
  }
  words[23] = 0.5f;
  words[24] = 0.7f;
  words[26] = 0.9f;
  s.maxmat = {words};
  // Of two texture maps, index 1 exists and 5 does not, so the diffuse slot becomes 0 while
  // self-illumination keeps its 1.
  ModelMaterial m = ModelMaterial::FromScene(s, 2);
  EXPECT_EQ(m.slots[kSlotDiffuse], 0);
  EXPECT_EQ(m.slots[kSlotSelfIllum], 1);
  EXPECT_EQ(m.ambient[2], 0.1f);
  EXPECT_EQ(m.diffuse[0], 0.2f);
  EXPECT_EQ(m.specular[1], 0.3f);
  // Word 23 is scaled on the way: 0.5 comes out as a power of 50.
  EXPECT_EQ(m.specularPower, 50.0f);
  EXPECT_EQ(m.specularLevel, 0.7f);
  EXPECT_EQ(m.opacity, 0.9f);
  EXPECT_EQ(m.unlit, 1);
  EXPECT_EQ(m.twoSided, 1);
  EXPECT_EQ(m.blendClass, ModelMaterial::kAlphaBlended);  // no diffuse texture, opacity < 1

  SceneMaterial empty;
  ModelMaterial zero = ModelMaterial::FromScene(empty, 1);
  EXPECT_EQ(zero.opacity, 0.0f);
  EXPECT_EQ(zero.twoSided, 0);
}

// Through the loader: a library beside the scene overrides it; a damaged one is ignored.
TEST(MaterialLibrary, TheLoaderAppliesTheLibraryBesideTheSceneUnlessItIsDamaged) {
  tools::SceneAuthor author;
  int brick = author.AddMaterial("brick", {1, 0, 0}, "brick.png");
  author.AddMesh("box", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, brick));
  tools::SceneFiles files = author.Finish();
  // Added to the library after the scene was finished, so the scene's own material stays opaque
  // and a blended result can only come from the library.
  files.library[0].texts.emplace_back("blend", "ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA");

  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(files, model, dir, "good.3dn"));
  EXPECT_EQ(model.materials[brick].blendClass, ModelMaterial::kAlphaBlended);
  ASSERT_NE(model.TextureFileName(brick, kSlotOpacity), nullptr);
  EXPECT_EQ(*model.TextureFileName(brick, kSlotOpacity), "brick.png");

  ASSERT_TRUE(tools::WriteScene(dir.file("bad.3dn"), files));
  std::vector<unsigned char> library = oztest::ReadBytes(dir.file("bad.3dnmat"));
  library.resize(library.size() - 3);
  oztest::WriteBytes(dir.file("bad.3dnmat"), library);
  CRender::Object damaged;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(damaged.Load(dir.file("bad.3dn"), nullptr));
  testing::internal::GetCapturedStdout();
  // The scene's own material shows through, and its texture is kept: a library that fails to read
  // must not clear slots the way an applied one does.
  EXPECT_EQ(damaged.materials[brick].blendClass, ModelMaterial::kOpaque);
  ASSERT_NE(damaged.TextureFileName(brick, kSlotDiffuse), nullptr);
  EXPECT_EQ(*damaged.TextureFileName(brick, kSlotDiffuse), "brick.png");
}

}  // namespace
