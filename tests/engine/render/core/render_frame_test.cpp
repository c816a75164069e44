// The render core's frame through a recording device: its order of passes, culling,
// sorting, targets, presenting, and what the frame releases and forgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/core/process.h"
#include "engine/render/gl/frame_stats.h"
#include "tests/engine/render/core/core_support.h"

namespace {

using oztest::CoreTest;
using oztest::TestModel;

using RenderFrame = CoreTest;

// The recording device serves the model's buffers but is not attached to the core, so RenderFrame
// has nothing to draw with. It must then leave the lists alone: the item and the line are still
// there afterwards, unlike after a frame that has a device but no usable target, which empties
// them.
TEST(RenderCore, WithoutADeviceAFrameDoesNothingAndKeepsTheRecords) {
  oztest::RecordingDevice device;
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  CRender core("");
  core.SetTarget(nullptr, 0, 1);
  RenderItem item;
  item.model = &model.object;
  item.mesh = mesh;
  core.AddModelNode(item, Matrix34::Identity(), Matrix34::Identity(), nullptr, 0);
  const float p[3] = {}, c[4] = {};
  core.AddLine(p, p, c, c);
  core.RenderFrame(true, true, true);
  EXPECT_EQ(core.OpaqueItems().size(), 1u);
  EXPECT_EQ(core.Lines().size(), 1u);
  EXPECT_FALSE(core.HasTarget());
}

TEST(RenderCore, TheCurrentCoreIsTheOneMadeCurrentUntilItGoes) {
  // The current core is shared by the whole process, so this also requires that no earlier test
  // left one behind.
  EXPECT_EQ(CRender::Current(), nullptr);
  {
    // A null option string is accepted and means that no option is set. The inner scope ends the
    // core's life before the next check, so its destructor has to clear the current pointer;
    // otherwise Current would return the address of a dead object.
    CRender core(nullptr);
    CRender::SetCurrent(&core);
    EXPECT_EQ(CRender::Current(), &core);
    EXPECT_FALSE(core.LightsReachEverything());
  }
  EXPECT_EQ(CRender::Current(), nullptr);
  // The option is found although another word stands before it, so its place in the string does
  // not matter.
  CRender noCutoff("X NO_LIGHT_CUTOFF");
  EXPECT_TRUE(noCutoff.LightsReachEverything());
}

TEST(RenderCore, TheLowerLayerReportsTheSizesItWasBuiltWith) {
  // The sizes come from the code the core was built with, while sizeof is evaluated here. If the
  // two sides saw different declarations or packing, the numbers would part and members would be
  // read at the wrong offsets.
  const Oz3::LowerLayerSizes sizes = CRender::GetLowerLayerSizes();
  EXPECT_EQ(sizes.render, static_cast<int>(sizeof(CRender)));
  EXPECT_EQ(sizes.object, static_cast<int>(sizeof(CRender::Object)));
  EXPECT_EQ(sizes.image, static_cast<int>(sizeof(CRender::Image)));
}

TEST_F(RenderFrame, PassesRunInTheirFixedOrder) {
  TestModel model(device);
  int opaque = model.AddMesh(model.AddMaterial("o"));
  int blended = model.AddMesh(model.AddMaterial("b", ModelMaterial::kAlphaBlended));
  // The blended item goes in before the opaque one, so the opaque draw can come first only through
  // the order of the passes, not through that of submission.
  Submit(model, blended, 0, 0, -5);
  Submit(model, opaque, 0, 0, -5);
  const float p1[3] = {0, 0, -1}, p2[3] = {1, 0, -1}, c1[4] = {1, 0, 0, 1}, c2[4] = {0, 1, 0, 1};
  core.AddLine(p1, p2, c1, c2);
  device.ClearLog();
  EndFrame();

  // Returns the index of the first matching call at or after "from". Handing each result to the
  // next search is what checks the order: a call that came too early is not found, and the search
  // fails with the missing line in its message.
  auto at = [&](const std::string& line, size_t from = 0) {
    auto it = std::find(device.calls.begin() + from, device.calls.end(), line);
    EXPECT_NE(it, device.calls.end()) << line;
    return static_cast<size_t>(it - device.calls.begin());
  };
  const size_t target = at("SetRenderTarget window");
  const size_t projection = at("SetProjection", target);
  const size_t eye = at("Set WSeyepos", projection);
  const size_t fog = at("Set fog", eye);
  const size_t fogColour = at("Set fog_color", fog);
  const size_t firstDraw = at("DrawBuffers", fogColour);
  EXPECT_EQ(device.draws.size(), 2u);
  EXPECT_EQ(device.draws[0].indices, model.PartBuffer(opaque));
  EXPECT_EQ(device.draws[1].indices, model.PartBuffer(blended));
  const size_t lines = at("DrawLines", firstDraw);
  // The light and self matrices are both searched from the dif one, so they must follow it but may
  // come in either order.
  const size_t dif = at("Set texture_matrix_dif", lines);
  at("Set texture_matrix_light", dif);
  at("Set texture_matrix_self", dif);
  const size_t present = at("Present", dif);
  // The clear after Present belongs to the same RenderFrame call and must be its very last device
  // call.
  EXPECT_EQ(device.calls.back(), "Clear");
  EXPECT_EQ(device.calls[present - 1], "Set color");
  EXPECT_EQ(device.Value("color"), (std::vector<float>{1, 1, 1, 1}));
  ASSERT_EQ(device.lineBatches.size(), 1u);
  // A line is two vertices of seven floats, position then colour: p1 with c1, then p2 with c2, 14
  // floats in one batch.
  const std::vector<float> line = {0, 0, -1, 1, 0, 0, 1, 1, 0, -1, 0, 1, 0, 1};
  EXPECT_EQ(device.lineBatches[0], line);
  // Each draw is framed by its pass.
  EXPECT_EQ(device.calls[firstDraw - 1], "BeginPass main 1");
  EXPECT_EQ(device.calls[firstDraw + 1], "EndPass");
}

TEST_F(RenderFrame, EveryListAndTheArenaAreEmptiedAndWhatWasHeldIsReleased) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  // The hold is counted by hand before the model is handed over. The frame gives back one for each
  // record, so 1 must end at 0 here, and the image's 3 at 0 after two quads and one particle.
  model.object.users = 1;
  core.AddModelInUse(&model.object);
  Submit(model, mesh, 0, 0, -5);
  CRender::Image image;
  image.texture = device.MakeTexture(2, 2);
  image.users = 3;  // two 2D quads and a particle
  Quad2D quad;
  quad.image = &image;
  core.AddQuad2D(quad);
  core.AddQuad2D(quad);
  const float corners[12] = {0, 0, -5, 0, 1, -5, 1, 1, -5, 1, 0, -5}, colour[4] = {1, 1, 1, 1};
  core.AddParticle(&image, 1, corners, colour);
  core.AddLight(nullptr, Matrix34::Identity(), colour, ModelLight{});
  // Gives the arena something to free, so that the block count of 0 after the frame means
  // something.
  core.GetFrameArena().Alloc(100, 16);
  // Lives on the test's stack and merely counts, so a second Release in a later frame would show
  // as 2 instead of destroying anything twice.
  struct Counter final : CRender::Releasable {
    int released = 0;
    void Release() override { ++released; }
  } counter;
  core.AddRelease(&counter);

  EndFrame();
  EXPECT_EQ(model.object.users, 0);
  EXPECT_EQ(image.users, 0);
  EXPECT_EQ(counter.released, 1);
  EXPECT_TRUE(core.OpaqueItems().empty());
  EXPECT_TRUE(core.TranslucentItems().empty());
  EXPECT_TRUE(core.Lines().empty());
  EXPECT_TRUE(core.Particles().empty());
  EXPECT_TRUE(core.ParticleKeys().empty());
  EXPECT_TRUE(core.Quads2D().empty());
  EXPECT_TRUE(core.ModelsInUse().empty());
  EXPECT_TRUE(core.Lights().empty());
  EXPECT_EQ(core.GetFrameArena().BlockCount(), 0);
  EXPECT_FALSE(core.HasTarget());
  // The next frame releases nothing twice.
  BeginFrame();
  EndFrame();
  EXPECT_EQ(counter.released, 1);
  EXPECT_EQ(image.users, 0);
}

TEST_F(RenderFrame, ASphereTouchingAPlaneIsDrawnAndOneBeyondItIsNot) {
  // Near plane z = -1 and far plane z = -3, exactly.
  Oz3::PerspectiveDegrees(projection, 90.0f, 1.0f, 1.0f, 3.0f);
  SetCamera(0, 0, 0);
  TestModel model(device);
  int m = model.AddMaterial("m");
  // With a radius of 1, a centre at z = 0 lies exactly 1 outside the near plane and one at -4
  // exactly 1 outside the far plane: both touch and are drawn. The centres at 0.5 and -4.5 lie 1.5
  // outside and are culled.
  int touchingNear = model.AddMesh(m), beyondNear = model.AddMesh(m);
  int touchingFar = model.AddMesh(m), beyondFar = model.AddMesh(m), inside = model.AddMesh(m);
  Submit(model, touchingNear, 0, 0, 0);
  Submit(model, beyondNear, 0, 0, 0.5f);
  Submit(model, touchingFar, 0, 0, -4);
  Submit(model, beyondFar, 0, 0, -4.5f);
  Submit(model, inside, 0, 0, -2);
  EndFrame();
  std::vector<DataBuffer*> drawn = DrawnParts();
  // This test asks which parts were drawn, not in what order, so both lists are sorted by address
  // before they are compared.
  std::sort(drawn.begin(), drawn.end());
  std::vector<DataBuffer*> expected = {model.PartBuffer(touchingNear),
                                       model.PartBuffer(touchingFar), model.PartBuffer(inside)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(drawn, expected);
}

// The four side planes of a 90 degree view pass through x = +-2 and y = +-2 at z = -2; a
// unit sphere 1.06 beyond one is culled, one 0.71 beyond still reaches in. A centre that
// is not a number is never culled.
TEST_F(RenderFrame, EachSidePlaneCullsTheSpheresWhollyBeyondIt) {
  // An ordered comparison with NaN is false. Culling when the sphere is found to be outside
  // therefore keeps it, while a test rewritten to keep what is found to be inside would drop it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    bool drawn;
  };
  const Case cases[] = {{3.5f, 0, false}, {-3.5f, 0, false}, {0, 3.5f, false}, {0, -3.5f, false},
                        {3, 0, true},     {-3, 0, true},     {0, 3, true},     {0, -3, true},
                        {3.5f, 3.5f, false}, {0, 0, true},   {nan, 0, true}};
  TestModel model(device);
  const int m = model.AddMaterial("m");
  for (const Case& c : cases) {
    BeginFrame();
    // The device keeps its draws from one frame to the next; without this the counts of earlier
    // cases would add up.
    device.draws.clear();
    Submit(model, model.AddMesh(m), c.x, c.y, -2);
    EndFrame();
    EXPECT_EQ(device.draws.size(), c.drawn ? 1u : 0u) << c.x << ", " << c.y;
  }
}

TEST_F(RenderFrame, OpaqueItemsAreGroupedByMaterialSoEachIsBoundOnce) {
  TestModel first(device), second(device);
  int a = first.AddMaterial("a"), b = first.AddMaterial("b"), c = second.AddMaterial("c");
  int ma = first.AddMesh(a), mb = first.AddMesh(b), mc = second.AddMesh(c);
  // The materials are interleaved a, c, b on purpose. Drawn in this order they would be bound nine
  // times; sorted, the nine draws need three bindings, even though c belongs to another model.
  for (int i = 0; i < 3; ++i) {
    Submit(first, ma, 0, 0, -5);
    Submit(second, mc, 0, 0, -5);
    Submit(first, mb, 0, 0, -5);
  }
  EndFrame();
  EXPECT_EQ(device.ParameterSets("color_diffuse"), 3);
  ASSERT_EQ(device.draws.size(), 9u);
  // Each material's three draws are adjacent.
  for (size_t i = 0; i < 9; i += 3) {
    EXPECT_EQ(device.draws[i].indices, device.draws[i + 1].indices);
    EXPECT_EQ(device.draws[i].indices, device.draws[i + 2].indices);
  }
}

TEST_F(RenderFrame, TranslucentItemsAreDrawnBackToFrontAndTiesInSubmissionOrder) {
  TestModel model(device);
  int m = model.AddMaterial("glass", ModelMaterial::kAlphaBlended);
  int n = model.AddMesh(m), f = model.AddMesh(m), t1 = model.AddMesh(m), t2 = model.AddMesh(m);
  // Squared distances from the eye are 4 for n, 25 for t1 and t2, and 400 for f. The nearest is
  // submitted first and the farthest third, so the expected f, t1, t2, n cannot be the order of
  // submission.
  Submit(model, n, 0, 0, -2);
  Submit(model, t1, 3, 0, -4);  // distance 25, as t2
  Submit(model, f, 0, 0, -20);
  Submit(model, t2, 0, 3, -4);
  EndFrame();
  const std::vector<DataBuffer*> expected = {model.PartBuffer(f), model.PartBuffer(t1),
                                             model.PartBuffer(t2), model.PartBuffer(n)};
  EXPECT_EQ(DrawnParts(), expected);
}

TEST_F(RenderFrame, ItemNumbersRestartAfterAPresentedFrame) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  Submit(model, mesh, 0, 0, -5);
  Submit(model, mesh, 0, 0, -5);
  // Numbers start at 1. They run on through the unpresented frame although its list was emptied,
  // so the third item gets 3; after the presented frame the count starts at 1 again.
  EXPECT_EQ(core.OpaqueItems().back().sequence, 2);
  EndFrame(false);  // not presented: numbering goes on
  BeginFrame();
  Submit(model, mesh, 0, 0, -5);
  EXPECT_EQ(core.OpaqueItems().back().sequence, 3);
  EndFrame(true);
  BeginFrame();
  Submit(model, mesh, 0, 0, -5);
  EXPECT_EQ(core.OpaqueItems().back().sequence, 1);
}

TEST_F(RenderFrame, ModelSamplesReachTheFrameStatistics) {
  // The statistics and the sample counter are globals shared with other tests, so both are zeroed
  // before use, and the statistics once more at the end.
  Oz3::GetFrameStats() = Oz3::FrameStats();
  gNodeSampleCount = 0;
  gNodeSampleCount += 7;
  // The frame moves the samples over: 7 are added to the statistics and the counter goes back to
  // 0. As nothing is presented, the next frame's 2 come on top and make 9.
  EndFrame(false);
  EXPECT_EQ(Oz3::GetFrameStats().modelEvaluations, 7);
  EXPECT_EQ(gNodeSampleCount.load(), 0u);
  BeginFrame();
  gNodeSampleCount += 2;
  EndFrame(false);  // the device shows and resets them when it presents
  EXPECT_EQ(Oz3::GetFrameStats().modelEvaluations, 9);
  Oz3::GetFrameStats() = Oz3::FrameStats();
}

TEST_F(RenderFrame, AFrameOnAnImageNeverPresents) {
  // Closes the frame the fixture has already begun, so that the image becomes the target of a new
  // one.
  EndFrame();
  CRender::Image image;
  image.renderTarget = device.MakeRenderTarget(256, 128);
  // An aspect of 0 asks the core to work it out: 256 / 128 gives 2.
  core.SetTarget(&image, 0, 1.0f);
  EXPECT_FLOAT_EQ(core.GetTargetAspect(), 2.0f);
  device.ClearLog();
  // The frame closed above may have presented already, so the count is compared with its value
  // from here rather than with 0.
  const int presents = device.presents;
  EndFrame(true);
  EXPECT_EQ(device.presents, presents);
  EXPECT_EQ(device.Count("SetRenderTarget image"), 1);
  EXPECT_EQ(device.Count("Clear"), 1);

  // The window's aspect comes from the device; a given one is kept.
  device.aspect = 1.5f;
  core.SetTarget(nullptr, 0, 1.0f);
  EXPECT_FLOAT_EQ(core.GetTargetAspect(), 1.5f);
  core.SetTarget(nullptr, 4.0f, 0.5f);
  EXPECT_FLOAT_EQ(core.GetTargetAspect(), 4.0f);
  EXPECT_FLOAT_EQ(core.GetPixelAspect(), 0.5f);
}

TEST_F(RenderFrame, AnImageWithoutARenderTargetDrawsNothingButReleasesItsFrame) {
  EndFrame();
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  CRender::Image image;  // a texture, no render target
  image.texture = device.MakeTexture(4, 4);
  core.SetTarget(&image, 0, 1.0f);
  EXPECT_FALSE(core.HasTarget());
  // The model and the image are held as in a drawn frame. The holds must be given back even though
  // nothing is drawn, or both would stay in use for good.
  model.object.users = 1;
  core.AddModelInUse(&model.object);
  Submit(model, mesh, 0, 0, -5);
  image.users = 1;
  Quad2D quad;
  quad.image = &image;
  core.AddQuad2D(quad);
  device.ClearLog();
  EndFrame(true);
  EXPECT_TRUE(device.draws.empty());
  // A missing render target must not fall back to the window, where the image's content would
  // appear on screen.
  EXPECT_EQ(device.Count("SetRenderTarget window"), 0);
  EXPECT_EQ(device.Count("Present"), 0);
  EXPECT_EQ(model.object.users, 0);
  EXPECT_EQ(image.users, 0);
  EXPECT_TRUE(core.OpaqueItems().empty());
}

TEST_F(RenderFrame, TechniquesAndPassesDecideWhatIsDrawn) {
  TestModel model(device);
  int main = model.AddMesh(model.AddMaterial("m"));
  int tested = model.AddMesh(model.AddMaterial("t", ModelMaterial::kAlphaTested));
  // Three passes draw the one "main" mesh three times. The alpha-tested item's technique is
  // missing, so it adds no draw, and it is not drawn with another technique instead.
  device.passCounts["main"] = 3;
  device.missingTechniques.insert("alpha1");
  Submit(model, main, 0, 0, -5);
  Submit(model, tested, 0, 0, -5);
  EndFrame();
  ASSERT_EQ(device.draws.size(), 3u);
  for (const auto& d : device.draws) EXPECT_EQ(d.indices, model.PartBuffer(main));
  EXPECT_EQ(device.Count("GetTechnique alpha1"), 1);

  // A device that gives no effects (the fixed-function one) still draws by technique.
  device.effectsAvailable = false;
  // Clearing the log empties the draws too, so the 3 expected below are this frame's own.
  device.ClearLog();
  BeginFrame();
  Submit(model, main, 0, 0, -5);
  EndFrame();
  EXPECT_EQ(device.draws.size(), 3u);
}

TEST_F(RenderFrame, DrawsTakeThePartsIndicesAndTheItemsMatrixAndColour) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  // Changes the model's own part before it is submitted. The values all differ, so a mixed-up
  // argument, such as minIndex in the place of maxIndex, would show in the recorded draw.
  MeshPart& part = model.Mesh(mesh).parts[0];
  part.indexBits = 16;
  part.indexCount = 12;
  part.minIndex = 2;
  part.maxIndex = 9;
  Submit(model, mesh, 1, 2, -5, 0.25f);
  EndFrame();
  ASSERT_EQ(device.draws.size(), 1u);
  const auto& d = device.draws[0];
  EXPECT_EQ(d.indexBits, 16);
  EXPECT_EQ(d.indexCount, 12);
  EXPECT_EQ(d.streamCount, 2);
  EXPECT_EQ(d.minIndex, 2);
  EXPECT_EQ(d.maxIndex, 9);
  // The matrix is three rows of four with the translation in the last column: 1, 2 and -5 close
  // the rows. The 0.25 given to Submit arrives as the colour's alpha.
  EXPECT_EQ(d.modelMatrix, (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, -5}));
  EXPECT_EQ(d.colour, (std::vector<float>{1, 1, 1, 0.25f}));
}

TEST_F(RenderFrame, FogIsBoundAgainOnlyWhenAMeshWantsTheOtherOne) {
  // Materials in the order of drawing: the opaque sort keeps items of a material together,
  // in the order of the materials' places.
  TestModel model(device);
  int meshes[4];
  // The four materials share a name but are separate entries, so each mesh forms a group of its
  // own.
  for (int& mesh : meshes) mesh = model.AddMesh(model.AddMaterial("m"));
  // The third of four is the clear one: two fogged items before it show that the fog is not bound
  // again needlessly, and one after it shows that it returns.
  model.Mesh(meshes[2]).noFog = 1;
  const float fog[4] = {0, 10, 100, 0}, colour[3] = {1, 1, 1};
  core.SetFog(fog, colour);
  for (int mesh : meshes) Submit(model, mesh, 0, 0, -5);
  EndFrame();
  std::vector<std::vector<float>> fogValues;
  for (const auto& c : device.parameterCalls)
    if (c.name == "fog") fogValues.push_back(c.values);
  // The scene pass binds the scene fog; the fogged items keep it, the clear one turns it
  // off, the last turns it on again.
  const std::vector<std::vector<float>> expected = {
      {0, 10, 100, 0}, {-1, 0, 0, 0}, {0, 10, 100, 0}};
  EXPECT_EQ(fogValues, expected);
}

// Lists longer than a sort finishes by insertion, of an odd length: opaque items lie in
// groups of one material and model, translucent ones back to front, and within a group or
// a distance in submission order.
TEST_F(RenderFrame, LongListsKeepTheirGroupsAndTheirSubmissionOrder) {
  TestModel first(device), second(device);
  const int materials[3] = {first.AddMaterial("a"), first.AddMaterial("b"),
                            second.AddMaterial("c")};
  const int glass = first.AddMaterial("glass", ModelMaterial::kAlphaBlended);
  struct Submitted {
    TestModel* model;
    int mesh;
    float z;
  };
  std::vector<Submitted> opaque, translucent;
  for (int i = 0; i < 41; ++i) {
    // Every third item comes from the second model and the rest alternate between a and b, which
    // makes groups of 14, 14 and 13.
    TestModel& model = i % 3 == 2 ? second : first;
    opaque.push_back({&model, model.AddMesh(i % 3 == 2 ? materials[2] : materials[i % 2]), -5});
    // The depths repeat as -2, -4, -3, so each distance is shared by many items and ties are
    // common.
    translucent.push_back({&first, first.AddMesh(glass), -2.0f - (i * 5) % 3});
  }
  for (size_t i = 0; i < opaque.size(); ++i) {
    Submit(*opaque[i].model, opaque[i].mesh, 0, 0, opaque[i].z);
    Submit(*translucent[i].model, translucent[i].mesh, 0, 0, translucent[i].z);
  }
  EndFrame();
  std::vector<DataBuffer*> drawn = DrawnParts();
  // 41 opaque and 41 translucent draws, none culled. The loops below index by these counts, so the
  // test stops here if the number is wrong.
  ASSERT_EQ(drawn.size(), 82u);
  // Each submitted item has a mesh of its own, so its part buffer identifies it. The result is its
  // place in the submission order, or -1 for a buffer that is not in the list.
  auto find = [&](const std::vector<Submitted>& list, DataBuffer* buffer) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].model->PartBuffer(list[i].mesh) == buffer) return static_cast<int>(i);
    return -1;
  };
  // Opaque: a group, once left, never comes back, and runs in submission order.
  std::vector<const ModelMaterial*> groupsSeen;
  int last = -1;
  for (int k = 0; k < 41; ++k) {
    const int i = find(opaque, drawn[k]);
    ASSERT_GE(i, 0) << k;
    // The material's address tells the groups apart; its index alone could not, since the two
    // models number their materials separately.
    const ModelMaterial* material =
        &opaque[i].model->object.materials[opaque[i].model->Mesh(opaque[i].mesh).parts[0].material];
    if (groupsSeen.empty() || groupsSeen.back() != material) {
      // On entering a group, its material must not be among those already left. This catches a
      // group split in two, which the count of three at the end also confirms.
      EXPECT_EQ(std::count(groupsSeen.begin(), groupsSeen.end(), material), 0) << k;
      groupsSeen.push_back(material);
    } else {
      EXPECT_GT(i, last) << k;
    }
    last = i;
  }
  EXPECT_EQ(groupsSeen.size(), 3u);
  // Translucent: the farthest first; of one distance, the earlier first.
  for (int k = 42; k < 82; ++k) {
    // Draw 41 is the first translucent one and has no predecessor in its list, so comparing starts
    // at 42.
    const int before = find(translucent, drawn[k - 1]), now = find(translucent, drawn[k]);
    ASSERT_GE(before, 0);
    ASSERT_GE(now, 0);
    // The items lie on the view axis, so a smaller z is farther away and z may never fall from one
    // draw to the next.
    const float zBefore = translucent[before].z, zNow = translucent[now].z;
    EXPECT_GE(zNow, zBefore) << k;
    if (zNow == zBefore) EXPECT_GT(now, before) << k;
  }
}

}  // namespace
