// Meshes as the loader builds them in memory: names, index data and widths, own and shared
// vertex buffers, CPU-skinning vertices, bounds, and the layer sets.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/scene/model.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/sample_scene.h"
#include "tools/scene_author.h"

namespace {

using tools::AuthorMesh;
using tools::SceneAuthor;
using tools::SceneFiles;
using tools::TranslationMatrix;

using oztest::StripMesh;

// Writes and loads a scene for one test. The members are built before the constructor body runs,
// so the directory and an empty model exist when LoadScene fills them, and the model is destroyed
// before the directory. A failed load only leaves ok false, so a test has to assert ok before it
// looks at the model.
struct Loaded {
  oztest::TempDir dir;
  CRender::Object model;
  bool ok = false;
  explicit Loaded(const SceneFiles& files) { ok = oztest::LoadScene(files, model, dir); }
  // Goes from name to node to mesh, because a node's index within nodes is not its mesh's index
  // within meshes. Nothing is checked here: the name must belong to a node of the mesh kind, or
  // the index means something else.
  const ModelMesh& Mesh(const char* name) { return model.meshes[model.nodes[model.FindNode(name)].index]; }
};

TEST(SceneMeshes, NamesSetBillboardModeAndFog) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  // The first four names start with the billboard tag, and the letter after the underscore picks
  // the mode; "!billboardy" has no underscore and falls back to mode 1. The last two put a tag in
  // mid-name: there the billboard tag is ignored, while "!nofog" still counts.
  const char* names[] = {"!billboard_y tree", "!billboardy", "!billboard_x", "!billboard_z", "a !billboard", "sky !nofog"};
  for (const char* name : names) author.AddMesh(name, 0, 0, {Matrix34::Identity()}, StripMesh(3, m));
  Loaded scene(author.Finish());
  ASSERT_TRUE(scene.ok);
  EXPECT_EQ(scene.Mesh("!billboard_y tree").billboard, 3);
  EXPECT_EQ(scene.Mesh("!billboardy").billboard, 1);
  EXPECT_EQ(scene.Mesh("!billboard_x").billboard, 2);
  EXPECT_EQ(scene.Mesh("!billboard_z").billboard, 4);
  EXPECT_EQ(scene.Mesh("a !billboard").billboard, 0);
  EXPECT_EQ(scene.Mesh("sky !nofog").noFog, 1);
  EXPECT_EQ(scene.Mesh("a !billboard").noFog, 0);
}

TEST(SceneMeshes, IndexWidthFollowsTheLargestIndex) {
  // The pairs hold vertex counts, and the largest index is one less. So 255 vertices reach index
  // 254 and stay at 8 bits, while 256 reach index 255 and already need 16. In the same way 65529
  // is the last index kept in 16 bits and 65530 moves to 32.
  const std::pair<uint32_t, int> cases[] = {{255, 8}, {256, 16}, {65530, 16}, {65531, 32}};
  for (auto [vertices, bits] : cases) {
    SceneAuthor author;
    int m = author.AddMaterial("m", {1, 1, 1});
    author.AddMesh("strip", 0, 0, {Matrix34::Identity()}, StripMesh(vertices, m));
    Loaded scene(author.Finish());
    ASSERT_TRUE(scene.ok);
    const MeshPart& part = scene.Mesh("strip").parts.at(0);
    EXPECT_EQ(part.indexBits, bits) << "largest index " << vertices - 1;
    EXPECT_EQ(part.maxIndex, int(vertices - 1));
    EXPECT_EQ(part.minIndex, 0);
    // The strip has a single triangle whatever its vertex count, made of the first two vertices
    // and the last one, which is how three indices reach the largest index under test.
    EXPECT_EQ(part.indexCount, 3);
    EXPECT_EQ(part.material, m);
  }
}

TEST(SceneMeshes, LargeMeshesGetTheirOwnBuffersAndSmallOnesShareByFormat) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("a600", 0, 0, {Matrix34::Identity()}, StripMesh(600, m));
  // Placed between the two small meshes, so that b600 has to find a600's buffer again after a mesh
  // that does not go into it.
  author.AddMesh("big", 0, 0, {Matrix34::Identity()}, StripMesh(1025, m));
  author.AddMesh("b600", 0, 0, {Matrix34::Identity()}, StripMesh(600, m));
  AuthorMesh coloured = StripMesh(10, m);
  // One colour per vertex gives this mesh another vertex format. It is small enough to share, so
  // only the format can keep it out of a600's buffer.
  coloured.colours.assign(10, {1, 0, 0});
  author.AddMesh("coloured", 0, 0, {Matrix34::Identity()}, coloured);
  Loaded scene(author.Finish());
  ASSERT_TRUE(scene.ok);
  const ModelMesh& a = scene.Mesh("a600");
  const ModelMesh& b = scene.Mesh("b600");
  const ModelMesh& big = scene.Mesh("big");
  const ModelMesh& c = scene.Mesh("coloured");
  EXPECT_EQ(a.buffer[0], b.buffer[0]);
  EXPECT_EQ(a.firstVertex, 0);
  EXPECT_EQ(b.firstVertex, 600);
  EXPECT_EQ(b.lastVertex, 1199);
  // Part indices count from the start of the shared buffer, not from the mesh: the strip's 0, 1,
  // 599 become 600, 601, 1199 once firstVertex 600 is added. Adding firstVertex again when drawing
  // would point past the mesh.
  EXPECT_EQ(oztest::Items(b.parts[0].indices), (std::vector<uint32_t>{600, 601, 1199}));
  EXPECT_NE(big.buffer[0], a.buffer[0]);
  EXPECT_EQ(big.firstVertex, 0);
  EXPECT_EQ(big.lastVertex, 1024);
  EXPECT_EQ(scene.model.vertexBuffers[big.buffer[0]].batch, 0);
  EXPECT_NE(c.buffer[0], a.buffer[0]);
  EXPECT_EQ(c.hasColours, 1);
  EXPECT_EQ(a.hasColours, 0);
  // Position at 0, normal at 16, the vertex a multiple of 16 bytes.
  ASSERT_EQ(a.streams.size(), 2u);
  EXPECT_EQ(a.streams[0].semantic, VertexElement::kPosition);
  EXPECT_EQ(a.streams[1].semantic, VertexElement::kNormal);
  EXPECT_EQ(a.streams[1].offset, 16u);
  EXPECT_EQ(a.streams[0].stride, 32u);
  const ModelVertexBuffer& shared = scene.model.vertexBuffers[a.buffer[0]];
  EXPECT_EQ(shared.vertexCount, 1200u);
  EXPECT_EQ(shared.bytes.size(), 1200u * 32);
  float p[3];
  // The buffer is raw bytes, so the position is copied out rather than read through a cast
  // pointer. Vertex 7 of b600 is vertex 607 of the buffer, at byte 607 * 32 = 19424; the strip
  // puts vertex i at x = i.
  std::memcpy(p, &shared.bytes[(600 + 7) * 32], sizeof p);
  EXPECT_EQ(p[0], 7.0f);  // b600's eighth vertex
  EXPECT_EQ(c.streams.back().semantic, VertexElement::kColour);
  // The normal starts at 16 and takes 12 bytes, so the colour follows at 28 with no padding. The
  // end of the colour is then rounded up to a multiple of 16, which gives the stride of 48.
  EXPECT_EQ(c.streams.back().offset, 28u);
  EXPECT_EQ(c.streams.back().stride, 48u);
}

// Two meshes on one vertex buffer, with different inverse bind matrices: each takes the
// buffer's positions through its own matrix once.
TEST(SceneMeshes, ASharedVertexBufferIsTransformedOncePerMesh) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("left", 0, 0, {TranslationMatrix(-5, 0, 0)}, StripMesh(3, m));
  tools::SceneFiles files = author.Finish();
  SceneModel& s = files.model;
  // A second mesh on the first one's triangle buffer, bound at +5.
  SceneMesh right = s.meshes[1];
  // The copy keeps the first mesh's triangle buffer reference, and through it the same vertex
  // buffer. Only its name and matrices change.
  right.name = "right";
  right.matrix = {Matrix34ToFile(TranslationMatrix(5, 0, 0))};
  right.inv0_matrix = Matrix34ToFile(TranslationMatrix(-5, 0, 0));
  s.meshes.push_back(right);
  SceneNode node = s.nodes[1];
  node.name = "right";
  // The author's first mesh is record 1, so the copy just appended is record 2.
  node.mesh = 2;
  node.matrix = right.matrix;
  s.nodes.push_back(node);
  Loaded scene(files);
  ASSERT_TRUE(scene.ok);
  // Three vertices of x, y, z each, so element 3 is the x of vertex 1. With false the vertices
  // come in the mesh's own space, with true they are taken through the node's transform as well.
  float left[9], rightOut[9];
  ASSERT_EQ(scene.model.GetMeshVertices(scene.model.FindNode("left"), left, false), 3);
  ASSERT_EQ(scene.model.GetMeshVertices(scene.model.FindNode("right"), rightOut, false), 3);
  EXPECT_EQ(left[3], 1.0f);  // (x - 5) + 5: back in the mesh's own space
  // The file holds vertex 1 at 1 - 5 = -4, and -4 - 5 = -9. Had the load changed the shared
  // positions in place for "left" first, "right" would start from 1 and come out at -4.
  EXPECT_EQ(rightOut[3], -9.0f);  // the bind-pose x of -4, taken through its own +5 inverse
  ASSERT_EQ(scene.model.GetMeshVertices(scene.model.FindNode("right"), rightOut, true), 3);
  // The node's +5 undoes the mesh's own -5, which returns the vertex to its place in the file: -9
  // + 5 = -4.
  EXPECT_EQ(rightOut[3], -4.0f);
}

TEST(SceneMeshes, TrianglesNamingMissingVerticesAreDroppedAndEmptyMeshesHaveZeroBounds) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  AuthorMesh mesh = StripMesh(4, m);
  // With four vertices, index 4 is the first one out of range. 0xFFFFFFFF would pass as -1 in a
  // signed comparison against the count. One bad index drops the whole triangle, and the triangles
  // that remain keep their order.
  mesh.parts[0].triangles = {{0, 1, 2}, {0, 1, 4}, {3, 2, 1}, {0xFFFFFFFF, 0, 1}};
  author.AddMesh("holes", 0, 0, {Matrix34::Identity()}, mesh);
  // The translation is there to show that a mesh without vertices gets bounds of zero, not bounds
  // moved to its node or left at the start values of a minimum and maximum search.
  author.AddMesh("nothing", 0, 0, {TranslationMatrix(3, 3, 3)}, AuthorMesh{});
  Loaded scene(author.Finish());
  ASSERT_TRUE(scene.ok);
  EXPECT_EQ(oztest::Items(scene.Mesh("holes").parts[0].indices), (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
  const ModelMesh& nothing = scene.Mesh("nothing");
  EXPECT_EQ(nothing.VertexCount(), 0);
  EXPECT_TRUE(nothing.parts.empty());
  EXPECT_EQ(nothing.radius, 0.0f);
  EXPECT_EQ(nothing.boxMax[0], 0.0f);
  // With no vertices nothing is written, so a null output is accepted here and the count is 0.
  EXPECT_EQ(scene.model.GetMeshVertices(scene.model.FindNode("nothing"), nullptr, true), 0);
}

TEST(SceneMeshes, BoundsSurroundTheVerticesAndGrowForSkinnedMeshes) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("box", 0, 0, {TranslationMatrix(10, 0, 0)}, tools::BoxMesh(1, 2, 3, m));
  tools::SceneFiles files = author.Finish();
  Loaded plain(files);
  ASSERT_TRUE(plain.ok);
  const ModelMesh& box = plain.Mesh("box");
  EXPECT_NEAR(box.boundsCentre[0], 0.0f, 1e-6f);  // in the mesh's own space
  // The box reaches 1, 2 and 3 from its centre, so its corners lie at sqrt(1 + 4 + 9), about 3.74.
  EXPECT_NEAR(box.radius, std::sqrt(14.0f), 1e-5f);
  EXPECT_EQ(box.boxMin[1], -2.0f);
  EXPECT_EQ(box.boxMax[2], 3.0f);

  // The same scene is loaded again with only this flag changed, so any difference in the bounds
  // comes from skinning.
  files.model.meshes[1].is_skined = 1;
  Loaded skinned(files);
  ASSERT_TRUE(skinned.ok);
  const ModelMesh& grown = skinned.Mesh("box");
  EXPECT_EQ(grown.skinned, 1);
  // Skinned vertices are not taken through the inverse bind matrix: they stay at x 9..11.
  EXPECT_EQ(grown.boxMin[0], 8.0f);
  EXPECT_EQ(grown.boxMax[0], 12.0f);
  // Skinned bounds are doubled about their centre, which leaves room for vertices that bones move.
  // In x the centre is 10 and the half-width grows from 1 to 2, giving 8 to 12; the radius doubles
  // likewise.
  EXPECT_NEAR(grown.radius, 2 * std::sqrt(14.0f), 1e-4f);
}

TEST(SceneMeshes, CpuSkinnedMeshesKeepSkinVerticesAndMatchingStreamRanges) {
  Loaded scene(oztest::SkinnedScene());
  ASSERT_TRUE(scene.ok);
  const ModelMesh& a = scene.Mesh("skinA");
  const ModelMesh& b = scene.Mesh("skinB");
  EXPECT_EQ(a.cpuSkinned, 1);
  EXPECT_EQ(scene.Mesh("plain").cpuSkinned, 0);
  // The root bone is the one whose node comes first: bone 2, on node "bone1".
  EXPECT_EQ(a.rootBone, 2);
  ASSERT_EQ(a.skinVertices.size(), 4u);
  const SkinVertex& v = a.skinVertices[1];
  // The first weight is what the others leave, here 1 - 0.375 = 0.625, so the weights of a vertex
  // add up to 1 on this path. A channel the file lacks counts as 0.
  EXPECT_EQ(v.weights[0], 1.0f - (0.25f + 0.125f));
  EXPECT_EQ(v.weights[1], 0.25f);
  EXPECT_EQ(v.weights[3], 0.0f);
  EXPECT_EQ(v.bones[0], 1);
  EXPECT_EQ(v.bones[1], 2);
  EXPECT_EQ(a.skinVertices[0].bones[1], 0);  // bone 77 maps to none
  EXPECT_EQ(v.position[0], 1.0f);
  // Position and normal go to the dynamic stream 1; skinA has nothing else.
  EXPECT_EQ(a.buffer[0], -1);
  // Slot 0 names the static buffer and slot 1 the dynamic one, with -1 for a stream the mesh does
  // not have. It must be checked before it is used as an index.
  ASSERT_GE(a.buffer[1], 0);
  EXPECT_EQ(scene.model.vertexBuffers[a.buffer[1]].dynamic, 1);
  // skinB also has texture coordinates in stream 0: another format, so another batch, and
  // both of its streams start where its vertices start.
  ASSERT_GE(b.buffer[0], 0);
  EXPECT_NE(b.buffer[1], a.buffer[1]);
  // A mesh has one firstVertex for both of its streams, so the two buffers must hold the same
  // vertices at the same positions. Different counts would mean that they had drifted apart.
  EXPECT_EQ(scene.model.vertexBuffers[b.buffer[0]].vertexCount, scene.model.vertexBuffers[b.buffer[1]].vertexCount);
  EXPECT_EQ(b.firstVertex, 0);
  // Five vertices of three floats; element 12 is the x of vertex 4.
  float positions[15];
  ASSERT_EQ(scene.model.GetMeshVertices(scene.model.FindNode("skinB"), positions, false), 5);
  EXPECT_EQ(positions[12], 4.0f);
}

// A device that skins (capability bit 2) takes weights and bone indices as vertex
// elements in the one static stream; nothing is skinned on the CPU.
TEST(SceneMeshes, ADeviceThatSkinsGetsWeightsAndBonesInTheVertexLayout) {
  // Loaded takes no capability bits, so this test writes the file and calls BuildScene itself.
  oztest::TempDir dir;
  const std::string path = dir.file("skinned.3dn");
  ASSERT_TRUE(tools::WriteScene(path, oztest::SkinnedScene()));
  CRender::Object model;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(model.BuildScene(path, kCapsDeviceSkinning));
  testing::internal::GetCapturedStdout();
  const ModelMesh& a = model.meshes[model.nodes[model.FindNode("skinA")].index];
  EXPECT_EQ(a.cpuSkinned, 0);
  EXPECT_TRUE(a.skinVertices.empty());
  EXPECT_EQ(a.rootBone, 2);
  EXPECT_EQ(a.buffer[1], -1);
  ASSERT_GE(a.buffer[0], 0);
  EXPECT_EQ(model.vertexBuffers[a.buffer[0]].dynamic, 0);
  struct Want {
    uint32_t semantic, type, count, offset;
  };
  // Position is padded to 16 bytes and the rest is packed: the normal ends at 28, four weights end
  // at 44 and four bone indices at 60, which rounds up to the stride of 64.
  const Want want[] = {{VertexElement::kPosition, VertexElement::kFloat32, 3, 0},
                       {VertexElement::kNormal, VertexElement::kFloat32, 3, 16},
                       {VertexElement::kBoneWeights, VertexElement::kFloat32, 4, 28},
                       {VertexElement::kBoneIndices, VertexElement::kInt32, 4, 44}};
  ASSERT_EQ(a.streams.size(), std::size(want));
  for (size_t e = 0; e < std::size(want); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(a.streams[e].semantic, want[e].semantic);
    EXPECT_EQ(a.streams[e].type, want[e].type);
    EXPECT_EQ(a.streams[e].count, want[e].count);
    EXPECT_EQ(a.streams[e].offset, want[e].offset);
    EXPECT_EQ(a.streams[e].stride, 64u);
  }
  // Vertex 0: weights as given with channel 3 missing, bone 77 of channel 1 mapped to none.
  const uint8_t* v0 = &model.vertexBuffers[a.buffer[0]].bytes[size_t(a.firstVertex) * 64];
  float w[4];
  int32_t b[4];
  std::memcpy(w, v0 + 28, sizeof w);
  std::memcpy(b, v0 + 44, sizeof b);
  // The weights add up to 0.875 and stay that way: unlike the CPU path, this one does not
  // recompute the first weight from the others.
  EXPECT_EQ(std::vector<float>(w, w + 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 0}));
  EXPECT_EQ(std::vector<int32_t>(b, b + 4), (std::vector<int32_t>{1, 0, 0, 0}));
  // One stride further on, at byte 64 + 44 = 108 from v0, are the bone indices of vertex 1.
  std::memcpy(b, v0 + 64 + 44, sizeof b);
  EXPECT_EQ(std::vector<int32_t>(b, b + 4), (std::vector<int32_t>{1, 2, 0, 0}));
}

TEST(SceneMeshes, BonePaletteIsNodeTransformTimesInverseBindWithEntryZeroEmpty) {
  Loaded scene(oztest::SkinnedScene());
  ASSERT_TRUE(scene.ok);
  CRender::Object& model = scene.model;
  // Two bones plus entry 0, which stands for no bone.
  ASSERT_EQ(model.BonePaletteSize(), 3);
  std::vector<Matrix34> transforms(model.nodes.size());
  for (size_t n = 0; n < transforms.size(); ++n) model.GetNodeTransform(int(n), 0, transforms[n]);
  std::vector<Matrix34> palette(3);
  // Filled with something other than zero, so that the check below proves GetBonePalette clears
  // entry 0 itself. A bone reference that maps to none then adds nothing to a vertex.
  palette[0] = Matrix34::Identity();
  model.GetBonePalette(palette.data(), transforms.data());
  for (float f : palette[0].m) EXPECT_EQ(f, 0.0f);
  // Each bone at its bind pose: the palette is the identity.
  for (int b = 1; b < 3; ++b) EXPECT_TRUE(oztest::Near(palette[b].m, Matrix34::Identity().m, 12)) << b;
  // The transforms are indexed by node and the palette by bone, with boneNodes leading from one to
  // the other. The bone's inverse bind matrix moves y by -2, so a node at 5 gives 5 - 2 = 3.
  transforms[model.boneNodes[1]] = TranslationMatrix(0, 5, 0);
  model.GetBonePalette(palette.data(), transforms.data());
  EXPECT_EQ(palette[1].at(1, 3), 3.0f);
}

// Every layer set is the plain walk over all nodes: the layer's lights and meshes, every
// bone when one of those meshes is skinned, then, from the last node to the first, each
// set node's parent. Chains shared by several members and bones with ancestors included.
TEST(SceneMeshes, LayerSetsAreTheLayersMembersAndEveryAncestor) {
  auto deepChain = [] {
    tools::SceneAuthor author;
    int m = author.AddMaterial("m", {1, 1, 1});
    int parent = 0;
    // Each group becomes the parent of the next, giving nodes 1 to 4 in a single chain. The meshes
    // below join it at different depths: "upper" under node 2, "other" under node 1, the rest
    // under node 4.
    for (int d = 0; d < 4; ++d) parent = author.AddNode("group" + std::to_string(d), parent, 3, {tools::TranslationMatrix(1, 0, 0)});
    author.AddMesh("deep", parent, 1, {Matrix34::Identity()}, oztest::StripMesh(3, m));
    author.AddMesh("beside", parent, 1, {Matrix34::Identity()}, oztest::StripMesh(3, m));
    author.AddMesh("upper", 2, 1, {Matrix34::Identity()}, oztest::StripMesh(3, m));
    author.AddMesh("other", 1, 0, {Matrix34::Identity()}, oztest::StripMesh(3, m));
    author.AddMesh("top layer", parent, 2, {Matrix34::Identity()}, oztest::StripMesh(3, m));
    return author.Finish();
  };
  const std::pair<const char*, tools::SceneFiles> scenes[] = {
      {"sample", tools::SampleScene()}, {"skinned", oztest::SkinnedScene()}, {"deep chain", deepChain()}};
  for (const auto& [what, files] : scenes) {
    SCOPED_TRACE(what);
    Loaded scene(files);
    ASSERT_TRUE(scene.ok);
    const CRender::Object& model = scene.model;
    ASSERT_EQ(model.layerMasks.size(), static_cast<size_t>(model.layerCount));
    const int count = static_cast<int>(model.nodes.size());
    for (int layer = 0; layer < model.layerCount; ++layer) {
      LayerMask want;
      bool skinned = false;
      // Node 0 is not looked at as a member; it enters a set only as somebody's parent.
      for (int k = 1; k < count; ++k) {
        const ModelNode& node = model.nodes[k];
        if (node.layer != layer || (node.kind != ModelNode::kLight && node.kind != ModelNode::kMesh)) continue;
        want.set(k);
        if (node.kind == ModelNode::kMesh && model.meshes[node.index].skinned) skinned = true;
      }
      // The bones must be added before the walk over parents, or their own ancestors would be left
      // out.
      if (skinned)
        for (int16_t bone : model.boneNodes) want.set(bone);
      // Going from the last node down is enough in one pass because a parent has a lower index
      // than its children: by the time a node is reached, every child that could add it has been
      // visited.
      for (int k = count - 1; k > 0; --k)
        if (want.test(k)) want.set(model.nodes[k].parent);
      EXPECT_EQ(model.layerMasks[layer], want) << "layer " << layer;
    }
  }
}

TEST(SceneMeshes, LayerSetsHoldTheLayersMeshesAndLightsWithTheirAncestors) {
  Loaded sample(tools::SampleScene());
  ASSERT_TRUE(sample.ok);
  CRender::Object& model = sample.model;
  EXPECT_EQ(model.layerCount, 3);
  ASSERT_EQ(model.layerMasks.size(), 3u);
  int board = model.FindNode("board"), sun = model.FindNode("sun"), bricks = model.FindNode("bricks");
  int spin = model.FindNode("brick_spin"), glass = model.FindNode("brick_glass");
  EXPECT_TRUE(model.layerMasks[0].test(board));
  EXPECT_TRUE(model.layerMasks[0].test(sun));
  // Being on the layer is not enough: a camera is neither a light nor a mesh, so it does not join
  // the set.
  EXPECT_FALSE(model.layerMasks[0].test(model.FindNode("Camera001")));
  EXPECT_TRUE(model.layerMasks[1].test(spin));
  EXPECT_TRUE(model.layerMasks[1].test(bricks));  // the parent of a shown mesh
  EXPECT_FALSE(model.layerMasks[1].test(glass));
  EXPECT_TRUE(model.layerMasks[2].test(glass));
  EXPECT_TRUE(model.layerMasks[2].test(bricks));
  EXPECT_TRUE(model.layerMasks[2].test(0));
  // Three nodes each: board, sun and the root; brick_spin, bricks and the root; brick_glass,
  // bricks and the root. The total catches strays that the single tests above do not name.
  EXPECT_EQ(model.layerMasks[0].count() + model.layerMasks[1].count() + model.layerMasks[2].count(), 3u + 3u + 3u);

  Loaded skinned(oztest::SkinnedScene());
  ASSERT_TRUE(skinned.ok);
  const LayerMask& layer1 = skinned.model.layerMasks.at(1);
  EXPECT_TRUE(layer1.test(skinned.model.FindNode("bone2")));  // every bone for a skinned mesh
  EXPECT_TRUE(layer1.test(skinned.model.FindNode("bone1")));
  // No mesh on layer 2 is skinned, so the bones stay out of its set.
  EXPECT_FALSE(skinned.model.layerMasks.at(2).test(skinned.model.FindNode("bone2")));
}

TEST(SceneMeshes, AllOnLayerZeroGivesNoLayerSetsAndNegativeLayersAreHidden) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("a", 0, 0, {Matrix34::Identity()}, StripMesh(3, m));
  tools::SceneFiles files = author.Finish();
  files.model.nodes.pop_back();  // no sentinel
  Loaded flat(files);
  ASSERT_TRUE(flat.ok);
  // With every node on layer 0 there is nothing to tell apart, so the count is 0 rather than 1 and
  // no sets are built.
  EXPECT_EQ(flat.model.layerCount, 0);
  EXPECT_TRUE(flat.model.layerMasks.empty());

  // The record says hidden and the side file says layer 1; the side file's value has to win. The
  // record keeps its -3 for the loads that follow.
  files.model.nodes[1].layer_number = -3;
  files.sideFile.push_back({tools::SideFileEntry::kNode, "a", 1});
  Loaded side(files);  // the side file runs after the records are read
  ASSERT_TRUE(side.ok);
  EXPECT_EQ(side.model.nodes[1].layer, 1);
  files.sideFile[0].layer = -2;
  Loaded hidden(files);
  ASSERT_TRUE(hidden.ok);
  // Any negative layer is stored as -1, so -2 does not survive as such. A hidden node does not
  // count towards the layers either.
  EXPECT_EQ(hidden.model.nodes[1].layer, -1);
  EXPECT_EQ(hidden.model.layerCount, 0);
  // A layer number far out of range is treated as hidden too. Taken as it stands, it would ask for
  // a set for each of some 100000 layers.
  files.sideFile[0].layer = 100000;
  Loaded huge(files);
  ASSERT_TRUE(huge.ok);
  EXPECT_EQ(huge.model.nodes[1].layer, -1);
  EXPECT_EQ(huge.model.layerCount, 0);
}

}  // namespace
