// Drawing loaded models into the render core's lists, through the recording device: layer
// masks, the pose at a time, visibility, lights and fog, shared bone palettes, blends, the
// user count, and unloading while draws are queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"
#include "tests/engine/render/scene/scene_support.h"

namespace {

using oztest::SceneCore;
using tools::PlacementMatrix;
using tools::SceneAuthor;
using tools::SceneFiles;
using tools::TranslationMatrix;

constexpr float kWhite[4] = {1, 1, 1, 1};

// The fixture hands each test a frame already begun, so a test draws at once, reads what was
// queued, and uses EndFrame then BeginFrame to start afresh.
class ModelDraw : public oztest::SceneFrameTest {
 protected:
  static void Draw(CRender::Object& model, const char* mask, float time = 0,
                   const Matrix34& placement = TranslationMatrix(0, 0, -10),
                   const float colour[4] = kWhite,
                   const CRender::Object::BlendEntry* blends = nullptr, int blendCount = 0) {
    model.Draw(placement, time, blends, blendCount, mask, nullptr, 0, colour);
  }
};

// A box per layer 0 to 2; the author's sentinel makes the layer count 3.
SceneFiles Layered() {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  for (int layer = 0; layer < 3; ++layer)
    author.AddMesh("m" + std::to_string(layer), 0, layer, {TranslationMatrix(float(layer), 0, 0)},
                   tools::BoxMesh(0.5f, 0.5f, 0.5f, m));
  return author.Finish();
}

TEST_F(ModelDraw, TheLayerMaskShowsItsOnesAndEveryLayerPastItsEnd) {
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(Layered(), model));
  ASSERT_EQ(model.layerCount, 3);
  struct Case {
    const char* mask;
    std::set<std::string> shown;
  };
  // Character i of the mask decides layer i, and only a 1 shows it: x hides like 0. Layers past
  // the end of the mask show, so 0 hides m0 and leaves m1 and m2, and an empty mask shows all. In
  // 0011 the first two are hidden, the third shows m2, and the fourth has no layer to act on.
  const Case cases[] = {
      {nullptr, {"m0", "m1", "m2"}}, {"", {"m0", "m1", "m2"}}, {"0", {"m1", "m2"}},
      {"x", {"m1", "m2"}},           {"1", {"m0", "m1", "m2"}}, {"100", {"m0"}},
      {"010", {"m1"}},               {"0011", {"m2"}},          {"000", {}},
  };
  for (const Case& c : cases) {
    Draw(model, c.mask);
    EXPECT_EQ(Submitted(model), c.shown) << (c.mask ? c.mask : "null");
    EndFrame();
    BeginFrame();
  }
}

TEST_F(ModelDraw, AModelWithNoLayerSetsSubmitsNothing) {
  SceneFiles files = Layered();
  // With every layer number 0 the loaded model has no layers, and then even a null mask, which
  // elsewhere shows everything, draws nothing.
  for (SceneNode& node : files.model.nodes) node.layer_number = 0;
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(files, model));
  ASSERT_EQ(model.layerCount, 0);
  Draw(model, nullptr);
  EXPECT_TRUE(Submitted(model).empty());
  EXPECT_TRUE(core.Lights().empty());
}

// The item's world matrix is the placement times the node's transform at the time, for a
// mesh below an animated parent, between keys.
TEST_F(ModelDraw, ItemsArePlacedAtTheNodesTransformAtTheTime) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  std::vector<Matrix34> arm, hand;
  for (int f = 0; f <= 4; ++f) {
    arm.push_back(PlacementMatrix(float(f), 0, 0, 0.3f * float(f)));
    // Tracks are given in the model's space, so the hand's key is the arm's key times the hand's
    // offset from it.
    hand.push_back(MultiplyMatrix34(arm.back(), PlacementMatrix(0, 1, 0, -0.1f * float(f), 0.5f)));
  }
  int armNode = author.AddNode("arm", 0, 0, arm);
  author.AddMesh("hand", armNode, 0, hand, tools::BoxMesh(0.5f, 0.5f, 0.5f, m));
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(author.Finish(), model));
  const Matrix34 placement = PlacementMatrix(1, 2, -20, 0.5f, 2);
  // The keys are at 0 to 4: these times are on a key, between keys twice, and past the last.
  for (float time : {0.0f, 1.25f, 3.5f, 5.75f}) {
    Draw(model, nullptr, time, placement);
    auto items = Items(model);
    ASSERT_EQ(items.count("hand"), 1u) << time;
    Matrix34 node;
    // The expected pose comes from the model itself, so this checks that drawing uses that pose
    // under the placement, not how the keys are sampled.
    model.GetNodeTransform(model.FindNode("hand"), time, node);
    const Matrix34 expected = MultiplyMatrix34(placement, node);
    EXPECT_TRUE(oztest::Near(items["hand"].world.m, expected.m, 12)) << time;
    EXPECT_EQ(items["hand"].time, time);
    EndFrame();
    BeginFrame();
  }
}

// Visibility is sampled at the draw's time: 0 at time 0, then 0.01 at time 1. Even 0.01 is drawn,
// with alpha 0.8 times 0.01, or 0.008; the mesh with an empty track stays hidden at both times.
TEST_F(ModelDraw, VisibilityZeroHidesAMeshAndOtherwiseScalesItsAlpha) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("fading", 0, 0, {TranslationMatrix(0, 0, 0)}, tools::BoxMesh(1, 1, 1, m),
                 {0.0f, 0.01f, 1.0f});
  author.AddMesh("silent", 0, 0, {TranslationMatrix(0, 0, 0)}, tools::BoxMesh(1, 1, 1, m), {});
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(author.Finish(), model));
  const float colour[4] = {0.25f, 0.5f, 0.75f, 0.8f};
  Draw(model, nullptr, 0, TranslationMatrix(0, 0, -10), colour);
  EXPECT_TRUE(Submitted(model).empty());  // visibility 0, and an empty track
  EndFrame();
  BeginFrame();
  Draw(model, nullptr, 1, TranslationMatrix(0, 0, -10), colour);
  auto items = Items(model);
  ASSERT_EQ(items.size(), 1u);
  const RenderItem& item = items["fading"];
  EXPECT_EQ(item.colour[0], 0.25f);
  EXPECT_EQ(item.colour[2], 0.75f);
  EXPECT_FLOAT_EQ(item.colour[3], 0.8f * 0.01f);
  EXPECT_STREQ(item.technique, "alpha8ZW");  // an opaque material drawn see-through
}

TEST_F(ModelDraw, LightNodesBecomeLightsAtTheirPlaceAndFogNodesSetTheFog) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("box", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  // Settings follow the exclamation mark in the node's name: dif=0.5 halves the colour (0.5, 1,
  // 0.25), giving 0.5 for green and 0.125 for blue.
  author.AddLight("lamp!dif=0.5", 0, 0, {TranslationMatrix(3, 4, 5)}, {0.5f, 1.0f, 0.25f});
  author.AddLight("haze!fog min=10 max=200 type=exp2", 0, 0, {Matrix34::Identity()},
                  {0.1f, 0.2f, 0.3f});
  author.AddLight("hidden", 0, 1, {Matrix34::Identity()}, {1, 1, 1});
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(author.Finish(), model));
  // The mask hides layer 1, so the node there adds no light, and the fog node sets the fog instead
  // of adding one; only the lamp is left.
  Draw(model, "10", 0, TranslationMatrix(0, 0, -10));
  ASSERT_EQ(core.Lights().size(), 1u);
  const LightRecord& lamp = core.Lights()[0];
  float at[3];
  lamp.Position(at);
  EXPECT_EQ(at[0], 3.0f);
  // The light moves with the placement: 5 in the scene plus -10 gives -5.
  EXPECT_EQ(at[2], -5.0f);
  EXPECT_FLOAT_EQ(lamp.diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(lamp.diffuse[2], 0.125f);
  const float* fog = core.GetFog();
  EXPECT_EQ(fog[0], 2.0f);
  EXPECT_EQ(fog[1], 10.0f);
  EXPECT_EQ(fog[2], 200.0f);
}

TEST_F(ModelDraw, SkinnedMeshesOfOneDrawShareOnePaletteWhoseFirstEntryIsZero) {
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(oztest::SkinnedScene(), model));
  Draw(model, nullptr);
  auto items = Items(model);
  ASSERT_EQ(items.count("skinA"), 1u);
  ASSERT_EQ(items.count("skinB"), 1u);
  const Matrix34* palette = items["skinA"].bonePalette;
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(items["skinB"].bonePalette, palette);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(palette) % 16, 0u);
  // Entry 0 is all zeros, so it adds nothing to a weighted sum; the real bones start at entry 1.
  for (float f : palette[0].m) EXPECT_EQ(f, 0.0f);
  // At the bind pose every bone's entry is the identity.
  EXPECT_TRUE(oztest::Near(palette[1].m, Matrix34::Identity().m, 12));
  EXPECT_EQ(items["plain"].bonePalette, nullptr);
  // The skinned meshes' items sit at the placement itself.
  EXPECT_TRUE(oztest::Near(items["skinA"].world.m, TranslationMatrix(0, 0, -10).m, 12));
}

// Two scenes of one node table: an arm with a hand on it, animated differently.
SceneFiles ArmScene(float armX, float handY) {
  // The node names and their order are the same for any arguments, which a blend between two such
  // scenes depends on. The hand lies handY along the arm's own y axis, whatever the arm's turn;
  // the leg hangs from the root and follows only armX.
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  const Matrix34 arm = PlacementMatrix(armX, 0, 0, 0.25f * armX);
  const Matrix34 hand = MultiplyMatrix34(arm, TranslationMatrix(0, handY, 0));
  int armNode = author.AddMesh("arm", 0, 0, {arm}, tools::BoxMesh(0.5f, 0.5f, 0.5f, m));
  author.AddMesh("hand", armNode, 0, {hand}, tools::BoxMesh(0.5f, 0.5f, 0.5f, m));
  author.AddMesh("leg", 0, 0, {TranslationMatrix(armX, -5, 0)}, tools::BoxMesh(0.5f, 0.5f, 0.5f, m));
  return author.Finish();
}

TEST_F(ModelDraw, BlendsTakeTheOtherModelsPoseForTheNamedSubtreeOnThisModelsParent) {
  CRender::Object& model = NewModel();
  CRender::Object& other = NewModel();
  ASSERT_TRUE(Load(ArmScene(1, 2), model, "a.3dn"));
  ASSERT_TRUE(Load(ArmScene(4, 7), other, "b.3dn"));
  const Matrix34 identity = Matrix34::Identity();
  // Draws the model in a frame of its own and returns its items. The placement is the identity, so
  // an item's world matrix is its node's pose and compares directly with GetNodeTransform.
  auto worldOf = [&](const char* mask, const CRender::Object::BlendEntry* blend) {
    Draw(model, mask, 0, identity, kWhite, blend, blend ? 1 : 0);
    auto items = Items(model);
    EndFrame();
    BeginFrame();
    return items;
  };
  auto own = worldOf(nullptr, nullptr);
  Matrix34 ownArm, otherArm, otherHand;
  model.GetNodeTransform(model.FindNode("arm"), 0, ownArm);
  other.GetNodeTransform(other.FindNode("arm"), 0, otherArm);
  other.GetNodeTransform(other.FindNode("hand"), 0, otherHand);

  CRender::Object::BlendEntry none{&other, 0, 0.0f, "hand"};
  auto unchanged = worldOf(nullptr, &none);
  EXPECT_TRUE(oztest::Near(unchanged["hand"].world.m, own["hand"].world.m, 12));

  // The hand takes the other model's offset from its arm, on this model's arm.
  CRender::Object::BlendEntry hand{&other, 0, 1.0f, "hand"};
  auto rebased = worldOf(nullptr, &hand);
  // The other hand is 7 along the other arm, and that offset is put on this model's arm. Taking
  // the other hand's pose as it stands would tear it off the arm, which is at 1 here and at 4
  // there.
  const Matrix34 expected = MultiplyMatrix34(ownArm, MultiplyMatrix34(InvertMatrix34Logged(otherArm), otherHand));
  EXPECT_TRUE(oztest::Near(rebased["hand"].world.m, expected.m, 12));
  EXPECT_TRUE(oztest::Near(rebased["arm"].world.m, ownArm.m, 12));

  // A named node directly below the root takes the blend with its subtree only.
  CRender::Object::BlendEntry arm{&other, 0, 1.0f, "arm"};
  auto armOnly = worldOf(nullptr, &arm);
  // The arm has no parent node to correct for, so it and the hand take the other model's poses
  // unchanged, and the leg, outside the subtree, keeps its own.
  EXPECT_TRUE(oztest::Near(armOnly["arm"].world.m, otherArm.m, 12));
  EXPECT_TRUE(oztest::Near(armOnly["hand"].world.m, otherHand.m, 12));
  EXPECT_TRUE(oztest::Near(armOnly["leg"].world.m, own["leg"].world.m, 12));

  // A name not found blends every node, with no correction.
  CRender::Object::BlendEntry everything{&other, 0, 0.5f, "nobody"};
  auto halfway = worldOf(nullptr, &everything);
  // Half of each matrix, added entry by entry: arms at x 1 and x 4 meet at 2.5.
  const Matrix34 mid = AddMatrix34(ScaleMatrix34(ownArm, 0.5f), ScaleMatrix34(otherArm, 0.5f));
  EXPECT_TRUE(oztest::Near(halfway["arm"].world.m, mid.m, 12));
  EXPECT_FALSE(oztest::Near(halfway["leg"].world.m, own["leg"].world.m, 12));

  // A model of another node table is not blended.
  CRender::Object& foreign = NewModel();
  SceneAuthor solo;
  solo.AddMesh("solo", 0, 0, {TranslationMatrix(9, 9, 9)},
               tools::BoxMesh(0.5f, 0.5f, 0.5f, solo.AddMaterial("m", {1, 1, 1})));
  ASSERT_TRUE(Load(solo.Finish(), foreign, "c.3dn"));
  ASSERT_NE(foreign.nodes.size(), model.nodes.size());
  CRender::Object::BlendEntry mismatch{&foreign, 0, 1.0f, nullptr};
  auto skipped = worldOf(nullptr, &mismatch);
  EXPECT_TRUE(oztest::Near(skipped["hand"].world.m, own["hand"].world.m, 12));
}

TEST_F(ModelDraw, ADrawHoldsAUserUntilItsFrameEnds) {
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(Layered(), model));
  Draw(model, nullptr);
  Draw(model, "100");
  // Counted per draw and not per model: two draws of one model give two users and two places in
  // the list, and the end of the frame gives both back.
  EXPECT_EQ(model.users, 2);
  EXPECT_EQ(std::count(core.ModelsInUse().begin(), core.ModelsInUse().end(), &model), 2);
  EndFrame();
  EXPECT_EQ(model.users, 0);
  BeginFrame();
  CRender::Object& unloaded = NewModel();
  Draw(unloaded, nullptr);
  EXPECT_EQ(unloaded.users, 0);
  EXPECT_TRUE(core.ModelsInUse().empty());
}

TEST_F(ModelDraw, UnloadingOnAnotherThreadWaitsUntilTheQueuedDrawsAreDrawn) {
  CRender::Object& model = NewModel();
  ASSERT_TRUE(Load(Layered(), model));
  const int buffersBefore = device.LiveBuffers();
  Draw(model, nullptr);
  std::atomic<bool> done{false};
  std::thread unloader([&] {
    EXPECT_TRUE(model.Unload());
    done = true;
  });
  // Gives the unloader time to reach its wait. If the thread is slow to start, done is still
  // false, so the delay cannot make the check fail wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(done);
  const int drawsBefore = device.drawCount;
  // Must come before the join: the unloader waits for the queued draws, which this thread has to
  // finish, and joining first would hang.
  EndFrame();
  unloader.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(device.drawCount, drawsBefore + 3);  // drawn with its buffers still there
  EXPECT_LT(device.LiveBuffers(), buffersBefore);
  EXPECT_EQ(device.unknownDestroys, 0);
}

// On the frame's own thread the unload cannot wait: the model is retired through the
// core's release list and freed once a frame has drawn it.
TEST_F(ModelDraw, RetiringAModelQueuedOnThisThreadFreesItAfterItsFrame) {
  const int buffersBefore = device.LiveBuffers();
  auto model = std::make_unique<CRender::Object>();
  ASSERT_TRUE(Load(Layered(), *model));
  Draw(*model, nullptr);
  // Returns false at once instead of waiting for a frame that this same thread has to end; the
  // model stays loaded for its queued draws.
  EXPECT_FALSE(model->Unload());
  EXPECT_TRUE(model->IsLoaded());
  // Ownership is handed over and the pointer here is empty afterwards, so the checks below use the
  // device's counts.
  CRender::Object::Retire(std::move(model));
  const int drawsBefore = device.drawCount;
  EndFrame();  // draws the items, then the release list finds the user still counted
  EXPECT_EQ(device.drawCount, drawsBefore + 3);
  EXPECT_GT(device.LiveBuffers(), buffersBefore);
  // A frame with no draws of the model: by its end the user is gone, and the release list frees
  // the buffers.
  BeginFrame();
  EndFrame();
  EXPECT_EQ(device.LiveBuffers(), buffersBefore);
  EXPECT_EQ(device.unknownDestroys, 0);
}

}  // namespace
