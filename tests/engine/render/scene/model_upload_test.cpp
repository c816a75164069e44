// The device half of a load, through the recording device: vertex and index buffers with
// the bytes built in memory, textures from the resource loader or decoded by the device,
// their release on unload, and a load that fails half way giving everything back.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/render/core/image.h"
#include "engine/render/scene/model.h"
#include "tests/engine/render/scene/scene_support.h"

namespace {

using oztest::SceneCore;
using oztest::StripMesh;
using tools::SceneAuthor;
using tools::SceneFiles;

// A resource loader handing out images that each hold a device texture.
class CountingLoader final : public CRender::Object::ResourceLoader {
 public:
  // Logs every request first, then makes an image only for a name not seen before. Asking for
  // brick.png twice gives two entries in loads but one image, one device texture and the same
  // pointer both times.
  CRender::Image* Load(const char* name, int flags) override {
    loads.emplace_back(name, flags);
    auto& image = images[name];
    if (!image) {
      image = std::make_unique<CRender::Image>();
      image->texture = SceneCore().device.MakeTexture(4, 4);
    }
    return image.get();
  }
  // Only notes the pointer. The image and its texture stay in images, so giving an image back does
  // not lower the device's count of live textures.
  void Release(CRender::Image* image) override { released.push_back(image); }

  // The lambdas capture nothing, so the loader travels as the first member and comes back to the
  // first two as their argument. The third is given the image alone.
  CRender::Object::LoaderTriple Triple() {
    return {this, [](ResourceLoader* l, const char* n, int f) { return l->Load(n, f); },
            [](ResourceLoader* l, CRender::Image* i) { l->Release(i); },
            [](const CRender::Image* i, DeviceTexture** t) {
              *t = i->texture;
              // The texture is written out even when the answer is false, so a caller must go by
              // the return value and not by the pointer.
              return !notReady;
            }};
  }

  // Static because the probe receives no loader to read it from. It is therefore shared by all
  // loaders, and a test that sets it has to clear it again.
  static inline bool notReady = false;  // the probe says every image is still loading
  std::vector<std::pair<std::string, int>> loads;
  std::vector<CRender::Image*> released;
  // Owns the images whose raw pointers the model holds. Tests declare the loader before the model,
  // so the model is destroyed first and can still release through it.
  std::map<std::string, std::unique_ptr<CRender::Image>> images;
};

// Writes the scene into dir and loads it with the progress output swallowed. A failed write also
// answers false, and a null loader means the model gets no triple at all.
bool LoadWith(const SceneFiles& files, CRender::Object& model, const oztest::TempDir& dir,
              CountingLoader* loader, const std::string& name = "scene.3dn") {
  if (!tools::WriteScene(dir.file(name), files)) return false;
  // This triple ends with the call, while the model is polled and unloaded afterwards, so the
  // loader behind it must outlive the model but the triple need not.
  CRender::Object::LoaderTriple triple;
  if (loader) triple = loader->Triple();
  testing::internal::CaptureStdout();
  const bool ok = model.Load(dir.file(name), loader ? &triple : nullptr);
  testing::internal::GetCapturedStdout();
  return ok;
}

TEST(ModelUpload, VertexBuffersHoldTheBytesBuiltInMemoryAndStreamsPointAtThem) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("a", 0, 0, {Matrix34::Identity()}, StripMesh(600, m));
  author.AddMesh("b", 0, 0, {Matrix34::Identity()}, StripMesh(600, m));
  // The two meshes of 600 vertices are expected to share one buffer although they hold 1200
  // together, while this one of 1025 must land in another.
  author.AddMesh("big", 0, 0, {Matrix34::Identity()}, StripMesh(1025, m));
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(author.Finish(), model, dir));
  ASSERT_EQ(model.device, &SceneCore().device);

  for (const ModelVertexBuffer& buffer : model.vertexBuffers) {
    ASSERT_NE(buffer.device, nullptr);
    const auto& bytes = SceneCore().device.BufferOf(buffer.device)->bytes;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), buffer.bytes);
  }
  for (const ModelMesh& mesh : model.meshes) {
    // A mesh without streams has nothing to compare, and is passed over before its buffer[0] is
    // used as an index.
    if (mesh.streams.empty()) continue;
    EXPECT_EQ(mesh.stream0, model.vertexBuffers[mesh.buffer[0]].device);
    for (const VertexElement& e : mesh.streams) EXPECT_EQ(e.buffer, mesh.stream0);
  }
  // Two steps: the name gives a node, and the node's index gives the mesh. FindNode answers -1
  // while a model is not ready, so this relies on the load being complete.
  const ModelMesh& a = model.meshes[model.nodes[model.FindNode("a")].index];
  const ModelMesh& b = model.meshes[model.nodes[model.FindNode("b")].index];
  const ModelMesh& big = model.meshes[model.nodes[model.FindNode("big")].index];
  EXPECT_EQ(a.stream0, b.stream0);  // one batch
  EXPECT_NE(big.stream0, a.stream0);
}

TEST(ModelUpload, SkinnedMeshesGetTheirDynamicStreamOnItsOwnBuffer) {
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(oztest::SkinnedScene(), model, dir));
  const ModelMesh& b = model.meshes[model.nodes[model.FindNode("skinB")].index];
  // Both are checked for null first, since one null stream would also pass the inequality below.
  ASSERT_NE(b.stream0, nullptr);
  ASSERT_NE(b.stream1, nullptr);
  EXPECT_NE(b.stream0, b.stream1);
  // elementStream tells for each vertex element which buffer it reads: zero means stream0,
  // anything else the dynamic stream1.
  for (size_t j = 0; j < b.streams.size(); ++j)
    EXPECT_EQ(b.streams[j].buffer, b.elementStream[j] ? b.stream1 : b.stream0) << j;
}

// The index buffer of each width reads back, through the device, as the part's indices.
TEST(ModelUpload, IndexBuffersReadBackAsThePartsIndicesAtEachWidth) {
  struct Case {
    uint32_t vertices;
    int bits;
  };
  // The width is not simply the smallest that fits the highest index: 256 vertices end at index
  // 255, which fits 8 bits, yet 16 are expected, and 65531 end at 65530, yet 32 are expected.
  for (const Case& c : {Case{255, 8}, Case{256, 16}, Case{65531, 32}}) {
    SceneAuthor author;
    int m = author.AddMaterial("m", {1, 1, 1});
    tools::AuthorMesh strip = StripMesh(c.vertices, m);
    strip.parts[0].triangles.push_back({2, 1, 0});
    author.AddMesh("strip", 0, 0, {Matrix34::Identity()}, strip);
    oztest::TempDir dir;
    CRender::Object model;
    ASSERT_TRUE(oztest::LoadScene(author.Finish(), model, dir)) << c.vertices;
    // Mesh 0 is a dummy without vertices, so the first authored mesh is number 1.
    const MeshPart& part = model.meshes[1].parts[0];
    EXPECT_EQ(part.indexBits, c.bits);
    ASSERT_NE(part.indexBuffer, nullptr);
    // The buffer holds the indices tightly packed: 300 indices take 300 bytes at 8 bits, 600 at 16
    // and 1200 at 32.
    EXPECT_EQ(SceneCore().device.BufferOf(part.indexBuffer)->bytes.size(),
              part.indices.size() * size_t(c.bits) / 8);
    // Sized before the call, because GetIndices is handed only a raw pointer to write through.
    std::vector<uint32_t> back(part.indices.size());
    EXPECT_EQ(SceneCore().device.GetIndices(1, part.indexBuffer, part.indexBits, 0,
                                            part.indexCount, back.data()),
              2);
    EXPECT_EQ(back, oztest::Items(part.indices)) << c.bits;
  }
}

TEST(ModelUpload, TexturesComeFromTheLoaderByNameOrFromTheDeviceForEmbeddedFiles) {
  SceneAuthor author;
  int brick = author.AddMaterial("brick", {1, 1, 1}, "brick.png");
  int again = author.AddMaterial("again", {1, 1, 1}, "brick.png");
  int glass = author.AddMaterial("glass", {1, 1, 1}, "glass.png");
  author.AddMesh("a", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, brick));
  author.AddMesh("b", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, again));
  author.AddMesh("c", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, glass));
  SceneFiles files = author.Finish();
  // The scene's own file entries, not the library's (which makes one per material slot).
  files.library.clear();
  // The glass texture travels inside the scene.
  SceneFileEntry& embedded = files.model.files[files.model.textureMaps[files.model.materials[glass].texture_map[16]].file];
  // Bytes in the entry are what send this texture to the device instead of the loader. The
  // reference points into files.model.files and is read again after the load, so that list must
  // not grow in between.
  embedded.data = {'P', 'N', 'G', 7};
  // Both brick materials name one file entry.
  const int32_t brickMap = files.model.materials[brick].texture_map[16];
  files.model.textureMaps[files.model.materials[again].texture_map[16]].file =
      files.model.textureMaps[brickMap].file;

  oztest::TempDir dir;
  CountingLoader loader;
  CRender::Object model;
  // The device is shared by the tests, so what earlier loads recorded is dropped before counting
  // this one's.
  SceneCore().device.loadedTextureFiles.clear();
  ASSERT_TRUE(LoadWith(files, model, dir, &loader));
  ASSERT_EQ(loader.loads.size(), 1u);  // one file entry, asked for once
  EXPECT_EQ(loader.loads[0], std::make_pair(std::string("brick.png"), 2));
  ASSERT_EQ(SceneCore().device.loadedTextureFiles.size(), 1u);
  EXPECT_EQ(SceneCore().device.loadedTextureFiles[0], embedded.data);

  DeviceTexture* fromLoader = loader.images["brick.png"]->texture;
  // Follows a material's diffuse slot to its texture map, and the map to the texture it ended up
  // with.
  auto mapTexture = [&](int material) {
    return model.textureMaps[model.materials[material].slots[kSlotDiffuse]].texture;
  };
  EXPECT_EQ(mapTexture(brick), fromLoader);
  EXPECT_EQ(mapTexture(again), fromLoader);
  // A null texture would also differ from the loader's, so it is ruled out first.
  ASSERT_NE(mapTexture(glass), nullptr);
  EXPECT_NE(mapTexture(glass), fromLoader);
  EXPECT_TRUE(model.IsReady());

  // Unloading gives the loader's texture back and destroys the device's own.
  const int texturesBefore = SceneCore().device.LiveTextures();
  ASSERT_TRUE(model.Unload());
  // Released once, matching the single request, although two materials draw with it.
  EXPECT_EQ(loader.released, std::vector<CRender::Image*>{loader.images["brick.png"].get()});
  // One fewer, not two: the glass texture is destroyed, while the brick one remains with the
  // loader.
  EXPECT_EQ(SceneCore().device.LiveTextures(), texturesBefore - 1);
  EXPECT_EQ(model.device, nullptr);
}

TEST(ModelUpload, NoLoaderOrAFailedDecodeLeavesTheMapWithoutTextureButTheModelReady) {
  SceneAuthor author;
  int brick = author.AddMaterial("brick", {1, 1, 1}, "brick.png");
  author.AddMesh("a", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, brick));
  SceneFiles files = author.Finish();
  oztest::TempDir dir;
  CRender::Object linked;
  ASSERT_TRUE(LoadWith(files, linked, dir, nullptr));
  EXPECT_EQ(linked.textureMaps[linked.materials[brick].slots[kSlotDiffuse]].texture, nullptr);
  EXPECT_TRUE(linked.IsReady());

  files.model.files.back().data = {1, 2, 3};
  // Makes the device's decode fail. The result is kept in a variable so that the shared device is
  // set back to 1 before an assertion can leave the test.
  SceneCore().device.loadedSize = 0;
  CRender::Object broken;
  const bool loaded = LoadWith(files, broken, dir, nullptr, "broken.3dn");
  SceneCore().device.loadedSize = 1;
  ASSERT_TRUE(loaded);
  EXPECT_EQ(broken.textureMaps[broken.materials[brick].slots[kSlotDiffuse]].texture, nullptr);
  EXPECT_TRUE(broken.IsReady());
}

TEST(ModelUpload, TexturesStillLoadingKeepTheModelNotReadyUntilTheyAreDone) {
  SceneAuthor author;
  int brick = author.AddMaterial("brick", {1, 1, 1}, "brick.png");
  author.AddMesh("a", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, brick));
  oztest::TempDir dir;
  CountingLoader loader;
  CRender::Object model;
  // Set before the load, so that the probe already answers "not ready" when the load first asks.
  CountingLoader::notReady = true;
  ASSERT_TRUE(LoadWith(author.Finish(), model, dir, &loader));
  EXPECT_EQ(model.pendingTextures, 1);
  EXPECT_FALSE(model.IsReady());
  // The node was loaded, but lookups find nothing while a texture is pending.
  EXPECT_EQ(model.FindNode("a"), -1);
  CountingLoader::notReady = false;
  // No other call comes between clearing the flag and this one, so IsReady itself has to ask the
  // probe again.
  EXPECT_TRUE(model.IsReady());
  EXPECT_EQ(model.textureMaps[model.materials[brick].slots[kSlotDiffuse]].texture,
            loader.images["brick.png"]->texture);
}

TEST(ModelUpload, UnloadDestroysEveryBufferAndTheModelLoadsAgain) {
  oztest::TempDir dir;
  CRender::Object model;
  const int before = SceneCore().device.LiveBuffers();
  ASSERT_TRUE(oztest::LoadScene(oztest::SkinnedScene(), model, dir));
  EXPECT_GT(SceneCore().device.LiveBuffers(), before);
  ASSERT_TRUE(model.Unload());
  EXPECT_EQ(SceneCore().device.LiveBuffers(), before);
  // Matching live counts would not reveal a destroy of a buffer the device does not know, so that
  // is counted apart.
  EXPECT_EQ(SceneCore().device.unknownDestroys, 0);
  EXPECT_FALSE(model.IsReady());
  EXPECT_TRUE(model.nodes.empty());
  EXPECT_EQ(model.progressTotal, 0);

  ASSERT_TRUE(oztest::LoadScene(oztest::SkinnedScene(), model, dir));
  // Loading over a loaded model gives the first load's buffers back.
  const int loaded = SceneCore().device.LiveBuffers();
  ASSERT_TRUE(oztest::LoadScene(oztest::SkinnedScene(), model, dir));
  EXPECT_EQ(SceneCore().device.LiveBuffers(), loaded);
  EXPECT_EQ(SceneCore().device.unknownDestroys, 0);
}

// Whichever buffer the device fails to make, the load fails and gives back what it made.
TEST(ModelUpload, ABufferTheDeviceCannotMakeFailsTheLoadAndReleasesTheRest) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteScene(dir.file("s.3dn"), oztest::SkinnedScene()));
  oztest::RecordingDevice& device = SceneCore().device;
  const int before = device.LiveBuffers();
  // Measured by one load that succeeds, so the loop below follows the scene if its number of
  // buffers changes. The inner scope destroys that model before the failing loads begin.
  int total;
  {
    CRender::Object model;
    device.buffersMade = 0;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(model.Load(dir.file("s.3dn"), nullptr));
    testing::internal::GetCapturedStdout();
    total = device.buffersMade;
  }
  ASSERT_GT(total, 3);
  // With allowed at 0 the very first buffer fails, and at total - 1 only the last does. At total
  // the load would succeed, so the loop stops short of it.
  for (int allowed = 0; allowed < total; ++allowed) {
    CRender::Object model;
    device.buffersMade = 0;
    device.buffersBeforeFailure = allowed;
    testing::internal::CaptureStdout();
    const bool loaded = model.Load(dir.file("s.3dn"), nullptr);
    testing::internal::GetCapturedStdout();
    // Lifts the limit again straight after the load, as the device is shared.
    device.buffersBeforeFailure = -1;
    EXPECT_FALSE(loaded) << allowed;
    EXPECT_EQ(model.device, nullptr);
    EXPECT_FALSE(model.IsReady());
    // Checked while the model is still alive, so the failed load itself must have given the
    // buffers back, not the destructor.
    EXPECT_EQ(device.LiveBuffers(), before) << allowed;
  }
  EXPECT_EQ(device.unknownDestroys, 0);
}

TEST(ModelUpload, NothingLoadsWithoutACoreWithADevice) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteScene(dir.file("s.3dn"), oztest::SkinnedScene()));
  CRender::Object model;
  CRender::SetCurrent(nullptr);
  EXPECT_FALSE(model.Load(dir.file("s.3dn"), nullptr));
  // A core that was never given a device, the second way for a load to have nowhere to put its
  // buffers.
  CRender bare("");
  CRender::SetCurrent(&bare);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(model.Load(dir.file("s.3dn"), nullptr));
  std::string out = testing::internal::GetCapturedStdout();
  // Restored before the checks: other tests need the shared core, and bare is a local that would
  // leave the current pointer dangling.
  CRender::SetCurrent(&SceneCore().core);
  EXPECT_EQ(out, "");  // not even the progress line
  EXPECT_FALSE(model.IsLoaded());
}

}  // namespace
