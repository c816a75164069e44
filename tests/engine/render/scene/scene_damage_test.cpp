// Scenes from outside: every reference between records out of range, and every truncation
// of a small scene, must load cleanly or fail cleanly (these run under the sanitizers).
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/scene/model.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/scene_author.h"

namespace {

using tools::SceneFiles;

// A small scene with one of everything the loader reads: a textured mesh below a plain
// node, a skinned mesh on two bones, a light and a camera.
SceneFiles SmallScene() {
  // Record 0 of a kind is a placeholder, so the first added record gets number 1. With this order
  // of calls the group is node 1, the box node 2 and the bone node 3, while the box has mesh 1 and
  // triangle buffer 1. The damage cases below use these numbers directly, so a record added in
  // between would shift them.
  tools::SceneAuthor author;
  int brick = author.AddMaterial("brick", {1, 0, 0}, "brick.png");
  int group = author.AddNode("group", 0, 0, {tools::TranslationMatrix(0, 0, 1), tools::TranslationMatrix(0, 1, 1)});
  author.AddMesh("box", group, 0, {tools::TranslationMatrix(1, 0, 0), tools::TranslationMatrix(2, 0, 0)},
                 tools::BoxMesh(0.5f, 0.5f, 0.5f, brick), {1, 1});
  int bone = author.AddNode("bone", 0, 0, {Matrix34::Identity(), Matrix34::Identity()});
  author.AddMesh("skin", 0, 1, {Matrix34::Identity(), Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, brick), {1, 1});
  author.AddLight("lamp", 0, 0, {tools::TranslationMatrix(0, 0, 9), tools::TranslationMatrix(0, 0, 9)}, {1, 1, 1});
  author.AddCamera("Camera001", 0, {tools::CameraMatrix({0, -5, 5}, {0, 0, 0}, {0, 0, 1}),
                                    tools::CameraMatrix({0, -5, 5}, {0, 0, 0}, {0, 0, 1})}, {45, 45});
  SceneFiles files = author.Finish();
  SceneModel& s = files.model;
  // The skin is set up by hand on the finished records. Bone 0 stays an empty record and bone 1 is
  // tied to its node in both directions: the bone names the node, and the node names the bone.
  s.bones.resize(2);
  s.bones[1].node = bone;
  s.bones[1].matrix = s.nodes[bone].matrix;
  s.nodes[bone].bone = 1;
  // This relies on the skin being the last mesh added. Its vertices are reached through the mesh's
  // triangle buffer, which names the vertex buffer.
  SceneMesh& skin = s.meshes.back();
  skin.is_skined = 1;
  SceneVertexBuffer& vb = s.vertexBuffers[s.triangleBuffers[skin.trianglebuffer].vertexbuffer];
  // Channel 0 needs one entry per vertex. All vertices follow bone 1 with full weight, so a vertex
  // that later reads bone 0 must have been changed by the loader.
  vb.bone[0].assign(vb.xyz.size(), 1);
  vb.weight[0].assign(vb.xyz.size(), 1.0f);
  return files;
}

// Runs every query on every node, so that what the load let through is also read.
void QueryEverything(CRender::Object& model) {
  // One slot per node, filled in the loop below, because the bone palette at the end is computed
  // from the transforms of all nodes.
  std::vector<Matrix34> transforms(model.nodes.size());
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    int node = static_cast<int>(n);
    ModelNodeInfo info;
    model.GetNodeInfo(node, info);
    // The first call, without a buffer, only gives the count, and the second fills three floats
    // per vertex. A negative count is raised to 0, since it would otherwise turn into a huge
    // vector size.
    std::vector<float> vertices(3 * std::max(0, model.GetMeshVertices(node, nullptr, true)));
    model.GetMeshVertices(node, vertices.data(), true);
    std::vector<uint32_t> indices(3 * std::max(0, model.GetPartTriangles(node, -1, 0, nullptr, nullptr)));
    int material;
    model.GetPartTriangles(node, -1, 5, indices.data(), &material);
    // Asked of nodes that are not cameras too. The results are not checked: the point is that the
    // reads stay within bounds.
    float camera[16], fov;
    model.GetCamera(node, 0.5f, camera, &fov);
    model.GetNodeTransform(node, 1.5f, transforms[n]);
  }
  // Must come after the node loop, which fills the transforms read here.
  std::vector<Matrix34> palette(model.BonePaletteSize());
  model.GetBonePalette(palette.data(), transforms.data());
  for (size_t i = 0; i < model.materials.size(); ++i)
    for (int slot = 0; slot < ModelMaterial::kSlots; ++slot) model.TextureFileName(int(i), slot);
  for (const ModelTextureMap& map : model.textureMaps) {
    float m[16];
    map.GetMatrix(3.5f, m);
  }
}

// Each case breaks one kind of reference in a fresh scene and loads it from disk. Only a bad
// parent fails the load; the other references are dropped or replaced, and the model must then
// survive all queries.
TEST(SceneDamage, ReferencesOutOfRangeFailTheLoadOrMapToNone) {
  struct Case {
    const char* what;
    std::function<void(SceneModel&)> damage;
    bool loads;
    // Null where surviving the load and the queries is all that is asked.
    std::function<void(CRender::Object&)> check;
  };
  // Looked up by name, then through the node's index into the meshes, so it is valid only while
  // the box's node still refers to its mesh.
  auto box = [](CRender::Object& m) -> const ModelMesh& { return m.meshes[m.nodes[m.FindNode("box")].index]; };
  const std::vector<Case> cases = {
      {"node mesh", [](SceneModel& s) { s.nodes[2].mesh = 99; }, true,
       [](CRender::Object& m) { EXPECT_EQ(m.nodes[m.FindNode("box")].kind, ModelNode::kPlain); }},
      {"node camera", [](SceneModel& s) { s.nodes.back().camera = -4; }, true, nullptr},
      {"node light", [](SceneModel& s) {
         // Light 0 means none, so only nodes that have a light are damaged.
         for (SceneNode& n : s.nodes) if (n.light) n.light = 1000;
       }, true, [](CRender::Object& m) { EXPECT_EQ(m.nodes[m.FindNode("lamp")].kind, ModelNode::kPlain); }},
      {"node bone", [](SceneModel& s) { s.nodes[3].bone = 50; }, true, nullptr},
      {"node parent", [](SceneModel& s) { s.nodes[2].parent = 100; }, false, nullptr},
      {"node parent negative", [](SceneModel& s) { s.nodes[2].parent = -1; }, false, nullptr},
      {"mesh triangle buffer", [](SceneModel& s) { s.meshes[1].trianglebuffer = 77; }, true,
       [&](CRender::Object& m) {
         // The box keeps its mesh, but with no parts and no vertices.
         EXPECT_TRUE(box(m).parts.empty());
         EXPECT_EQ(box(m).VertexCount(), 0);
       }},
      {"triangle buffer vertex buffer", [](SceneModel& s) { s.triangleBuffers[1].vertexbuffer = -1; }, true,
       [&](CRender::Object& m) { EXPECT_EQ(box(m).parts.at(0).indexCount, 0); }},
      {"part material", [](SceneModel& s) { s.triangleBuffers[1].material[0] = 42; }, true,
       [&](CRender::Object& m) { EXPECT_EQ(box(m).parts.at(0).material, -1); }},
      {"missing part material", [](SceneModel& s) { s.triangleBuffers[1].material.clear(); }, true,
       [&](CRender::Object& m) { EXPECT_EQ(box(m).parts.at(0).material, -1); }},
      {"triangle vertex", [](SceneModel& s) { s.triangleBuffers[1].parts[0][0] = {0, 1, 1000000}; }, true,
       [&](CRender::Object& m) { EXPECT_EQ(box(m).parts.at(0).indexCount, 33); }},
      {"vertex bone", [](SceneModel& s) {
         // Covers both ends of the range: 99 is past the two bones and -5 is below zero. Buffers
         // without a bone channel are skipped.
         for (SceneVertexBuffer& vb : s.vertexBuffers) if (!vb.bone[0].empty()) vb.bone[0][0] = 99, vb.bone[0][1] = -5;
       }, true, [](CRender::Object& m) {
         const ModelMesh& skin = m.meshes[m.nodes[m.FindNode("skin")].index];
         // Both bad numbers become bone 0, while the untouched third vertex keeps bone 1.
         EXPECT_EQ(skin.skinVertices.at(0).bones[0], 0);
         EXPECT_EQ(skin.skinVertices.at(1).bones[0], 0);
         EXPECT_EQ(skin.skinVertices.at(2).bones[0], 1);
       }},
      {"bone node", [](SceneModel& s) { s.bones[1].node = 500; }, true,
       [](CRender::Object& m) { EXPECT_EQ(m.boneNodes.at(1), 0); }},
      {"light node", [](SceneModel& s) { s.lights[1].node = -1; }, true, nullptr},
      {"texture map file", [](SceneModel& s) { s.textureMaps[1].file = 9; }, true,
       [](CRender::Object& m) {
         // The map itself survives with file -1, and material 1, which uses it, then reports no
         // file name.
         EXPECT_EQ(m.textureMaps.at(1).file, -1);
         EXPECT_EQ(m.TextureFileName(1, kSlotDiffuse), nullptr);
       }},
      {"material slot", [](SceneModel& s) { s.materials[1].texture_map[kSlotDiffuse] = 77; }, true, nullptr},
      {"record node index", [](SceneModel& s) { s.meshes[1].node = 12345; }, true, nullptr},
      {"huge layer", [](SceneModel& s) { s.nodes[2].layer_number = 0x7FFFFFFF; }, true,
       [](CRender::Object& m) { EXPECT_EQ(m.nodes[m.FindNode("box")].layer, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that damage never adds up.
    SceneFiles files = SmallScene();
    files.library.clear();  // the library would rebuild the texture references
    c.damage(files.model);
    oztest::TempDir dir;
    CRender::Object model;
    // A mismatch ends the whole test, because the checks below need a model in the expected state.
    ASSERT_EQ(oztest::LoadScene(files, model, dir), c.loads);
    if (!c.loads) {
      EXPECT_FALSE(model.IsLoaded());
      continue;
    }
    if (c.check) c.check(model);
    QueryEverything(model);
  }
}

// Writes every shorter prefix of a file's bytes in its place and calls check(cut length);
// the whole file is put back afterwards. The loads' progress lines are swallowed.
void ForEveryCut(const std::string& path, const std::function<bool(size_t)>& check) {
  // Read before the loop, which overwrites the file.
  std::vector<unsigned char> whole = oztest::ReadBytes(path);
  // GoogleTest allows one stdout capture at a time, so the check passed in must not start its own.
  testing::internal::CaptureStdout();
  // Runs from the empty file up to one byte short of the whole, so the complete file is not among
  // the cuts.
  for (size_t n = 0; n < whole.size(); ++n) {
    oztest::WriteBytes(path, std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
    // Leaves the loop rather than the function, so the capture is still ended and the file
    // restored.
    if (!check(n)) break;
  }
  testing::internal::GetCapturedStdout();
  oztest::WriteBytes(path, whole);
}

// One model object takes all the failing loads and then the good one, so a failed load must also
// leave the object fit for use again.
TEST(SceneDamage, EveryTruncationOfASmallSceneFailsCleanly) {
  SceneFiles files = SmallScene();
  oztest::TempDir dir;
  const std::string path = dir.file("cut.3dn");
  ASSERT_TRUE(tools::WriteScene(path, files));
  CRender::Object model;
  ForEveryCut(path, [&](size_t n) {
    // A failed load is the wanted result here, and returning true moves on to the next cut. The
    // first cut that loads stops the sweep.
    if (!model.Load(path, nullptr)) return true;
    ADD_FAILURE() << "a scene cut at " << n << " bytes loaded";
    return false;
  });
  testing::internal::CaptureStdout();
  // The result is kept in a variable so that the capture has ended before the assertion can leave
  // the test.
  bool loaded = model.Load(path, nullptr);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  QueryEverything(model);
}

// The same sweep over the library beside the scene: a damaged library is ignored and the
// scene's own materials stand.
TEST(SceneDamage, EveryTruncationOfItsLibraryLeavesTheScenesMaterials) {
  SceneFiles files = SmallScene();
  oztest::TempDir dir;
  const std::string path = dir.file("lib.3dn");
  ASSERT_TRUE(tools::WriteScene(path, files));
  CRender::Object model;
  // The library's path is the scene's with "mat" appended, here lib.3dnmat. The scene file itself
  // stays whole.
  ForEveryCut(path + "mat", [&](size_t n) {
    bool loaded = model.Load(path, nullptr);
    // The name is asked for only after a successful load; a null pointer then fails the
    // expectation below.
    const std::string* file = loaded ? model.TextureFileName(1, kSlotDiffuse) : nullptr;
    EXPECT_TRUE(file && *file == "brick.png") << "library cut at " << n;
    // Only a failed load ends the sweep. A wrong texture name is recorded and the next cut is
    // still tried.
    return loaded;
  });
}

}  // namespace
