#include "engine/render/scene/scene_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/render/scene/scene_container.h"
#include "engine/render/scene/scene_record_keys.h"
#include "tests/engine/render/scene/scene_keys_support.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/scene_writer.h"

namespace {

using oztest::HelperListKey;
using oztest::KeyOf;
using oztest::KindKey;
using oztest::PartCountKey;
using oztest::PartKey;
using tools::SceneContainerNode;

Matrix44 FileMatrix(float seed) {
  Matrix44 m;
  for (int i = 0; i < 16; ++i) m.m[i] = seed + static_cast<float>(i);
  return m;
}

// Every record kind with every field set to something other than its default: what the
// writer writes, the reader must give back field for field.
TEST(SceneRecords, EveryKindRoundTripsThroughWriterAndReader) {
  struct Case {
    const char* kind;
    std::function<void(SceneModel&)> fill;
  };
  const std::vector<Case> cases = {
      {"vertexbuffer",
       [](SceneModel& m) {
         SceneVertexBuffer v;
         v.xyz = {{1, 2, 3}, {4, 5, 6}};
         v.normal = {{0, 0, 1}};
         v.color = {{0.5f, 0.5f, 0.5f}};
         for (int i = 0; i < 16; ++i) {
           v.uvw[i] = {{float(i), 0, 1}};
           v.weight[i] = {0.25f * float(i)};
           v.bone[i] = {i, -i};
         }
         v.illumination = {0.1f};
         v.alpha = {0.9f, 0.8f};
         m.vertexBuffers = {v, v};
       }},
      {"trianglebuffer",
       [](SceneModel& m) {
         SceneTriangleBuffer t;
         t.color = {0.1f, 0.2f, 0.3f};
         t.vertexbuffer = 3;
         t.parts = {{{0, 1, 2}, {2, 1, 3}}, {}, {{7, 8, 9}}};  // an empty part keeps its place
         t.material = {4, 5, 6};
         m.triangleBuffers = {t};
       }},
      {"mesh",
       [](SceneModel& m) {
         SceneMesh s;
         s.name = "!billboard_y brick";
         s.node = 2;
         s.is_skined = 1;
         s.is_moving = 1;
         s.visibility = {1, 0, 0.5f};
         s.matrix = {FileMatrix(1), FileMatrix(2)};
         s.inv0_matrix = FileMatrix(3);
         s.trianglebuffer = 4;
         m.meshes = {s};
       }},
      {"bone",
       [](SceneModel& m) {
         SceneBone b;
         b.name = "Bone01";
         b.node = 5;
         b.matrix = {FileMatrix(4)};
         b.inv0_matrix = FileMatrix(5);
         b.dimension = {{1, 2, 3}};
         b.center = {{4, 5, 6}};
         b.anchor = {{7, 8, 9}};
         b.rotation = {{1, 0, 0}};
         b.width = 1.5f;
         b.height = 2.5f;
         b.taper = 0.5f;
         m.bones = {b};
       }},
      {"node",
       [](SceneModel& m) {
         SceneNode n;
         n.name = "Box01";
         n.type = "mesh";
         n.xref_file_name = "x.max";
         n.user_text = "shape=box";
         n.parent = 3;
         n.subnode = {4, 5};
         n.layer_number = 7;
         n.is_xref = 1;
         n.is_hide = 2;
         n.is_frozen = 3;
         n.is_renderable = 4;
         n.is_group = 5;
         n.mesh = 6;
         n.bone = 7;
         n.camera = 8;
         n.light = 9;
         n.helper = 10;
         n.wire_color = 0xFF00FF;
         n.image_multiplier = {1, 2};
         n.matrix = {FileMatrix(6), FileMatrix(7), FileMatrix(8)};
         n.inv0_matrix = FileMatrix(9);
         m.nodes = {n};
       }},
      {"material",
       [](SceneModel& m) {
         SceneMaterial s;
         s.name = "brick NO_LIGHT";
         for (int i = 0; i < SceneMaterial::kSlots; ++i) s.texture_map[i] = i % 7;
         s.shader_file = 2;
         MaxMat words;
         for (int i = 0; i < 28; ++i) words[i] = float(i) / 4;
         s.maxmat = {words, words};
         m.materials = {s};
       }},
      {"texture_map",
       [](SceneModel& m) {
         SceneTextureMap t;
         t.amt = 0.75f;
         t.uoff = {0.1f};
         t.voff = {0.2f};
         t.uscl = {1, 2};
         t.vscl = {3};
         t.blur = {0.5f};
         t.bluroff = {0.25f};
         t.chanel = 1;
         t.umirror = 1;
         t.utille = 1;
         t.vmirror = 1;
         t.vtille = 1;
         t.name = "Map #1";
         t.file = 2;
         t.autogencube = 1;
         m.textureMaps = {t};
       }},
      {"file",
       [](SceneModel& m) {
         SceneFileEntry f;
         f.file_name = "Data/textures/brick.png";
         f.data = {1, 2, 3, 0, 5};
         for (int i = 0; i < 6; ++i) f.data6[i] = {uint8_t(i), 9};
         f.only_link = 1;
         m.files = {f};
       }},
      {"camera",
       [](SceneModel& m) {
         SceneCamera c;
         c.node = 4;
         c.matrix = {FileMatrix(10)};
         c.fov_deg = {45, 50};
         c.near_clip = {0.1f};
         c.far_clip = {1000};
         m.cameras = {c};
       }},
      {"light",
       [](SceneModel& m) {
         SceneLight l;
         l.node = 1;
         l.is_omni = 1;
         l.is_direct = 2;
         l.is_spot = 3;
         l.type = 4;
         l.texture = 5;
         l.shadows = 6;
         l.on = 7;
         l.decay_start_stop = 8;
         l.decay_inv = 9;
         l.decay_inv_sqrt = 10;
         l.aspect = 1.25f;
         l.AtmosColAmt = 11;
         l.ConeDisplay = 12;
         l.Overshoot = 13;
         l.angle_small = {30};
         l.angle_big = {45};
         l.near_atten_start = {1};
         l.near_atten_end = {2};
         l.far_atten_start = {10};
         l.far_atten_end = {200};
         l.decay_start = {3};
         l.excluded = {2, 3};
         l.color = {{1, 0.5f, 0.25f}};
         l.color_shadow = {{0, 0, 0}};
         l.multiply = {2};
         l.matrix = {FileMatrix(11)};
         m.lights = {l};
       }},
      {"helper",
       [](SceneModel& m) {
         SceneHelper h;
         h.type = "dummy";
         h.p_node = {1};
         h.p_int = {2, 3};
         h.p_float = {0.5f};
         h.p_float3 = {{1, 2, 3}};
         h.p_float4 = {{1, 2, 3, 4}};
         h.p_float3x3 = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
         for (int i = 0; i < 8; ++i) h.textLists[i] = {"a" + std::to_string(i), "", "c"};
         m.helpers = {h};
       }},
      {"root",
       [](SceneModel& m) {
         m.comments = "made by hand";
         m.frames = 100;
         m.fps = 30;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SceneModel written;
    c.fill(written);
    SceneModel read;
    ASSERT_TRUE(read.Read(tools::WriteSceneModel(written)));
    EXPECT_TRUE(read == written);
  }

  // A model read again keeps its arrays' storage but none of their values: records of the
  // same kinds and counts, all at their defaults, read over a model that had every field
  // set come out as defaults, and back.
  SceneModel everything;
  for (const Case& c : cases) c.fill(everything);
  SceneModel defaults;
  VisitRecordKinds([](const char*, auto& records) { records.assign(2, {}); }, defaults);
  VisitRecordKinds(
      [](const char*, auto& records) {
        const auto first = records.at(0);
        records.resize(2, first);
      },
      everything);
  SceneModel reused;
  for (const SceneModel* model : {&everything, &defaults, &everything, &defaults}) {
    ASSERT_TRUE(reused.Read(tools::WriteSceneModel(*model)));
    EXPECT_TRUE(reused == *model);
  }
}

// Record fields as the reader takes them from container nodes written field by field, with
// the keys of the shared table (scene_format_test.cpp spells them out).
SceneModel ReadNodes(std::vector<SceneContainerNode> nodes, bool* ok = nullptr) {
  SceneModel model;
  bool read = model.Read(tools::WriteSceneContainer(nodes));
  if (ok) *ok = read;
  return model;
}

TEST(SceneRecords, TriangleListsFollowTheCountOrTheNumberedKeysPresent) {
  auto buffer = [](std::function<void(SceneContainerNode&)> fill) {
    std::vector<SceneContainerNode> nodes(2);
    nodes[0].AddArray(KindKey(&SceneModel::triangleBuffers), std::vector<int32_t>{1});
    fill(nodes[1]);
    return nodes;
  };
  const std::vector<SceneTriangle> one = {{0, 1, 2}};

  SceneModel zero = ReadNodes(buffer([](SceneContainerNode& n) { n.AddInt(PartCountKey(), 0); }));
  EXPECT_TRUE(zero.triangleBuffers.at(0).parts.empty());

  SceneModel gap = ReadNodes(buffer([&](SceneContainerNode& n) {
    n.AddInt(PartCountKey(), 3);
    n.AddArray(PartKey(0), one);
    n.AddArray(PartKey(2), one);
  }));
  ASSERT_EQ(gap.triangleBuffers.at(0).parts.size(), 3u);
  EXPECT_TRUE(gap.triangleBuffers[0].parts[1].empty());
  EXPECT_EQ(gap.triangleBuffers[0].parts[2], one);

  // Without a count the numbered keys are counted from 0 to the first missing one.
  SceneModel uncounted = ReadNodes(buffer([&](SceneContainerNode& n) {
    n.AddArray(PartKey(0), one);
    n.AddArray(PartKey(1), one);
    n.AddArray(PartKey(3), one);
  }));
  EXPECT_EQ(uncounted.triangleBuffers.at(0).parts.size(), 2u);

  bool ok = true;
  ReadNodes(buffer([](SceneContainerNode& n) { n.AddInt(PartCountKey(), -1); }), &ok);
  EXPECT_FALSE(ok);
  ReadNodes(buffer([](SceneContainerNode& n) { n.AddInt(PartCountKey(), 1232131); }), &ok);
  EXPECT_FALSE(ok);
}

TEST(SceneRecords, ValuesAreBoundedByTheirFieldsAndTextsByTheirBytes) {
  std::vector<SceneContainerNode> nodes(3);
  nodes[0].AddArray(KindKey(&SceneModel::nodes), std::vector<int32_t>{1, 2});
  nodes[0].AddArray(KindKey(&SceneModel::meshes), std::vector<int32_t>{99});
  // An over-long matrix and texture block copy only their own size; a text without NUL
  // ends with its bytes.
  std::vector<uint8_t> longMatrix(80, 0);
  for (int i = 0; i < 20; ++i) {
    float f = float(i);
    std::memcpy(&longMatrix[4 * i], &f, 4);
  }
  nodes[1].Add(KeyOf(&SceneNode::inv0_matrix), longMatrix);
  nodes[1].Add(KeyOf(&SceneNode::name), {'B', 'o', 'x'});
  nodes[1].Add(KeyOf(&SceneNode::parent), {5});  // shorter than an int
  // Two matrices and a tail.
  nodes[1].Add(KeyOf(&SceneNode::matrix), std::vector<uint8_t>(64 * 2 + 10, 0));
  // The second node has no name: it must not inherit the first one's.
  nodes[2].AddInt(KeyOf(&SceneNode::layer_number), 2);
  SceneModel model = ReadNodes(nodes);
  ASSERT_EQ(model.nodes.size(), 2u);
  EXPECT_EQ(model.nodes[0].name, "Box");
  EXPECT_EQ(model.nodes[0].inv0_matrix.m[15], 15.0f);
  EXPECT_EQ(model.nodes[0].parent, 5);
  EXPECT_EQ(model.nodes[0].matrix.size(), 2u);
  EXPECT_EQ(model.nodes[1].name, "");
  EXPECT_EQ(model.nodes[1].layer_number, 2);
  // A record whose container node does not exist keeps every default.
  ASSERT_EQ(model.meshes.size(), 1u);
  EXPECT_TRUE(model.meshes[0] == SceneMesh{});
}

// A record takes the first field of each of its keys in file order, and passes over keys
// it does not know, however many fields its node has and whichever keys repeat.
TEST(SceneRecords, TheFirstFieldOfAKeyCountsInSmallAndLargeNodes) {
  struct Case {
    const char* what;
    int fillers;  // unknown fields before the record's own
    bool repeats;  // each key written a second time, with other values, after the first
  };
  const Case cases[] = {
      {"plain node", 0, false},
      {"keys written twice", 0, true},
      {"unknown keys around", 5, false},
      {"node of a hundred unknown keys and repeats", 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SceneContainerNode> nodes(3);
    nodes[0].AddArray(KindKey(&SceneModel::nodes), std::vector<int32_t>{1});
    nodes[0].AddArray(KindKey(&SceneModel::vertexBuffers), std::vector<int32_t>{2});
    for (int i = 0; i < c.fillers; ++i) {
      nodes[1].AddInt("filler" + std::to_string(i), i);
      nodes[2].AddInt("uvw" + std::to_string(100 + i), i);
    }
    auto write = [&](int round) {
      const float f = float(round);
      nodes[1].AddText(KeyOf(&SceneNode::name), round ? "Other" : "Box");
      nodes[1].AddInt(KeyOf(&SceneNode::parent), 7 + round);
      nodes[1].AddArray(KeyOf(&SceneNode::matrix), std::vector<Matrix44>(2 + round, FileMatrix(f)));
      nodes[2].AddArray(KeyOf(&SceneVertexBuffer::xyz), std::vector<Float3>(3 + round, Float3{f, 1, 2}));
      nodes[2].AddArray(oztest::BoneChannelKey(15), std::vector<int32_t>(4 + round, 9 + round));
    };
    write(0);
    if (c.repeats) write(1);
    bool ok = false;
    SceneModel model = ReadNodes(nodes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(model.nodes.size(), 1u);
    EXPECT_EQ(model.nodes[0].name, "Box");
    EXPECT_EQ(model.nodes[0].parent, 7);
    ASSERT_EQ(model.nodes[0].matrix.size(), 2u);
    EXPECT_TRUE(model.nodes[0].matrix[1] == FileMatrix(0));
    ASSERT_EQ(model.vertexBuffers.size(), 1u);
    EXPECT_EQ(model.vertexBuffers[0].xyz.size(), 3u);
    EXPECT_EQ(model.vertexBuffers[0].bone[15], std::vector<int32_t>(4, 9));
    EXPECT_TRUE(model.vertexBuffers[0].uvw[0].empty());
  }
}

TEST(SceneRecords, AHelperListLongerThanItsNodeFailsTheRead) {
  std::vector<SceneContainerNode> nodes(2);
  nodes[0].AddArray(KindKey(&SceneModel::helpers), std::vector<int32_t>{1});
  nodes[1].AddInt(HelperListKey(3) + ".size()", 1000000);
  bool ok = true;
  ReadNodes(nodes, &ok);
  EXPECT_FALSE(ok);
}

// Records of a kind may all name one container node, each copying its arrays: the copies
// are bounded by a multiple of the file's size, so a small file cannot make the reader
// allocate without end. Records that share a node within the bound still read.
TEST(SceneRecords, CopiesOfASharedNodeAreBoundedByTheFileSize) {
  struct Case {
    const char* what;
    std::string kind;
    int records;
    std::function<void(SceneContainerNode&)> fill;
    bool readable;
  };
  const std::vector<Float3> block(64 * 1024 / sizeof(Float3), Float3{1, 2, 3});
  const Case cases[] = {
      {"2000 vertex buffers on one 64 KiB node", KindKey(&SceneModel::vertexBuffers), 2000,
       [&](SceneContainerNode& n) { n.AddArray(KeyOf(&SceneVertexBuffer::xyz), block); }, false},
      {"200 triangle buffers of 65536 empty parts each", KindKey(&SceneModel::triangleBuffers), 200,
       [](SceneContainerNode& n) { n.AddInt(PartCountKey(), SceneLimits::kMaxParts); }, false},
      {"four meshes sharing a node", KindKey(&SceneModel::meshes), 4,
       [](SceneContainerNode& n) {
         n.AddText(KeyOf(&SceneMesh::name), "shared");
         n.AddArray(KeyOf(&SceneMesh::visibility), std::vector<float>(16, 1.0f));
       },
       true},
      {"eight vertex buffers on one 64 KiB node", KindKey(&SceneModel::vertexBuffers), 8,
       [&](SceneContainerNode& n) { n.AddArray(KeyOf(&SceneVertexBuffer::xyz), block); }, true},
  };
  for (const Case& c : cases) {
    std::vector<SceneContainerNode> nodes(2);
    nodes[0].AddArray(c.kind, std::vector<int32_t>(static_cast<size_t>(c.records), 1));
    c.fill(nodes[1]);
    bool ok = !c.readable;
    SceneModel model = ReadNodes(nodes, &ok);
    EXPECT_EQ(ok, c.readable) << c.what;
    if (!c.readable) {
      EXPECT_TRUE(model == SceneModel{}) << c.what;
    } else if (c.kind == KindKey(&SceneModel::meshes)) {
      ASSERT_EQ(model.meshes.size(), 4u);
      for (const SceneMesh& mesh : model.meshes) EXPECT_EQ(mesh.name, "shared");
    } else {
      ASSERT_EQ(model.vertexBuffers.size(), 8u);
      EXPECT_EQ(model.vertexBuffers[7].xyz, block);
    }
  }
}

// A read for loading leaves out only the own tracks of nodes that take theirs from a
// mesh, bone, camera or light (references 1 to count - 1); everything else is read as in
// full, and a file whose copies are refused in full is refused for loading too.
TEST(SceneRecords, AReadForLoadingLeavesOutOnlyTheTracksOfLinkedNodes) {
  struct Case {
    const char* what;
    std::function<void(SceneContainerNode&)> link;
    bool trackKept;
  };
  const Case cases[] = {
      {"plain node", [](SceneContainerNode&) {}, true},
      {"mesh node", [](SceneContainerNode& n) { n.AddInt(KeyOf(&SceneNode::mesh), 1); }, false},
      {"bone node", [](SceneContainerNode& n) { n.AddInt(KeyOf(&SceneNode::bone), 1); }, false},
      // Cameras and lights are read after the nodes.
      {"camera node", [](SceneContainerNode& n) { n.AddInt(KeyOf(&SceneNode::camera), 1); }, false},
      {"light node", [](SceneContainerNode& n) { n.AddInt(KeyOf(&SceneNode::light), 1); }, false},
      {"mesh reference past the meshes", [](SceneContainerNode& n) { n.AddInt(KeyOf(&SceneNode::mesh), 2); }, true},
      {"negative light reference", [](SceneContainerNode& n) { n.AddInt(KeyOf(&SceneNode::light), -1); }, true},
      {"track before the mesh reference",
       [](SceneContainerNode& n) {
         n.fields.insert(n.fields.begin(), n.fields.back());
         n.fields.pop_back();
         n.AddInt(KeyOf(&SceneNode::mesh), 1);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SceneContainerNode> nodes(3);
    // Two records of each linked kind, both on node 2; node 1 is the scene node.
    for (const std::string& kind : {KindKey(&SceneModel::meshes), KindKey(&SceneModel::bones),
                                    KindKey(&SceneModel::cameras), KindKey(&SceneModel::lights)})
      nodes[0].AddArray(kind, std::vector<int32_t>{2, 2});
    nodes[0].AddArray(KindKey(&SceneModel::nodes), std::vector<int32_t>{2, 1});
    nodes[2].AddArray(KeyOf(&SceneMesh::matrix), std::vector<Matrix44>(2, FileMatrix(3)));
    nodes[1].AddText(KeyOf(&SceneNode::name), "n");
    nodes[1].AddArray(KeyOf(&SceneNode::matrix), std::vector<Matrix44>(3, FileMatrix(1)));
    c.link(nodes[1]);
    const std::vector<uint8_t> bytes = tools::WriteSceneContainer(nodes);
    SceneModel full, loaded;
    ASSERT_TRUE(full.Read(bytes));
    ASSERT_TRUE(loaded.Read(bytes, SceneReadScope::kWhatLoads));
    ASSERT_EQ(full.nodes.size(), 2u);
    EXPECT_EQ(full.nodes[1].matrix.size(), 3u);
    EXPECT_EQ(loaded.nodes[1].matrix.empty(), !c.trackKept);
    if (!c.trackKept) loaded.nodes[1].matrix = full.nodes[1].matrix;
    EXPECT_TRUE(loaded == full);
  }

  // Left out, a track still counts towards the copies of the file.
  std::vector<SceneContainerNode> shared(2);
  shared[0].AddArray(KindKey(&SceneModel::meshes), std::vector<int32_t>{1, 1});
  shared[0].AddArray(KindKey(&SceneModel::nodes), std::vector<int32_t>(2000, 1));
  shared[1].AddInt(KeyOf(&SceneNode::mesh), 1);
  shared[1].AddArray(KeyOf(&SceneNode::matrix), std::vector<Matrix44>(1024, FileMatrix(1)));
  const std::vector<uint8_t> bytes = tools::WriteSceneContainer(shared);
  SceneModel model;
  EXPECT_FALSE(model.Read(bytes));
  EXPECT_FALSE(model.Read(bytes, SceneReadScope::kWhatLoads));
  EXPECT_TRUE(model == SceneModel{});
}

// The mesh matrix clean-up.
Matrix44 Placement(float sx, float sy, float sz, float angle, float tx, float ty, float tz) {
  float c = std::cos(angle), s = std::sin(angle);
  Matrix34 m = {{c * sx, -s * sy, 0, tx, s * sx, c * sy, 0, ty, 0, 0, sz, tz}};
  return Matrix34ToFile(m);
}

Matrix34 Product(const Matrix44& x, const Matrix44& y) {
  return MultiplyMatrix34(FileToMatrix34(x), FileToMatrix34(y));
}

TEST(CleanMeshMatrices, KeepsEveryFramesProductWithTheInverseBindMatrix) {
  SceneModel model;
  SceneMesh mesh;
  mesh.matrix = {Placement(1, 2, 3, 0.3f, 1, 2, 3), Placement(1, 2, 3, 0.6f, 4, 5, 6), Placement(2, 2, 2, 0, 0, 0, 1)};
  mesh.inv0_matrix = Placement(0.5f, 1, 1, -0.1f, 0, 0, 0);
  std::vector<Matrix34> before;
  for (const Matrix44& x : mesh.matrix) before.push_back(Product(x, mesh.inv0_matrix));
  model.meshes = {mesh};
  CleanMeshMatrices(model);
  const SceneMesh& clean = model.meshes[0];
  ASSERT_EQ(clean.matrix.size(), 3u);
  for (size_t f = 0; f < 3; ++f) {
    Matrix34 after = Product(clean.matrix[f], clean.inv0_matrix);
    EXPECT_TRUE(oztest::Near(after.m, before[f].m, 12)) << "frame " << f;
  }
  // The first frame is now orthogonal with the uniform scale of its first column.
  Matrix34 first = FileToMatrix34(clean.matrix[0]);
  for (int a = 0; a < 3; ++a) {
    float len = std::sqrt(first.at(0, a) * first.at(0, a) + first.at(1, a) * first.at(1, a) + first.at(2, a) * first.at(2, a));
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    for (int b = a + 1; b < 3; ++b)
      EXPECT_NEAR(first.at(0, a) * first.at(0, b) + first.at(1, a) * first.at(1, b) + first.at(2, a) * first.at(2, b), 0, 1e-5f);
  }
  EXPECT_NEAR(first.at(0, 3), 1, 1e-6f);
}

TEST(CleanMeshMatrices, LeavesSkinnedEmptyOrthonormalAndSingularMeshesAlone) {
  SceneModel model;
  SceneMesh skinned;
  skinned.is_skined = 1;
  skinned.matrix = {Placement(1, 2, 3, 0, 0, 0, 0)};
  skinned.inv0_matrix = Placement(2, 2, 2, 0, 0, 0, 0);
  SceneMesh empty;
  empty.inv0_matrix = Placement(2, 2, 2, 0, 0, 0, 0);
  SceneMesh orthonormal;
  orthonormal.matrix = {Placement(2, 2, 2, 0.5f, 1, 2, 3)};
  orthonormal.inv0_matrix = Placement(0.5f, 0.5f, 0.5f, -0.5f, 0, 0, 0);
  SceneMesh singular;
  singular.matrix = {Placement(1, 0, 1, 0, 0, 0, 0)};
  singular.inv0_matrix = Placement(3, 3, 3, 0, 0, 0, 0);
  model.meshes = {skinned, empty, orthonormal, singular};
  SceneModel before = model;
  CleanMeshMatrices(model);
  EXPECT_TRUE(model.meshes[0] == before.meshes[0]);
  EXPECT_TRUE(model.meshes[1] == before.meshes[1]);
  EXPECT_TRUE(oztest::Near(model.meshes[2].matrix[0].m, before.meshes[2].matrix[0].m, 16));
  EXPECT_TRUE(oztest::Near(model.meshes[2].inv0_matrix.m, before.meshes[2].inv0_matrix.m, 16));
  EXPECT_TRUE(model.meshes[3] == before.meshes[3]);
}

// A read for loading comes out cleaned: the same bytes as a full read followed by the
// clean-up, for every kind of mesh the clean-up tells apart, and for a mesh whose node has
// too many fields to be read in one walk.
TEST(CleanMeshMatrices, AReadForLoadingIsAFullReadCleanedUpByteForByte) {
  SceneModel model;
  SceneMesh skewed;
  skewed.matrix = {Placement(1, 2, 3, 0.3f, 1, 2, 3), Placement(1.5f, 2, 0.5f, 0.7f, 4, 5, 6),
                   Placement(2, 2, 2, 0, 0, 0, 1)};
  skewed.matrix[0].m[1] = 0.37f;  // and sheared
  skewed.inv0_matrix = Placement(0.5f, 0.7f, 0.9f, -0.3f, 1, 1, 1);
  SceneMesh skinned = skewed;
  skinned.is_skined = 1;
  SceneMesh empty;
  empty.inv0_matrix = skewed.inv0_matrix;
  SceneMesh singular;
  singular.matrix = {Placement(1, 0, 1, 0, 0, 0, 0), skewed.matrix[1]};
  singular.inv0_matrix = skewed.inv0_matrix;
  model.meshes = {SceneMesh{}, skewed, skinned, empty, singular, skewed};
  std::vector<SceneContainerNode> nodes = tools::SceneModelNodes(model);
  // The last mesh's node is read key by key.
  for (int i = 0; i < 100; ++i) nodes.back().AddInt("filler" + std::to_string(i), i);
  const std::vector<uint8_t> bytes = tools::WriteSceneContainer(nodes);

  SceneModel cleaned, loaded;
  ASSERT_TRUE(cleaned.Read(bytes));
  CleanMeshMatrices(cleaned);
  ASSERT_TRUE(loaded.Read(bytes, SceneReadScope::kWhatLoads));
  ASSERT_EQ(loaded.meshes.size(), model.meshes.size());
  EXPECT_FALSE(cleaned.meshes[1].matrix == model.meshes[1].matrix);  // the clean-up did something
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    SCOPED_TRACE(i);
    const SceneMesh& a = cleaned.meshes[i];
    const SceneMesh& b = loaded.meshes[i];
    ASSERT_EQ(a.matrix.size(), b.matrix.size());
    for (size_t f = 0; f < a.matrix.size(); ++f)
      EXPECT_EQ(std::memcmp(a.matrix[f].m, b.matrix[f].m, sizeof a.matrix[f].m), 0) << "frame " << f;
    EXPECT_EQ(std::memcmp(a.inv0_matrix.m, b.inv0_matrix.m, sizeof a.inv0_matrix.m), 0);
  }
}

}  // namespace

namespace {

// Every frame becomes exactly the engine's product of the frame and the first frame's
// correction, -0 entries and a last column other than (0, 0, 0, 1) included.
TEST(CleanMeshMatrices, EveryFrameIsTheEnginesProductBitForBit) {
  SceneMesh mesh;
  mesh.matrix = {Placement(1, 2, 3, 0.3f, 1, 2, 3), Placement(0.7f, 2, 1.5f, -0.6f, -4, 5, 6),
                 Placement(2, 2, 2, 0, 0, 0, 1)};
  Matrix44 odd = Placement(1.25f, 3, 0.5f, 1.1f, 7, -8, 9);
  odd.m[3] = 5, odd.m[7] = -2, odd.m[11] = 0.25f, odd.m[15] = 3;  // not affine
  odd.m[1] = -0.0f;
  mesh.matrix.push_back(odd);
  mesh.inv0_matrix = Placement(0.5f, 1, 1, -0.1f, 0, 0, 0);
  Matrix34 n, f, g;
  ASSERT_TRUE(OrthonormalizeMatrix34(FileToMatrix34(mesh.matrix[0]), n, f, g));
  std::vector<Matrix44> expected;
  for (const Matrix44& x : mesh.matrix) expected.push_back(Matrix34ToFile(MultiplyMatrix34(FileToMatrix34(x), f)));
  SceneModel model;
  model.meshes = {mesh};
  CleanMeshMatrices(model);
  ASSERT_EQ(model.meshes[0].matrix.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(std::memcmp(model.meshes[0].matrix[k].m, expected[k].m, sizeof expected[k].m), 0) << "frame " << k;
}

}  // namespace
