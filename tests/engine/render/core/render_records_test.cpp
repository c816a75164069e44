// The queue records' rules and the submissions that build them: colour bytes, override
// slot codes, technique and list by blend class, billboards, overrides, lights, fog,
// particles; and the frame arena the records point into.
#include "engine/render/core/render_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/engine/render/core/core_support.h"

namespace {

using oztest::CoreTest;
using oztest::TestModel;

TEST(RenderRecords, ColourBytesTruncateAndClamp) {
  const struct {
    float in;
    uint8_t out;
  } kCases[] = {
      {1.0f, 255},
      {0.999f, 254},
      {0.0f, 0},
      {0.5f, 127},
      // Out of range clamps instead of keeping the low 8 bits (1.5 would be 126).
      {1.5f, 255},
      {-0.5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 255},
  };
  for (const auto& c : kCases) {
    const float colour[4] = {c.in, c.in, c.in, c.in};
    // The bytes start as 9, a value that no row expects, so a channel the call leaves unwritten
    // fails the comparison.
    uint8_t bytes[4] = {9, 9, 9, 9};
    ColorToBytes(colour, bytes);
    for (uint8_t b : bytes) EXPECT_EQ(b, c.out) << c.in;
  }
}

// The code is the first number times 256 plus the second, so "slot_3_3" is 3 * 256 + 3 = 771. A
// missing second number counts as 0 ("slot_9" is 2304), and blanks and signs before a number are
// accepted: "slot_+2_-1" is 512 - 1 = 511. A number too large to hold is treated like text that
// does not parse and yields 256.
TEST(RenderRecords, OverrideSlotTextsGiveChannelTimes256PlusSubSlot) {
  const struct {
    const char* text;
    int32_t code;
  } kCases[] = {
      {"slot_1_0", 256},
      {"slot_2_0", 512},
      {"slot_3_3", 771},
      {"slot_8_1", 2049},
      {"slot_9", 2304},
      {"slot_5_", 1280},
      {"slot_ 4_ 0", 1024},
      {"slot_+2_-1", 511},
      // What does not parse keeps the diffuse slot.
      {"diffuse", 256},
      {"", 256},
      {nullptr, 256},
      {"slot_x_3", 256},
      {"slot_99999999999999_1", 256},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(OverrideSlotCode(c.text), c.code) << (c.text ? c.text : "null");
}

// The blend class picks the base name and self lighting adds "add", except that a self-lit opaque
// part is plain "add". Any alpha below 1, even 0.99, moves opaque and alpha-tested parts to the
// translucent list under the "ZW" names. Blended parts are translucent at full alpha already, so
// fading does not change their technique.
TEST(RenderRecords, TechniqueAndListFollowTheBlendClassAndAlpha) {
  const struct {
    int blendClass;
    float alpha;
    bool selfLit;
    const char* technique;
    bool translucent;
  } kCases[] = {
      {ModelMaterial::kOpaque, 1.0f, false, "main", false},
      {ModelMaterial::kOpaque, 1.0f, true, "add", false},
      {ModelMaterial::kAlphaTested, 1.0f, false, "alpha1", false},
      {ModelMaterial::kAlphaTested, 1.0f, true, "alpha1add", false},
      {ModelMaterial::kAlphaBlended, 1.0f, false, "alpha8", true},
      {ModelMaterial::kAlphaBlended, 1.0f, true, "alpha8add", true},
      // A faded part that was not blended keeps its depth writes.
      {ModelMaterial::kOpaque, 0.5f, false, "alpha8ZW", true},
      {ModelMaterial::kOpaque, 0.5f, true, "alpha8addZW", true},
      {ModelMaterial::kAlphaTested, 0.99f, false, "alpha8ZW", true},
      {ModelMaterial::kAlphaBlended, 0.5f, false, "alpha8", true},
      {ModelMaterial::kAlphaBlended, 0.5f, true, "alpha8add", true},
  };
  for (const auto& c : kCases) {
    const TechniqueChoice choice = ChooseTechnique(c.blendClass, c.alpha, c.selfLit);
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char* would compare addresses.
    EXPECT_STREQ(choice.technique, c.technique) << c.blendClass << " " << c.alpha;
    EXPECT_EQ(choice.translucent, c.translucent) << c.blendClass << " " << c.alpha;
  }
}

// The colour's alpha is 0.5, so a channel multiplied by alpha once is halved: 0.8 becomes 0.4 in
// modes 2, 3, 5 and 7. Modes 2 and 7 then set alpha to 1, while 3 and 5 keep it. Mode 4 brings the
// colour down to a quarter, 0.8 to 0.2, and mode 6 replaces it with white; both keep the alpha.
TEST(RenderRecords, ParticleColoursByBlendMode) {
  const float colour[4] = {0.8f, 0.4f, 0.2f, 0.5f};
  const struct {
    int mode;
    float out[4];
  } kCases[] = {
      {1, {0.8f, 0.4f, 0.2f, 0.5f}},  {2, {0.4f, 0.2f, 0.1f, 1.0f}}, {3, {0.4f, 0.2f, 0.1f, 0.5f}},
      {4, {0.2f, 0.1f, 0.05f, 0.5f}}, {5, {0.4f, 0.2f, 0.1f, 0.5f}}, {6, {1.0f, 1.0f, 1.0f, 0.5f}},
      {7, {0.4f, 0.2f, 0.1f, 1.0f}},  // drawn additively: as mode 2
  };
  for (const auto& c : kCases) {
    float out[4];
    ParticleVertexColour(c.mode, colour, out);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.out[i]) << c.mode << " " << i;
  }
}

// ---- The frame arena ------------------------------------------------------------------

TEST(FrameArena, ServesAlignedRequestsInOrderAndFreesEverythingAtReset) {
  CRender::FrameArena arena;
  char* a = static_cast<char*>(arena.Alloc(3, 1));
  char* b = static_cast<char*>(arena.Alloc(80, 16));
  char* c = static_cast<char*>(arena.Alloc(8, 4));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 4, 0u);
  // Only a lower bound can be checked here, because b is moved up to the next multiple of 16 after
  // the 3 bytes of a.
  EXPECT_GE(b, a + 3);
  // The 80 bytes of b end on a multiple of 16, which also satisfies the alignment of 4, so c
  // follows without a gap.
  EXPECT_EQ(c, b + 80);
  EXPECT_EQ(arena.BlockCount(), 1);
  // Filling the chunk opens a second one; the first request there starts it.
  char* big = static_cast<char*>(arena.Alloc(60000, 16));
  char* next = static_cast<char*>(arena.Alloc(10000, 16));
  EXPECT_EQ(arena.BlockCount(), 2);
  // Two separately allocated blocks may lie in either order in memory, so the check accepts both
  // and only demands that the new request does not overlap the big one.
  EXPECT_TRUE(next < big || next >= big + 60000);
  arena.Reset();
  // Reset gives up the blocks themselves and does not keep one for reuse. Pointers handed out
  // before it are dead from here on, and the next request opens a new chunk.
  EXPECT_EQ(arena.BlockCount(), 0);
  char* again = static_cast<char*>(arena.Alloc(16, 16));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(arena.BlockCount(), 1);
}

TEST(FrameArena, AnOversizedRequestGetsABlockOfItsOwnAndLeavesTheChunkInUse) {
  CRender::FrameArena arena;
  char* first = static_cast<char*>(arena.Alloc(100, 16));
  char* huge = static_cast<char*>(arena.Alloc(200000, 64));
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(huge) % 64, 0u);
  // Writing the first and the last byte shows that the block spans all 200000 bytes even after its
  // start was aligned to 64.
  huge[0] = 1, huge[199999] = 2;  // the whole request is usable
  char* after = static_cast<char*>(arena.Alloc(16, 16));
  // The first request took 100 bytes, and the next multiple of 16 is 112. Landing there shows that
  // the oversized block did not replace the chunk being filled.
  EXPECT_EQ(after, first + 112);  // still the first chunk
  EXPECT_EQ(arena.BlockCount(), 2);

  // An oversized request into an empty arena: the next small one opens a chunk.
  arena.Reset();
  // A request of exactly kChunkSize already counts as oversized. The count of two below is this
  // block plus the chunk that both small requests share.
  arena.Alloc(CRender::FrameArena::kChunkSize, 16);
  char* small1 = static_cast<char*>(arena.Alloc(16, 16));
  char* small2 = static_cast<char*>(arena.Alloc(16, 16));
  EXPECT_EQ(small2, small1 + 16);
  EXPECT_EQ(arena.BlockCount(), 2);
  // An alignment as large as a chunk is served too.
  void* wide = arena.Alloc(8, CRender::FrameArena::kChunkSize);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % CRender::FrameArena::kChunkSize, 0u);
}

// ---- Submissions ----------------------------------------------------------------------

using RenderSubmit = CoreTest;

TEST_F(RenderSubmit, PartsGoToTheirListsWithTheirTechniques) {
  TestModel model(device);
  int opaque = model.AddMaterial("opaque");
  int blended = model.AddMaterial("blended", ModelMaterial::kAlphaBlended);
  int selfLit = model.AddMaterial("self");
  // Giving the material a texture index in its self-illumination slot is what makes its parts
  // self-lit; no separate flag is set.
  model.Material(selfLit).slots[kSlotSelfIllum] = 1;
  int a = model.AddMesh(opaque), b = model.AddMesh(blended), c = model.AddMesh(selfLit);

  // The last argument is the part's alpha, which is 1 when left out. The same opaque mesh is
  // submitted at 1 and at 0.5 so that it lands once in each list.
  Submit(model, a, 0, 0, -5);
  Submit(model, a, 0, 0, -5, 0.5f);
  Submit(model, b, 0, 0, -5, 0.5f);
  Submit(model, c, 0, 0, -5, 0.5f);
  ASSERT_EQ(core.OpaqueItems().size(), 1u);
  ASSERT_EQ(core.TranslucentItems().size(), 3u);
  EXPECT_STREQ(core.OpaqueItems()[0].technique, "main");
  EXPECT_STREQ(core.TranslucentItems()[0].technique, "alpha8ZW");
  EXPECT_STREQ(core.TranslucentItems()[1].technique, "alpha8");
  EXPECT_STREQ(core.TranslucentItems()[2].technique, "alpha8addZW");
  // The sequence number runs over both lists together and starts at 1: the third translucent item
  // was the fourth submission.
  EXPECT_EQ(core.TranslucentItems()[2].sequence, 4);
}

TEST_F(RenderSubmit, PartsWithoutAMaterialAreNotQueued) {
  TestModel model(device);
  int m = model.AddMaterial("m");
  int mesh = model.AddMesh(m);
  // The valid part is copied before each original is spoiled, leaving three parts: index 0 with
  // material -1, index 1 valid, and index 2 with material 7 in a model that has just one. Only
  // part 1 may be queued, and the item has to keep that index rather than be renumbered to 0.
  model.Mesh(mesh).parts.push_back(model.Mesh(mesh).parts[0]);
  model.Mesh(mesh).parts[0].material = -1;
  model.Mesh(mesh).parts.push_back(model.Mesh(mesh).parts[1]);
  model.Mesh(mesh).parts[2].material = 7;
  Submit(model, mesh, 0, 0, -5);
  ASSERT_EQ(core.OpaqueItems().size(), 1u);
  EXPECT_EQ(core.OpaqueItems()[0].part, 1);
}

TEST_F(RenderSubmit, WorldMatrixBoundsAndSkinnedMeshes) {
  TestModel model(device);
  int m = model.AddMaterial("m");
  int plain = model.AddMesh(m, 2.0f);
  model.Mesh(plain).boundsCentre[0] = 1;
  RenderItem item;
  item.model = &model.object;
  item.mesh = plain;
  Matrix34 scaled = Matrix34::Identity();
  scaled.m[0] = 3;  // x three times longer
  // The model's placement is applied after the node's matrix. The centre's x of 1 is scaled to 3
  // and then moved by 10, giving 13, and the radius of 2 grows with the longest axis to 6.
  core.AddModelNode(item, oztest::Translation(10, 0, 0), scaled, nullptr, 0);
  const RenderItem& out = core.OpaqueItems().at(0);
  EXPECT_FLOAT_EQ(out.world.m[0], 3);
  EXPECT_FLOAT_EQ(out.world.m[3], 10);
  EXPECT_FLOAT_EQ(out.centre[0], 13);
  EXPECT_FLOAT_EQ(out.radius, 6);

  // A skinned mesh is placed by the model alone, bounded through its root bone, and is
  // skinned again in this frame.
  int skinned = model.AddMesh(m, 1.0f);
  model.Mesh(skinned).skinned = 1;
  model.Mesh(skinned).rootBone = 1;
  // Any non-null address serves here. The submission must clear the field, so that a palette
  // remembered from earlier is not taken for the current one.
  model.Mesh(skinned).lastPalette = &model;
  model.object.boneNodes = {0, 1};
  Matrix34 palette[2] = {{}, oztest::Translation(0, 4, 0)};
  item.mesh = skinned;
  item.bonePalette = palette;
  // The node's offset of 99 along z must have no effect on a skinned mesh, which the zero in m[11]
  // confirms. The 4 in the centre's y comes from the root bone's palette matrix.
  core.AddModelNode(item, oztest::Translation(10, 0, 0), oztest::Translation(0, 0, 99), nullptr, 0);
  const RenderItem& s = core.OpaqueItems().at(1);
  EXPECT_FLOAT_EQ(s.world.m[11], 0);
  EXPECT_FLOAT_EQ(s.centre[0], 10);
  EXPECT_FLOAT_EQ(s.centre[1], 4);
  EXPECT_EQ(model.Mesh(skinned).lastPalette, nullptr);
}

TEST_F(RenderSubmit, BillboardsFaceTheEyeAndKeepTheirScale) {
  TestModel model(device);
  int m = model.AddMaterial("m");
  int facing = model.AddMesh(m);
  model.Mesh(facing).billboard = 1;
  int aboutZ = model.AddMesh(m);
  model.Mesh(aboutZ).billboard = 4;
  Matrix34 node = Matrix34::Identity();
  for (int i : {0, 5, 10}) node.m[i] = 2;  // twice as large
  RenderItem item;
  item.model = &model.object;
  item.mesh = facing;
  core.AddModelNode(item, oztest::Translation(0, 0, -10), node, nullptr, 0);
  item.mesh = aboutZ;
  core.AddModelNode(item, oztest::Translation(10, 0, 0), node, nullptr, 0);

  // Facing: Y along the line from the eye, X = Y x up, Z = X x Y, each as long as before.
  const Matrix34& f = core.OpaqueItems()[0].world;
  // The checks fit an eye at the origin. The mesh lies at z = -10, so Y is (0, 0, -1), doubled by
  // the node's scale to -2. With up as (0, 1, 0), X = Y x up is (1, 0, 0).
  EXPECT_NEAR(f.at(2, 1), -2, 1e-6);
  EXPECT_NEAR(f.at(0, 0), 2, 1e-6);
  EXPECT_NEAR(f.at(1, 2), 2, 1e-6);  // Z = X x Y points up
  EXPECT_FLOAT_EQ(f.at(2, 3), -10);
  for (int c = 0; c < 3; ++c) {
    const float len =
        std::sqrt(f.at(0, c) * f.at(0, c) + f.at(1, c) * f.at(1, c) + f.at(2, c) * f.at(2, c));
    EXPECT_NEAR(len, 2, 1e-5) << c;
  }
  // About Z: Z is kept, X = d x Z.
  const Matrix34& z = core.OpaqueItems()[1].world;
  EXPECT_FLOAT_EQ(z.at(2, 2), 2);
  // Here d is (1, 0, 0) and Z is (0, 0, 1), so d x Z is (0, -1, 0), which the scale doubles. Y = Z
  // x X then points along the line from the eye.
  EXPECT_NEAR(z.at(1, 0), -2, 1e-6);
  EXPECT_NEAR(z.at(0, 1), 2, 1e-6);
}

TEST_F(RenderSubmit, OverridesOfTheMaterialReplaceItsSlots) {
  TestModel model(device);
  int m = model.AddMaterial("wall");
  int mesh = model.AddMesh(m);
  CRender::Image first, second, none;
  first.texture = device.MakeTexture(4, 4);
  second.texture = device.MakeTexture(8, 8);
  const CRender::MaterialTextureOverride overrides[] = {
      {"floor", "slot_1_0", &first},  // another material
      {"wall", "slot_1_0", &first},
      {"wall", "slot_2_0", nullptr},  // no image: the material keeps its own
      {"wall", "slot_1_0", &second},  // the later wins
      {"wall", "slot_8_1", &first},
  };
  // A count of 1 hides all entries but the one for "floor". With nothing matching, the item has a
  // null pointer and a zero count, not an empty array.
  Submit(model, mesh, 0, 0, -5, 1, 0, overrides, 1);
  EXPECT_EQ(core.OpaqueItems().back().overrideCount, 0);
  EXPECT_EQ(core.OpaqueItems().back().overrides, nullptr);

  Submit(model, mesh, 0, 0, -5, 1, 0, overrides, 5);
  const RenderItem& item = core.OpaqueItems().back();
  // Of the five entries the one for "floor" and the one without an image drop out. The two for
  // "slot_1_0" merge into one record holding the later image, which leaves the codes 256 and 8 *
  // 256 + 1 = 2049.
  ASSERT_EQ(item.overrideCount, 2);
  EXPECT_EQ(item.overrides[0].code, 256);
  EXPECT_EQ(item.overrides[0].texture, second.texture);
  EXPECT_EQ(item.overrides[1].code, 2049);
  EXPECT_EQ(item.overrides[1].texture, first.texture);
}

TEST_F(RenderSubmit, MoreOverridesThanTheLimitDoNotOverflow) {
  TestModel model(device);
  int m = model.AddMaterial("wall");
  int mesh = model.AddMesh(m);
  CRender::Image image;
  image.texture = device.MakeTexture(4, 4);
  std::vector<std::string> slots;
  for (int i = 0; i < 40; ++i) slots.push_back("slot_20_" + std::to_string(i));
  slots.push_back("slot_1_0");
  std::vector<CRender::MaterialTextureOverride> overrides;
  // The overrides hold bare pointers into the strings, so slots must be complete before this loop:
  // a vector that grows may move its strings and leave the pointers dangling.
  for (const std::string& s : slots) overrides.push_back({"wall", s.c_str(), &image});
  Submit(model, mesh, 0, 0, -5, 1, 0, overrides.data(), static_cast<int>(overrides.size()));
  const RenderItem& item = core.OpaqueItems().back();
  EXPECT_EQ(item.overrideCount, kMaxTextureOverrides);
  // The 40 slots have different codes, so none merge. Entry 15 is still the one submitted as
  // "slot_20_15", 5120 + 15 = 5135, which shows that the early entries stay in place once the
  // limit is reached.
  EXPECT_EQ(item.overrides[15].code, 20 * 256 + 15);
}

TEST_F(RenderSubmit, LightsTakeTheirColoursFromTheFactors) {
  ModelLight light;
  light.ambientFactor = 0.5f;
  light.diffuseFactor = 1.0f;
  light.specularFactor = 0.25f;
  light.globalAmbientFactor = 0.1f;
  light.attenuation[3] = 50;
  light.projection[5] = 7;
  const float colour[3] = {1.0f, 0.5f, 0.0f};
  core.AddLight(nullptr, oztest::Translation(1, 2, 3), colour, light);
  // The same light is added twice to show that a record's index is its place in the frame's list,
  // counted from 0.
  core.AddLight(nullptr, oztest::Translation(1, 2, 3), colour, light);
  ASSERT_EQ(core.Lights().size(), 2u);
  const LightRecord& r = core.Lights()[1];
  EXPECT_EQ(r.index, 1);
  EXPECT_FLOAT_EQ(r.ambient[0], 0.5f);
  EXPECT_FLOAT_EQ(r.diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(r.specular[0], 0.25f);
  EXPECT_FLOAT_EQ(r.globalAmbient[1], 0.05f);
  // The intensity sums the three channels of ambient, diffuse and specular, leaving global ambient
  // out. The colour's channels add up to 1.5, so this is 1.5 * (0.5 + 1 + 0.25) = 2.625.
  EXPECT_FLOAT_EQ(r.intensity, 0.5f + 0.25f + 1.0f + 0.5f + 0.25f + 0.125f);
  EXPECT_FLOAT_EQ(r.attenuation[3], 50);
  EXPECT_FLOAT_EQ(r.projector[5], 7);
  EXPECT_EQ(r.shadow, 0);
  float at[3];
  r.Position(at);
  EXPECT_FLOAT_EQ(at[2], 3);
}

TEST_F(RenderSubmit, FogHoldsForOneFrame) {
  const float fog[4] = {0, 10, 100, 0}, colour[3] = {0.5f, 0.5f, 0.5f};
  core.SetFog(fog, colour);
  EXPECT_FLOAT_EQ(core.GetFog()[0], 0);
  EndFrame();
  BeginFrame();
  // Changing frames resets only what marks fog as unset: the first value turns to -1, while the
  // distance of 100 is still stored. A frame that wants fog has to set it again.
  EXPECT_FLOAT_EQ(core.GetFog()[0], -1);
  EXPECT_FLOAT_EQ(core.GetFog()[2], 100);
}

TEST_F(RenderSubmit, ParticlesCarryTheirColourBytesAndCorners) {
  CRender::Image image;
  const float corners[12] = {0, 0, -5, 0, 1, -5, 1, 1, -5, 1, 0, -5};
  const float colour[4] = {1.0f, 0.5f, 0.0f, 0.5f};
  // Mode 0 draws nothing, so it must add neither a quad nor a key; the two lists have to stay in
  // step.
  core.AddParticle(&image, 0, corners, colour);
  EXPECT_TRUE(core.Particles().empty());
  EXPECT_TRUE(core.ParticleKeys().empty());
  core.AddParticle(&image, 2, corners, colour);
  ASSERT_EQ(core.Particles().size(), 1u);
  const ParticleQuad& q = core.Particles()[0];
  // Mode 2 multiplies by alpha before the conversion to bytes: 1.0 becomes 0.5 and 127, 0.5
  // becomes 0.25 and 63, and alpha itself becomes 1 and 255.
  const uint8_t expected[4] = {127, 63, 0, 255};
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int v = 0; v < 4; ++v) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.vertices[v].colour[i], expected[i]);
    EXPECT_FLOAT_EQ(q.vertices[v].position[0], corners[3 * v]);
    EXPECT_FLOAT_EQ(q.vertices[v].uv[0], uv[v][0]);
    EXPECT_FLOAT_EQ(q.vertices[v].uv[1], uv[v][1]);
  }
  EXPECT_EQ(core.ParticleKeys()[0].image, &image);
  EXPECT_EQ(core.ParticleKeys()[0].mode, 2);
}

TEST_F(RenderSubmit, ParticlesOutsideTheViewOrAtNoDistanceAreCulled) {
  CRender::Image image;
  const float colour[4] = {1, 1, 1, 1};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float near[12] = {0, 0, -5, 0, 1, -5, 1, 1, -5, 1, 0, -5};
  const float far[12] = {0, 0, -50, 0, 1, -50, 1, 1, -50, 1, 0, -50};
  const float behind[12] = {0, 0, 5, 0, 1, 5, 1, 1, 5, 1, 0, 5};
  const float straddling[12] = {-1, 0, 5, 1, 0, 5, 1, 0, -5, -1, 0, -5};
  // A NaN distance would compare false with everything and break the strict order a sort relies
  // on, so such a quad has to be culled before sorting.
  const float broken[12] = {nan, 0, -5, 0, 1, -5, 1, 1, -5, 1, 0, -5};
  // The order of this list fixes the indices checked below: near 0, behind 1, broken 2, far 3,
  // straddling 4.
  for (const float* c : {near, behind, broken, far, straddling})
    core.AddParticle(&image, 1, c, colour);
  // Particles are culled as they are added, against a frustum that ending a frame brings up to
  // date. One frame has to end before the second batch can be tested against this camera.
  EndFrame();  // the frustum of this camera
  BeginFrame();
  for (const float* c : {near, behind, broken, far, straddling})
    core.AddParticle(&image, 1, c, colour);
  // The result counts the visible keys only. They come first, from far to near, and the two culled
  // ones stay in the list behind them with a distance of -1.
  ASSERT_EQ(core.PrepareParticleKeys(), 3);
  EXPECT_EQ(core.ParticleKeys()[0].index, 3);  // far first
  EXPECT_EQ(core.ParticleKeys()[1].index, 4);  // straddling: 25 + 1
  EXPECT_EQ(core.ParticleKeys()[2].index, 0);
  EXPECT_FLOAT_EQ(core.ParticleKeys()[3].distance, -1);
  EXPECT_FLOAT_EQ(core.ParticleKeys()[4].distance, -1);
}

}  // namespace
