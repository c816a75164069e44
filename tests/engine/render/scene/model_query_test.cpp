// Sampling tracks and querying a loaded model: transforms, vertices, triangles, cameras,
// node names and information, texture matrices and pending textures.
#include "engine/render/scene/model_query.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/gl/device.h"
#include "engine/render/scene/model.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/scene_author.h"

namespace {

using tools::AuthorMesh;
using tools::SceneAuthor;

TEST(SampleFloatTrack, LoopsWithPeriodOneLessThanItsEntries) {
  const std::vector<float> five = {0, 10, 20, 30, 40};
  struct Case {
    std::vector<float> track;
    float time;
    float expected;
  };
  // Five entries make a period of 4, since the last entry only closes the last interval. 3.5 lies
  // between 30 and 40, 4 is the start again, and 5.25 wraps to 1.25 and gives 12.5. Time -2 gives
  // the first entry and is not wrapped to 2, which would be 20. One entry holds at any time, and
  // an empty track and NaN give 0.
  const Case cases[] = {
      {five, 3.5f, 35}, {five, 4.0f, 0}, {five, -2, 0},   {five, 5.25f, 12.5f}, {five, 0.75f, 7.5f},
      {{7}, 123.4f, 7}, {{}, 2, 0},      {five, std::nanf(""), 0}, {five, 1e30f, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SampleFloatTrack(c.track, c.time), c.expected) << c.time;
  EXPECT_EQ(SampleVec3Track({}, 1), (Float3{0, 0, 0}));
  // Halfway between the first two entries, each component blended on its own.
  Float3 v = SampleVec3Track(std::vector<Float3>{{0, 0, 0}, {2, 4, 8}, {0, 0, 0}}, 0.5f);
  EXPECT_EQ(v, (Float3{1, 2, 4}));
}

// With the scale on the diagonal, the single element m[0] shows which keys were used and in what
// proportion.
Matrix34 Scaled(float s) {
  Matrix34 m = Matrix34::Identity();
  m.m[0] = m.m[5] = m.m[10] = s;
  return m;
}

TEST(SampleNodeKeys, BlendsOnlyOnTheLastFrameOfAKey) {
  // Keys A and B with ends 2 and 3.
  const std::vector<Matrix34> ab = {Scaled(1), Scaled(2)};
  // Each end is the first frame after its key: A holds frames 0 and 1, B holds frame 2.
  const std::vector<uint16_t> abEnds = {2, 3};
  // The next frame still belongs to A, so the fraction has no effect.
  EXPECT_EQ(SampleNodeKeys(ab, abEnds, 0, 0.5f).m[0], 1.0f);
  // Frame 1 is A's last, so the fraction blends towards B: 1 + 0.25 * (2 - 1) = 1.25.
  EXPECT_EQ(SampleNodeKeys(ab, abEnds, 1, 0.25f).m[0], 1.25f);
  // Three frames make a period of 2, so frame 2 is frame 0 again and gives A. B is reached only as
  // the end of the blend.
  EXPECT_EQ(SampleNodeKeys(ab, abEnds, 2, 0.0f).m[0], 1.0f);
  EXPECT_EQ(SampleNodeKeys(ab, abEnds, -7, 0.0f).m[0], 1.0f);
  // Every frame its own key.
  const std::vector<Matrix34> k3 = {Scaled(1), Scaled(2), Scaled(3)};
  const std::vector<uint16_t> k3Ends = {1, 2, 3};
  EXPECT_EQ(SampleNodeKeys(k3, k3Ends, 0, 0.5f).m[0], 1.5f);
  // The last interval, blending key 2 with key 3. Half a frame later the track starts again at key
  // 1.
  EXPECT_EQ(SampleNodeKeys(k3, k3Ends, 1, 0.5f).m[0], 2.5f);
  EXPECT_EQ(SampleNodeKeys(k3, k3Ends, 1, 0.0f).m[0], 2.0f);
  EXPECT_EQ(SampleNodeKeys(k3, k3Ends, 2, 0.0f).m[0], 1.0f);
  // One frame: that key at any time.
  EXPECT_EQ(SampleNodeKeys(std::vector<Matrix34>{Scaled(4)}, std::vector<uint16_t>{1}, 99, 0.5f).m[0], 4.0f);
}

TEST(ModelTextureMap, ScalesAboutTheCentreThenOffsets) {
  ModelTextureMap map;
  map.uscl = {2};
  // Two entries, so the track has a period of 1 and time 0.5 gives 2. The single entry in uscl
  // holds at any time, and the empty voff counts as 0.
  map.vscl = {1, 3};
  map.uoff = {0.25f};
  map.voff = {};
  float m[16];
  map.GetMatrix(0.5f, m);
  // The translation is in elements 12 and 13. Each is 0.5 less the offset times the scale, less
  // half the scale: for u 0.5 - 0.25 * 2 - 1 = -1, for v 0.5 - 0 - 1 = -0.5.
  const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5f - 0.5f - 1.0f, 0.5f - 0 - 1.0f, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
}

// A rotation about an axis through angles, a per-axis scale and a translation.
Matrix34 Pose(float ax, float az, float sx, float sy, float sz, float tx, float ty, float tz) {
  // The sines are called sxn and szn because sx and sz are already the scales.
  float cx = std::cos(ax), sxn = std::sin(ax), cz = std::cos(az), szn = std::sin(az);
  // Rz * Rx * S
  Matrix34 rz = {{cz, -szn, 0, 0, szn, cz, 0, 0, 0, 0, 1, 0}};
  Matrix34 rx = {{1, 0, 0, 0, 0, cx, -sxn, 0, 0, sxn, cx, 0}};
  Matrix34 s = {{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0}};
  // Points are scaled first, then turned about x, then about z. The translation is written in
  // afterwards, so it is neither scaled nor turned.
  Matrix34 m = MultiplyMatrix34(rz, MultiplyMatrix34(rx, s));
  m.m[3] = tx;
  m.m[7] = ty;
  m.m[11] = tz;
  return m;
}

// Nine entries make eight intervals; the ninth is the end of the last one and is never sampled as
// a frame of its own.
constexpr int kFrames = 9;

// The uniform form scales all axes by 1.5. The other changes with the frame: x grows from 1 to
// 1.8, z shrinks from 2 to 1.6 and y stays at 1.
std::vector<Matrix34> Track(float phase, bool uniform) {
  std::vector<Matrix34> track;
  for (int f = 0; f < kFrames; ++f) {
    float t = float(f) * 0.4f + phase;
    float s = uniform ? 1.5f : 1.0f;
    track.push_back(Pose(0.3f * t, t, uniform ? s : 1 + 0.1f * float(f), s, uniform ? s : 2 - 0.05f * float(f),
                         std::sin(t) * 3, float(f), phase));
  }
  return track;
}

// The strongest check of loading and sampling together: for world tracks written by the
// author, the model gives back the authored world matrices, vertices and triangles.
TEST(ModelQuery, AuthoredWorldTracksComeBackThroughTheModel) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  // A plain node with non-uniform scale, a mesh below it, and a mesh below that mesh.
  std::vector<Matrix34> arm = Track(0.1f, false), hand = Track(0.7f, true), finger = Track(1.3f, true);
  // The tracks are world matrices although the nodes hang below each other, so the loaded model
  // has to multiply its way down the parents to arrive at them again.
  int armNode = author.AddNode("arm", 0, 0, arm);
  AuthorMesh box = tools::BoxMesh(1, 2, 3, m);
  int handNode = author.AddMesh("hand", armNode, 0, hand, box);
  AuthorMesh strip;
  for (int i = 0; i < 5; ++i) strip.positions.push_back({float(i), float(i * i), -float(i)});
  // Two parts of different sizes that share vertices, so that a query for one part can be told
  // from a query for all.
  strip.parts = {{{{0, 1, 2}, {2, 3, 4}}, m}, {{{4, 3, 0}}, m}};
  author.AddMesh("finger", handNode, 0, finger, strip);
  // A mesh whose first frame has non-uniform scale: the matrix clean-up changes its track,
  // but not where its vertices end up.
  std::vector<Matrix34> squashed = {Pose(0.2f, 0.5f, 1, 3, 0.5f, 1, 2, 3)};
  author.AddMesh("squashed", 0, 0, squashed, box);
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(author.Finish(), model, dir));

  const std::pair<const char*, const std::vector<Matrix34>*> tracks[] = {
      {"arm", &arm}, {"hand", &hand}, {"finger", &finger}};
  for (const auto& [name, track] : tracks) {
    int node = model.FindNode(name);
    ASSERT_GT(node, 0) << name;
    // The last frame of a track is reached only as the end of its last interval.
    for (int f = 0; f < kFrames - 1; ++f) {
      Matrix34 w;
      // Sampled at whole frames, where no blending takes part. The tolerance leaves room for the
      // rounding in the product of parent and child.
      model.GetNodeTransform(node, float(f), w);
      EXPECT_TRUE(oztest::Near(w.m, (*track)[f].m, 12, 2e-4f)) << name << " frame " << f;
    }
  }

  // GetMeshVertices takes no time, and its world positions are those of the first frame, so each
  // mesh is paired with its track's first matrix.
  const std::pair<const char*, std::pair<const AuthorMesh*, Matrix34>> meshes[] = {
      {"hand", {&box, hand[0]}}, {"finger", {&strip, finger[0]}}, {"squashed", {&box, squashed[0]}}};
  for (const auto& [name, authored] : meshes) {
    int node = model.FindNode(name);
    const AuthorMesh& mesh = *authored.first;
    // With no buffer the call only counts, which tells the caller how much room the real call
    // needs.
    int count = model.GetMeshVertices(node, nullptr, true);
    ASSERT_EQ(count, int(mesh.positions.size())) << name;
    std::vector<float> world(3 * count), local(3 * count);
    model.GetMeshVertices(node, world.data(), true);
    model.GetMeshVertices(node, local.data(), false);
    for (int v = 0; v < count; ++v) {
      float expected[3];
      TransformPoint34(authored.second, mesh.positions[v].data(), expected);
      EXPECT_TRUE(oztest::Near(&world[3 * v], expected, 3, 2e-4f)) << name << " vertex " << v;
    }
    size_t triangles = 0;
    for (const auto& part : mesh.parts) triangles += part.triangles.size();
    std::vector<uint32_t> indices(3 * triangles);
    // A value the query would not give, so that the -1 below must have been written by it.
    int material = 99;
    // Part -1 takes all parts, one after the other in authored order, and reports material -1
    // because no single material covers them.
    ASSERT_EQ(model.GetPartTriangles(node, -1, 0, indices.data(), &material), int(triangles)) << name;
    EXPECT_EQ(material, -1);
    size_t at = 0;
    for (const auto& part : mesh.parts)
      for (const SceneTriangle& t : part.triangles)
        for (uint32_t index : t) EXPECT_EQ(indices[at++], index) << name;
  }
  int finger1 = model.FindNode("finger");
  uint32_t one[3];
  int material = 0;
  // One part with a base of 100: the second part's triangle is 4, 3, 0, so its first index becomes
  // 104.
  EXPECT_EQ(model.GetPartTriangles(finger1, 1, 100, one, &material), 1);
  EXPECT_EQ(material, m);
  EXPECT_EQ(one[0], 104u);
  // Part 2 is one past the last, and the answer is no triangles rather than an error.
  EXPECT_EQ(model.GetPartTriangles(finger1, 2, 0, one, &material), 0);
}

TEST(ModelQuery, PartTrianglesAreRelativeToTheBaseNotTheSharedBuffer) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  AuthorMesh first;
  // 600 vertices put ahead of the second mesh, so that its place in the shared buffer differs from
  // 0.
  first.positions.assign(600, {0, 0, 0});
  first.parts = {{{{0, 1, 2}}, m}};
  author.AddMesh("first", 0, 0, {Matrix34::Identity()}, first);
  AuthorMesh second;
  second.positions.assign(30, {1, 1, 1});
  // Triangle t uses vertices 3t to 3t + 2, so the indices written out in order are simply 0 to 29.
  // The resize does something only on the first round.
  for (uint32_t t = 0; t < 10; ++t) second.parts.resize(1), second.parts[0].triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
  second.parts[0].material = m;
  author.AddMesh("second", 0, 0, {Matrix34::Identity()}, second);
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(author.Finish(), model, dir));
  int node = model.FindNode("second");
  // Makes sure the case is the intended one: if the second mesh began at 0, relative and absolute
  // indices would be the same.
  EXPECT_EQ(model.meshes[model.nodes[node].index].firstVertex, 600);
  std::vector<uint32_t> indices(30);
  // A null buffer counts the triangles, and a null material pointer is allowed too.
  EXPECT_EQ(model.GetPartTriangles(node, 0, 0, nullptr, nullptr), 10);
  EXPECT_EQ(model.GetPartTriangles(node, 0, 0, indices.data(), nullptr), 10);
  for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(indices[i], i);
  EXPECT_EQ(model.GetPartTriangles(model.FindNode("layer_sentinel"), -1, 0, indices.data(), nullptr), 0);
}

TEST(ModelQuery, NodeInformationCamerasAndNames) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  int group = author.AddNode("group", 0, 2, {Matrix34::Identity()});
  author.AddMesh("mesh", group, 1, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  author.AddLight("lamp", 0, 0, {tools::TranslationMatrix(1, 2, 3)}, {1, 1, 1});
  // Three frames, the last equal to the first, so that the loop closes without a jump. The field
  // of view follows the same pattern.
  std::vector<Matrix34> eye = {tools::CameraMatrix({0, -10, 10}, {0, 0, 0}, {0, 0, 1}),
                               tools::CameraMatrix({10, 0, 0}, {0, 0, 0}, {0, 0, 1}),
                               tools::CameraMatrix({0, -10, 10}, {0, 0, 0}, {0, 0, 1})};
  author.AddCamera("Camera002", 0, eye, {40, 60, 40});
  tools::SceneFiles files = author.Finish();
  // Set on the finished files, before they are written and loaded.
  files.model.nodes[group].user_text = "free text";
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(files, model, dir));

  struct Case {
    const char* name;
    int kindBits, layer, partCount;
  };
  const Case cases[] = {{"group", 0, 2, -1}, {"mesh", kNodeBitMesh, 1, 1}, {"lamp", kNodeBitLight, 0, -1},
                        {"Camera002", kNodeBitCamera, 0, -1}};
  for (const Case& c : cases) {
    ModelNodeInfo info;
    ASSERT_TRUE(model.GetNodeInfo(model.FindNode(c.name), info)) << c.name;
    EXPECT_STREQ(info.name, c.name);
    EXPECT_EQ(info.kindBits, c.kindBits) << c.name;
    EXPECT_EQ(info.layer, c.layer) << c.name;
    EXPECT_EQ(info.partCount, c.partCount) << c.name;
  }
  ModelNodeInfo info;
  ASSERT_TRUE(model.GetNodeInfo(model.FindNode("mesh"), info));
  EXPECT_EQ(info.parent, model.FindNode("group"));
  ASSERT_TRUE(model.GetNodeInfo(model.FindNode("group"), info));
  EXPECT_STREQ(info.userText, "free text");
  // Both ends of the range: the node count is one too many and -1 is what a failed FindNode
  // returns, so its result can be passed on unchecked.
  EXPECT_FALSE(model.GetNodeInfo(int(model.nodes.size()), info));
  EXPECT_FALSE(model.GetNodeInfo(-1, info));

  // The camera looks along its node's -Z axis (the first column) with Y up (the third).
  float out[16] = {}, fov = 0;
  int camera = model.FindNode("Camera002");
  ASSERT_TRUE(model.GetCamera(camera, 0, out, &fov));
  // From (0, -10, 10) to the origin the direction is (0, 1, -1), which has length sqrt(2);
  // normalised, its parts are sqrt(0.5). The up vector (0, 1, 1) scales the same way.
  const float s = std::sqrt(0.5f);
  const float forward[3] = {out[0], out[4], out[8]}, up[3] = {out[2], out[6], out[10]};
  const float eyeAt[3] = {out[3], out[7], out[11]};
  const float expectForward[3] = {0, s, -s}, expectUp[3] = {0, s, s}, expectEye[3] = {0, -10, 10};
  EXPECT_TRUE(oztest::Near(forward, expectForward, 3));
  EXPECT_TRUE(oztest::Near(up, expectUp, 3));
  EXPECT_TRUE(oztest::Near(eyeAt, expectEye, 3));
  EXPECT_EQ(out[15], 1.0f);
  // The authored angle comes back as it is. No aspect enters at this level.
  EXPECT_EQ(fov, 40.0f);
  ASSERT_TRUE(model.GetCamera(camera, 0.5f, out, &fov));
  // Halfway between the 40 of frame 0 and the 60 of frame 1.
  EXPECT_EQ(fov, 50.0f);
  // Marked with 7 to show that a refused query leaves both outputs as they were.
  float untouched[16] = {7};
  fov = 7;
  EXPECT_FALSE(model.GetCamera(model.FindNode("mesh"), 0, untouched, &fov));
  EXPECT_EQ(untouched[0], 7.0f);
  EXPECT_EQ(fov, 7.0f);
}

// A texture object the loader hands out is pending until the probe says it is ready.
struct FakeTextures {
  // Static, because the probe is a plain function pointer and has no object to carry state in.
  static inline bool ready = false;
  static inline DeviceTexture texture;
  static bool Probe(const CRender::Image*, DeviceTexture** out) {
    if (ready) *out = &texture;
    return ready;
  }
};

TEST(ModelQuery, PendingTexturesMakeQueriesFailUntilTheyAreReady) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1}, "tex.png");
  author.AddMesh("box", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(author.Finish(), model, dir));
  // The control: with nothing pending the same lookup succeeds, so the failures below come from
  // the pending texture alone.
  ASSERT_EQ(model.FindNode("box"), 1);
  // Only the address matters, as Probe does not look at its argument.
  alignas(8) static char image[8];
  int file = model.textureMaps[model.materials[m].slots[kSlotDiffuse]].file;
  // The image, the probe and the pending count have to be set together: the count makes queries
  // look for unfinished textures, and the probe is then asked about this image.
  model.textureRefs[file].image = reinterpret_cast<CRender::Image*>(image);
  model.loader.probe = &FakeTextures::Probe;
  model.pendingTextures = 1;
  FakeTextures::ready = false;
  EXPECT_EQ(model.FindNode("box"), -1);
  EXPECT_EQ(model.FindNode(nullptr), -1);
  // A pending model answers like an empty one, 0 vertices here, so callers need no separate error
  // path.
  EXPECT_EQ(model.GetMeshVertices(1, nullptr, true), 0);
  ModelNodeInfo info;
  EXPECT_FALSE(model.GetNodeInfo(1, info));
  FakeTextures::ready = true;
  // Nothing tells the model that the texture has arrived. The lookup itself asks the probe again,
  // finishes the pending texture and then answers.
  EXPECT_EQ(model.FindNode("box"), 1);
  EXPECT_EQ(model.pendingTextures, 0);
  // The texture the probe gave out has been stored in the map, so later draws can read it there.
  EXPECT_EQ(model.textureMaps[model.materials[m].slots[kSlotDiffuse]].texture, &FakeTextures::texture);
}

TEST(ModelQuery, TransformsOfNodesOutsideTheModelAreTheIdentityAndSamplesAreCounted) {
  SceneAuthor author;
  int a = author.AddNode("a", 0, 0, {tools::TranslationMatrix(1, 0, 0)});
  // World positions again: b stands at (1, 2, 0), which is 2 along y from its parent.
  int b = author.AddNode("b", a, 0, {tools::TranslationMatrix(1, 2, 0)});
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(author.Finish(), model, dir));
  Matrix34 w;
  // Node 0 counts as outside too: it gives the identity just like an index below or beyond the
  // range.
  for (int node : {-1, 0, 999}) {
    model.GetNodeTransform(node, 1, w);
    EXPECT_TRUE(w == Matrix34::Identity()) << node;
  }
  // The counter is shared by the whole process and never starts at a known value here, so only the
  // difference counts.
  uint32_t before = gNodeSampleCount.load();
  model.GetNodeTransform(b, 0, w);
  // One sample for b and one for its parent a. Node 0 above them adds none, so the cost of a
  // transform is the node's depth.
  EXPECT_EQ(gNodeSampleCount.load() - before, 2u);
  EXPECT_EQ(w.at(1, 3), 2.0f);
}

}  // namespace
