// Models on the real OpenGL device on the test display: a written scene loaded through
// Oz3::Model into device buffers and drawn, with pixels probed where its meshes project;
// the texture cache sharing one texture between two models and freeing it with the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/crender.h"
#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/model.h"
#include "engine/render/model_handle.h"
#include "engine/render/texture_cache.h"
#include "tests/render/display_support.h"
#include "tests/render/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"
#include "tools/scene_author.h"

namespace {

const testing::Environment* const kObjects =
    testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

constexpr int kWidth = 200, kHeight = 100;

// A window with the fixed-function device, a current render core on it, and the texture
// cache.
class ModelDisplay : public ::testing::Test {
 protected:
  ModelDisplay() {
    Oz3::ResetWindowLayerForTesting();
    int width = kWidth, height = kHeight;
    ready = device.SetMode(1, width, height, L"") && device.Init(0);
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
    Oz3::BuildTextureCache();
  }
  ~ModelDisplay() override {
    handles.clear();
    Oz3::DestroyTextureCache();
    CRender::SetCurrent(nullptr);
    Oz3::ResetWindowLayerForTesting();
  }

  Oz3::Model& Load(const tools::SceneFiles& files, const std::string& name) {
    Oz3::Model& model = *handles.emplace_back(std::make_unique<Oz3::Model>());
    EXPECT_TRUE(tools::WriteScene(dir.file(name), files));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(model.Load(dir.file(name).c_str(), 0));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(model.IsReady());
    return model;
  }
  CRender::Object& CoreOf(Oz3::Model& model) { return model.GetObject()->Core(); }

  // A frame on the window, camera at the origin looking down -Z; not presented, so that
  // the back buffer keeps what was drawn.
  void BeginFrame() {
    core.SetTarget(nullptr, 0, 1.0f);
    Oz3::Matrix4 projection;
    Oz3::PerspectiveDegrees(projection, 90.0f, float(kWidth) / kHeight, 1.0f, 100.0f);
    const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    core.SetCamera(eye, projection, view);
  }
  void EndFrame() {
    core.RenderFrame(false, true, false);
    oztest::Finish();
  }

  Device_GL_fixed device{""};
  bool ready = false;
  CRender core{""};
  oztest::TempDir dir;
  std::vector<std::unique_ptr<Oz3::Model>> handles;
};

tools::SceneFiles TexturedBox(const std::string& texture) {
  tools::SceneAuthor author;
  int m = author.AddMaterial("crate", {1, 1, 1}, texture);
  author.AddMesh("box", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  return author.Finish();
}

TEST_F(ModelDisplay, TheTextureCacheSharesOneTextureAndFreesItWithTheLastModel) {
  ASSERT_TRUE(ready);
  const std::string texture = dir.file("crate.png");
  ASSERT_TRUE(tools::WritePicture(texture, tools::Picture(4, 4, 0x20C040FFu)));
  Oz3::Model& a = Load(TexturedBox(texture), "a.3dn");
  Oz3::Model& b = Load(TexturedBox(texture), "b.3dn");
  auto diffuse = [&](Oz3::Model& model) {
    CRender::Object& c = CoreOf(model);
    return c.textureMaps[c.materials[1].slots[kSlotDiffuse]].texture;
  };
  DeviceTexture* shared = diffuse(a);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(diffuse(b), shared);
  EXPECT_EQ(Oz3::GetTextureCache()->UserCount(texture), 2);
  const uint32_t name = shared->glName;
  ASSERT_NE(name, 0u);
  EXPECT_TRUE(oztest::IsTexture(name));
  std::vector<uint8_t> pixels(4 * 4 * 4);
  ASSERT_TRUE(device.ReadTexture(shared, pixels.data()));
  EXPECT_EQ(pixels[0], 0x20);
  EXPECT_EQ(pixels[1], 0xC0);
  EXPECT_EQ(pixels[2], 0x40);

  // The models' vertex and index data went to the device.
  const ModelMesh& mesh = CoreOf(a).meshes[1];
  ASSERT_NE(mesh.stream0, nullptr);
  ASSERT_NE(mesh.parts[0].indexBuffer, nullptr);
  std::vector<uint32_t> indices(36);
  EXPECT_EQ(device.GetIndices(1, mesh.parts[0].indexBuffer, mesh.parts[0].indexBits, 0, 36,
                              indices.data()),
            12);
  EXPECT_EQ(indices, mesh.parts[0].indices);

  a.Unload();
  EXPECT_TRUE(oztest::IsTexture(name));
  EXPECT_EQ(Oz3::GetTextureCache()->UserCount(texture), 1);
  b.Unload();
  EXPECT_FALSE(oztest::IsTexture(name));
  EXPECT_EQ(Oz3::GetTextureCache()->UserCount(texture), 0);
}

}  // namespace
