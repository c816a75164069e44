// CPU vertex skinning without a display: the kernels against each other on random data,
// a single full weight taking exactly its bone, weights left unnormalised, the kernel
// choice by processor and layout, writes kept to the position and normal of the mesh's
// own range, skinning once per mesh and palette, and the load's bone-index check with its
// own buffers for CPU-skinned meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/render/scene/model.h"
#include "engine/render/scene/model_skin.h"
#include "tests/engine/render/core/core_support.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/scene_author.h"
#include "tools/scene_writer.h"

namespace {

using Skinning::Destination;
using Skinning::Kernel;

// How many representable floats lie between a and b.
int64_t UlpDistance(float a, float b) {
  auto ordered = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, 4);
    return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};
  };
  return std::llabs(ordered(a) - ordered(b));
}

struct RandomMesh {
  std::vector<SkinVertex> vertices;
  std::vector<Matrix34> palette;
};

RandomMesh MakeRandomMesh(size_t count, int bones, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-10, 10), weight(0, 1), element(-2, 2);
  std::uniform_int_distribution<int32_t> bone(0, bones - 1);
  RandomMesh mesh;
  mesh.palette.resize(bones);
  for (Matrix34& m : mesh.palette)
    for (float& e : m.m) e = element(random);
  mesh.vertices.resize(count);
  for (SkinVertex& v : mesh.vertices) {
    for (int c = 0; c < 3; ++c) {
      v.position[c] = value(random);
      v.normal[c] = value(random) / 10;
    }
    v.position[3] = v.normal[3] = 0;
    for (int c = 0; c < 4; ++c) {
      v.weights[c] = weight(random);
      v.bones[c] = bone(random);
    }
  }
  return mesh;
}

// A vertex layout over a byte block with guard bytes around the vertices.
struct Layout {
  size_t stride, position, normal, shift;  // shift: bytes past a 16-byte boundary
  bool nothingElse;
};
struct Written {
  std::vector<uint8_t> block;
  Destination to;
  size_t count;

  Written(const Layout& l, size_t vertices) : block(64 + l.stride * vertices + 64 + 16, 0xA5), count(vertices) {
    uintptr_t start = reinterpret_cast<uintptr_t>(block.data()) + 64;
    start = (start + 15) & ~uintptr_t{15};
    to.base = reinterpret_cast<uint8_t*>(start + l.shift);
    to.stride = l.stride;
    to.positionOffset = l.position;
    to.normalOffset = l.normal;
    to.nothingElse = l.nothingElse;
  }
  const float* Position(size_t v) const { return reinterpret_cast<const float*>(to.base + v * to.stride + to.positionOffset); }
  const float* Normal(size_t v) const { return reinterpret_cast<const float*>(to.base + v * to.stride + to.normalOffset); }
};

TEST(SkinKernels, TheChoiceFollowsTheProcessorAndTheLayout) {
  const struct {
    const char* what;
    Layout layout;
    Kernel withSse;
  } cases[] = {
      {"the loader's layout, aligned", {32, 0, 16, 0, true}, Kernel::kSseAligned},
      {"the same, shifted", {32, 0, 16, 4, true}, Kernel::kSseUnaligned},
      {"a stride off the grid", {36, 0, 16, 0, true}, Kernel::kSseUnaligned},
      {"normal first", {32, 16, 0, 0, true}, Kernel::kSseAligned},
      {"packed: the fourth lane is the normal", {24, 0, 12, 0, true}, Kernel::kPlain},
      {"no padding after the normal", {28, 0, 16, 0, true}, Kernel::kPlain},
      {"other elements in the vertex", {48, 0, 16, 0, false}, Kernel::kPlain},
  };
  const Matrix34 palette[1] = {Matrix34::Identity()};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Written w(c.layout, 1);
    EXPECT_EQ(Skinning::ChooseKernel(palette, true, w.to), c.withSse);
    EXPECT_EQ(Skinning::ChooseKernel(palette, false, w.to), Kernel::kPlain);
    EXPECT_EQ(Skinning::ChooseKernel(nullptr, true, w.to), Kernel::kBindPose);
  }
}

TEST(SkinKernels, PlainAndSseAgreeWithinAFewUlpOnRandomData) {
  const RandomMesh mesh = MakeRandomMesh(1000, 24, 7);
  const Layout plainLayout{32, 0, 16, 0, true};
  Written plain(plainLayout, mesh.vertices.size());
  Skinning::SkinPlain(mesh.vertices.data(), mesh.vertices.size(), mesh.palette.data(), 24, plain.to);
  for (const Layout& layout : {Layout{32, 0, 16, 0, true}, Layout{32, 0, 16, 8, true}, Layout{48, 16, 32, 4, true}}) {
    Written sse(layout, mesh.vertices.size());
    const Kernel kernel = Skinning::ChooseKernel(mesh.palette.data(), true, sse.to);
    ASSERT_NE(kernel, Kernel::kPlain);
    Skinning::Run(kernel, mesh.vertices.data(), mesh.vertices.size(), mesh.palette.data(), 24, sse.to);
    int64_t worst = 0;
    for (size_t v = 0; v < mesh.vertices.size(); ++v)
      for (int c = 0; c < 3; ++c) {
        worst = std::max(worst, UlpDistance(sse.Position(v)[c], plain.Position(v)[c]));
        worst = std::max(worst, UlpDistance(sse.Normal(v)[c], plain.Normal(v)[c]));
      }
    EXPECT_LE(worst, 4) << "kernel " << static_cast<int>(kernel) << ", shift " << layout.shift;
  }
}

TEST(SkinKernels, AFullFirstWeightTakesExactlyItsBoneAndWeightsAreNotRenormalised) {
  RandomMesh mesh = MakeRandomMesh(64, 8, 11);
  for (SkinVertex& v : mesh.vertices) {
    v.weights[0] = 1;
    v.weights[1] = v.weights[2] = v.weights[3] = 0;
  }
  for (Kernel kernel : {Kernel::kPlain, Kernel::kSseAligned, Kernel::kSseUnaligned}) {
    SCOPED_TRACE(static_cast<int>(kernel));
    Written w({32, 0, 16, kernel == Kernel::kSseUnaligned ? 4u : 0u, true}, mesh.vertices.size());
    Skinning::Run(kernel, mesh.vertices.data(), mesh.vertices.size(), mesh.palette.data(), 8, w.to);
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
      const SkinVertex& s = mesh.vertices[v];
      float expected[3];
      TransformPoint34(mesh.palette[s.bones[0]], s.position, expected);
      ASSERT_EQ(std::memcmp(w.Position(v), expected, 12), 0) << v;
    }
  }

  // Weights summing to a half halve the place: nothing scales them back to one.
  std::vector<Matrix34> identity(2, Matrix34::Identity());
  SkinVertex v{};
  v.position[0] = 4, v.position[1] = -2, v.position[2] = 6;
  v.normal[2] = 1;
  v.weights[0] = 0.25f, v.weights[1] = 0.25f;
  v.bones[1] = 1;
  for (Kernel kernel : {Kernel::kPlain, Kernel::kSseAligned}) {
    Written w({32, 0, 16, 0, true}, 1);
    Skinning::Run(kernel, &v, 1, identity.data(), 2, w.to);
    EXPECT_EQ(w.Position(0)[0], 2.0f);
    EXPECT_EQ(w.Position(0)[1], -1.0f);
    EXPECT_EQ(w.Position(0)[2], 3.0f);
    EXPECT_EQ(w.Normal(0)[2], 0.5f);  // not normalised either
  }
}

TEST(SkinKernels, OnlyThePositionAndNormalOfEachVertexAreWritten) {
  const RandomMesh mesh = MakeRandomMesh(5, 4, 3);
  for (Kernel kernel : {Kernel::kBindPose, Kernel::kPlain, Kernel::kSseUnaligned}) {
    SCOPED_TRACE(static_cast<int>(kernel));
    // Position at 0, normal at 16, a texture coordinate's worth of other data at 32.
    Written w({48, 0, 16, 4, kernel != Kernel::kSseUnaligned}, 5);
    Skinning::Run(kernel, mesh.vertices.data(), 5, mesh.palette.data(), 4, w.to);
    const uint8_t* end = w.to.base + 5 * w.to.stride;
    for (const uint8_t* p = w.block.data(); p < w.block.data() + w.block.size(); ++p) {
      const size_t at = static_cast<size_t>(p - w.to.base) % w.to.stride;
      const bool inside = p >= w.to.base && p < end;
      // The SSE kernel also fills the float after each of them, which is padding here.
      const bool written = inside && (at < (kernel == Kernel::kSseUnaligned ? 32u : 28u)) &&
                           (at < 12 || at >= 16 || kernel == Kernel::kSseUnaligned);
      if (!written) {
        ASSERT_EQ(*p, 0xA5) << "byte " << (p - w.block.data());
      }
    }
    if (kernel == Kernel::kBindPose) {
      EXPECT_EQ(std::memcmp(w.Normal(4), mesh.vertices[4].normal, 12), 0);
    }
  }
}

// The eight-float kernel must give the four-float kernel's bits, padding floats included,
// and write nothing else, for every count, layout and bone index; -0 results stay -0.
TEST(SkinKernels, BothSseWidthsWriteTheSameBitsAndNothingElse) {
  if (!Skinning::HasWideSse()) GTEST_SKIP() << "no AVX on this processor";
  RandomMesh mesh = MakeRandomMesh(37, 6, 5);
  mesh.vertices[3].bones[2] = -1;  // outside the palette: bone 0
  mesh.vertices[4].bones[0] = 6;
  mesh.vertices[6].weights[0] = mesh.vertices[6].weights[1] = 0;
  mesh.vertices[6].weights[2] = mesh.vertices[6].weights[3] = 0;
  struct Case {
    Layout layout;
    size_t count;
  };
  const Case cases[] = {
      {{32, 0, 16, 0, true}, 37}, {{32, 0, 16, 0, true}, 1}, {{32, 0, 16, 0, true}, 3},
      {{32, 16, 0, 0, true}, 7},  {{32, 0, 16, 4, true}, 37}, {{36, 0, 20, 0, true}, 5},
      {{48, 4, 24, 8, true}, 9},  {{32, 0, 16, 12, true}, 2},
  };
  for (const Case& c : cases) {
    for (bool aligned : {true, false}) {
      if (aligned && Skinning::ChooseKernel(mesh.palette.data(), true, Written(c.layout, 1).to) != Kernel::kSseAligned)
        continue;
      SCOPED_TRACE(testing::Message() << "stride " << c.layout.stride << ", shift " << c.layout.shift
                                      << ", count " << c.count << (aligned ? ", aligned" : ", unaligned"));
      Written narrow(c.layout, c.count), wide(c.layout, c.count);
      Skinning::SkinSseNarrow(mesh.vertices.data(), c.count, mesh.palette.data(), 6, narrow.to, aligned);
      Skinning::SkinSseWide(mesh.vertices.data(), c.count, mesh.palette.data(), 6, wide.to, aligned);
      ASSERT_EQ(narrow.block, wide.block);
    }
  }

  // A -0 normal through the identity stays -0 in every component.
  std::vector<Matrix34> identity(1, Matrix34::Identity());
  SkinVertex v{};
  v.normal[0] = v.normal[1] = v.normal[2] = -0.0f;
  v.weights[0] = 1;
  Written w({32, 0, 16, 0, true}, 1);
  Skinning::SkinSseWide(&v, 1, identity.data(), 1, w.to, true);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::signbit(w.Normal(0)[c])) << c;
}

// A device that counts what skinning locks.
class LockCountingDevice : public oztest::RecordingDevice {
 public:
  void* LockVertexBuffer(DataBuffer* buffer, int mode) override {
    ++locks;
    lastMode = mode;
    return oztest::RecordingDevice::LockVertexBuffer(buffer, mode);
  }
  int locks = 0, lastMode = -1;
};

// A CPU-skinned mesh as the loader lays it out: stream 1 holds position and normal, 32
// bytes a vertex; its range starts at vertex `first` of the buffer.
struct SkinnedMesh {
  LockCountingDevice device;
  ModelMesh mesh;
  std::vector<uint8_t>* bytes = nullptr;

  SkinnedMesh(const RandomMesh& source, int first) {
    const int n = static_cast<int>(source.vertices.size());
    mesh.cpuSkinned = 1;
    mesh.skinVertices = source.vertices;
    mesh.firstVertex = first;
    mesh.lastVertex = first + n - 1;
    mesh.stream1 = device.CreateVertexBuffer(32 * (first + n + 1), true);
    bytes = &device.BufferOf(mesh.stream1)->bytes;
    std::fill(bytes->begin(), bytes->end(), 0xA5);
    VertexElement position, normal;
    position.stride = normal.stride = 32;
    position.count = normal.count = 3;
    normal.offset = 16;
    normal.semantic = VertexElement::kNormal;
    VertexElement uv;  // stream 0's
    uv.semantic = VertexElement::kTexCoord;
    uv.stride = 8;
    mesh.streams = {uv, position, normal};
    mesh.elementStream = {0, 1, 1};
  }
  const float* Position(int v) const { return reinterpret_cast<const float*>(bytes->data() + 32 * (mesh.firstVertex + v)); }
};

TEST(MeshSkin, SkinsOncePerPaletteUntilTheFrameForgetsIt) {
  const RandomMesh source = MakeRandomMesh(6, 3, 5);
  SkinnedMesh s(source, 2);
  const Matrix34* a = source.palette.data();
  s.mesh.Skin(&s.device, a, 3, a);
  EXPECT_EQ(s.device.locks, 1);
  EXPECT_EQ(s.device.lastMode, 2);
  float expected[3];
  Written plain({32, 0, 16, 0, true}, 6);
  Skinning::SkinPlain(source.vertices.data(), 6, a, 3, plain.to);
  std::memcpy(expected, plain.Position(5), 12);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(s.Position(5)[c], expected[c], 1e-4f);
  // The vertices before the mesh's range and after it are not touched.
  for (int i = 0; i < 64; ++i) ASSERT_EQ((*s.bytes)[i], 0xA5) << i;
  for (size_t i = 32 * 8; i < s.bytes->size(); ++i) ASSERT_EQ((*s.bytes)[i], 0xA5) << i;

  // The second item of the mesh with the same palette: nothing to do.
  s.mesh.Skin(&s.device, a, 3, a);
  EXPECT_EQ(s.device.locks, 1);
  // Another palette skins again; so does the same one once the next frame's submission
  // has forgotten it.
  std::vector<Matrix34> other = source.palette;
  s.mesh.Skin(&s.device, other.data(), 3, other.data());
  EXPECT_EQ(s.device.locks, 2);
  s.mesh.lastPalette = nullptr;
  s.mesh.Skin(&s.device, other.data(), 3, other.data());
  EXPECT_EQ(s.device.locks, 3);

  // No palette: the bind pose, also once per frame, even after the frame forgot the key.
  s.mesh.Skin(&s.device, nullptr, 3, nullptr);
  EXPECT_EQ(s.device.locks, 4);
  EXPECT_EQ(std::memcmp(s.Position(5), source.vertices[5].position, 12), 0);
  s.mesh.Skin(&s.device, nullptr, 3, nullptr);
  EXPECT_EQ(s.device.locks, 4);
  s.mesh.lastPalette = nullptr;
  s.mesh.Skin(&s.device, nullptr, 3, nullptr);
  EXPECT_EQ(s.device.locks, 5);

  // Meshes that are not skinned on the CPU are left alone.
  s.mesh.cpuSkinned = 0;
  s.mesh.Skin(&s.device, other.data(), 3, &s);
  EXPECT_EQ(s.device.locks, 5);
}

// The render core skins a CPU-skinned mesh as it draws its first item of the frame.
class CoreSkinning : public oztest::CoreTest {
 protected:
  CoreSkinning() : model(counting) {
    core.AttachDevice(&counting);
    const int material = model.AddMaterial("m");
    for (int i = 0; i < 2; ++i) {
      mesh = model.AddMesh(material);
      ModelMesh& m = model.Mesh(mesh);
      m.skinned = m.cpuSkinned = 1;
      m.skinVertices = source.vertices;
      m.lastVertex = static_cast<int>(source.vertices.size()) - 1;
      m.stream1 = counting.CreateVertexBuffer(32 * source.vertices.size(), true);
      VertexElement position, normal;
      position.stride = normal.stride = 32;
      normal.offset = 16;
      normal.semantic = VertexElement::kNormal;
      m.streams = {position, normal};
      m.elementStream = {1, 1};
    }
    model.object.boneNodes.resize(source.palette.size());
  }
  void SubmitSkinned(int which, const Matrix34* palette) {
    RenderItem item;
    item.model = &model.object;
    item.mesh = which;
    item.bonePalette = palette;
    core.AddModelNode(item, oztest::Translation(0, 0, -5), Matrix34::Identity(), nullptr, 0);
  }
  const float* Position(int which, int v) {
    return reinterpret_cast<const float*>(counting.BufferOf(model.Mesh(which).stream1)->bytes.data() + 32 * v);
  }

  RandomMesh source = MakeRandomMesh(4, 3, 9);
  LockCountingDevice counting;
  oztest::TestModel model;
  int mesh = 0;
};

TEST_F(CoreSkinning, TheSameMeshTwiceWithOnePaletteIsSkinnedOnce) {
  const Matrix34* palette = source.palette.data();
  SubmitSkinned(0, palette);
  SubmitSkinned(0, palette);
  SubmitSkinned(1, palette);
  EndFrame();
  EXPECT_EQ(counting.drawCount, 3);
  EXPECT_EQ(counting.locks, 2);  // once for each mesh
  float expected[3];
  Written plain({32, 0, 16, 0, true}, 4);
  Skinning::SkinPlain(source.vertices.data(), 4, palette, 3, plain.to);
  std::memcpy(expected, plain.Position(2), 12);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(Position(1, 2)[c], expected[c], 1e-4f);

  // The next frame skins again, though its palette may sit where the last one did.
  BeginFrame();
  SubmitSkinned(0, palette);
  EndFrame();
  EXPECT_EQ(counting.locks, 3);
}

// Two CPU-skinned meshes, two plain ones, all small enough to share buffers, and bones on
// two nodes; one vertex names bone 9, and another -1, of the three the scene has.
tools::SceneFiles FourMeshScene() {
  tools::SceneAuthor author;
  const int m = author.AddMaterial("m", {1, 1, 1});
  const int bone1 = author.AddNode("bone1", 0, 0, {tools::TranslationMatrix(0, 1, 0)});
  author.AddNode("bone2", bone1, 0, {tools::TranslationMatrix(0, 2, 0)});
  for (const char* name : {"skinA", "skinB", "plainA", "plainB"})
    author.AddMesh(name, 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  tools::SceneFiles files = author.Finish();
  SceneModel& s = files.model;
  s.bones.resize(3);
  s.bones[1].node = bone1;
  s.bones[2].node = bone1 + 1;
  s.bones[1].inv0_matrix = Matrix34ToFile(tools::TranslationMatrix(0, -1, 0));
  s.bones[2].inv0_matrix = Matrix34ToFile(tools::TranslationMatrix(0, -3, 0));
  s.bones[1].matrix = s.nodes[bone1].matrix;
  s.bones[2].matrix = s.nodes[bone1 + 1].matrix;
  s.nodes[bone1].bone = 1;
  s.nodes[bone1 + 1].bone = 2;
  for (int mesh : {1, 2}) {
    s.meshes[mesh].is_skined = 1;
    SceneVertexBuffer& vb = s.vertexBuffers[s.triangleBuffers[s.meshes[mesh].trianglebuffer].vertexbuffer];
    const size_t n = vb.xyz.size();
    vb.bone[0].assign(n, 1);
    vb.bone[1].assign(n, 2);
    vb.weight[0].assign(n, 0.75f);
    vb.weight[1].assign(n, 0.25f);
  }
  SceneVertexBuffer& a = s.vertexBuffers[s.triangleBuffers[s.meshes[1].trianglebuffer].vertexbuffer];
  a.bone[1][3] = 9;
  a.bone[0][5] = -1;
  return files;
}

// Writes the scene and builds it in memory, as a load does before its upload; what the
// load printed.
std::string LoadFourMeshScene(const std::string& path, CRender::Object& model) {
  if (!tools::WriteScene(path, FourMeshScene())) return "not written";
  testing::internal::CaptureStdout();
  model.BuildScene(path);
  return testing::internal::GetCapturedStdout();
}

TEST(SkinnedSceneLoad, BoneIndicesOutsideTheSceneBecomeBoneZeroWithWeightZero) {
  oztest::TempDir dir;
  const std::string path = dir.file("skinned.3dn");
  CRender::Object model;
  const std::string out = LoadFourMeshScene(path, model);
  ASSERT_TRUE(model.IsLoaded()) << out;
  const ModelMesh& a = model.meshes[model.nodes[model.FindNode("skinA")].index];
  ASSERT_EQ(a.cpuSkinned, 1);
  EXPECT_EQ(a.skinVertices[3].bones[1], 0);
  EXPECT_EQ(a.skinVertices[3].weights[1], 0.0f);
  EXPECT_EQ(a.skinVertices[3].bones[0], 1);  // the rest of the vertex stays
  EXPECT_EQ(a.skinVertices[3].weights[0], 0.75f);
  EXPECT_EQ(a.skinVertices[5].bones[0], 0);
  EXPECT_EQ(a.skinVertices[5].weights[0], 0.0f);
  EXPECT_EQ(a.skinVertices[4].bones[1], 2);
  EXPECT_EQ(a.skinVertices[4].weights[1], 0.25f);
  EXPECT_NE(out.find("\nScene \"" + path + "\": mesh \"skinA\" has 2 bone indices outside its 3 bones (the first 9)"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("mesh \"skinB\""), std::string::npos) << "skinB has none";
}

TEST(SkinnedSceneLoad, EachCpuSkinnedMeshHasBuffersOfItsOwn) {
  oztest::TempDir dir;
  CRender::Object model;
  const std::string out = LoadFourMeshScene(dir.file("skinned.3dn"), model);
  ASSERT_TRUE(model.IsLoaded()) << out;
  auto mesh = [&](const char* name) -> const ModelMesh& {
    return model.meshes[model.nodes[model.FindNode(name)].index];
  };
  const ModelMesh& a = mesh("skinA");
  const ModelMesh& b = mesh("skinB");
  // Skinning one rewrites its whole stream 1: the other's vertices are elsewhere.
  ASSERT_GE(a.buffer[1], 0);
  ASSERT_GE(b.buffer[1], 0);
  EXPECT_NE(a.buffer[1], b.buffer[1]);
  EXPECT_NE(a.buffer[0], b.buffer[0]);
  for (const ModelMesh* skinned : {&a, &b}) {
    EXPECT_EQ(skinned->firstVertex, 0);
    EXPECT_EQ(model.vertexBuffers[skinned->buffer[1]].batch, 0);
    EXPECT_EQ(static_cast<int>(model.vertexBuffers[skinned->buffer[1]].vertexCount), skinned->VertexCount());
  }
  // Plain small meshes of one format still share a batch.
  EXPECT_EQ(mesh("plainA").buffer[0], mesh("plainB").buffer[0]);
  EXPECT_EQ(model.vertexBuffers[mesh("plainA").buffer[0]].batch, 1);
}

}  // namespace
