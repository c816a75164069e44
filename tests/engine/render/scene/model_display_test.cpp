// Models on the real OpenGL device on the test display: a written scene loaded through
// Oz3::Model into device buffers and drawn, with pixels probed where its meshes project;
// the texture cache sharing one texture between two models and freeing it with the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/math/matrix.h"
#include "engine/render/core/crender.h"
#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/scene/model.h"
#include "engine/render/model_handle.h"
#include "engine/render/texture_cache.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"
#include "tools/sample_scene.h"
#include "tools/scene_lint.h"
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
    // The first frame clears colour and depth, which hold nothing defined before it.
    if (ready) {
      core.SetTarget(nullptr, 0, 1.0f);
      core.RenderFrame(true, true, false);
    }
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

  // A frame through the model's camera node as the game takes it: the eye, a target ahead
  // along the first column, up the third.
  void BeginFrameThrough(Oz3::Model& model, const char* camera) {
    const float aspect = float(kWidth) / kHeight;
    float m[16], fov = 0;
    model.GetCamera(0, camera, m, &fov, aspect);
    const Oz3::Vec3 eye{m[3], m[7], m[11]};
    const Oz3::Vec3 target{eye.x + m[0], eye.y + m[4], eye.z + m[8]};
    const Oz3::Vec3 up{m[2], m[6], m[10]};
    float view[12];
    Oz3::LookAt3x4(view, eye, target, up);
    Oz3::Matrix4 projection;
    Oz3::PerspectiveDegrees(projection, fov, aspect, 0.1f, 100.0f);
    const float eyeArray[3] = {eye.x, eye.y, eye.z};
    core.SetTarget(nullptr, 0, 1.0f);
    core.SetCamera(eyeArray, projection, view);
  }
  // Draws the frame without presenting it, so that the back buffer keeps what was drawn.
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

// Whether the pixel (y from the bottom) is mostly the one channel, or black.
enum class Seen { kBlack, kRed, kGreen, kOther };
Seen At(int x, int y) {
  const oztest::Pixel p = oztest::ReadBackPixel(x, y);
  if (p.r < 8 && p.g < 8 && p.b < 8) return Seen::kBlack;
  if (p.r > 40 && p.g < p.r / 4 && p.b < p.r / 4) return Seen::kRed;
  if (p.g > 40 && p.r < p.g / 4 && p.b < p.g / 4) return Seen::kGreen;
  return Seen::kOther;
}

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
  EXPECT_EQ(indices, std::vector<uint32_t>(mesh.parts[0].indices.begin(), mesh.parts[0].indices.end()));

  // Drawn 4 in front of a camera at the origin, the box's face fills the middle of the
  // window with the texture's green.
  core.SetTarget(nullptr, 0, 1.0f);
  Oz3::Matrix4 projection;
  Oz3::PerspectiveDegrees(projection, 90.0f, float(kWidth) / kHeight, 0.5f, 100.0f);
  const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  core.SetCamera(eye, projection, view);
  b.DrawAt(0, 0, -4, 0, 0, 0, 0, nullptr, 1, 1, 1, 1, 1);
  EndFrame();
  const oztest::Pixel middle = oztest::ReadBackPixel(100, 50);
  EXPECT_GT(middle.g, 40);
  EXPECT_GT(middle.g, 2 * middle.r);
  EXPECT_GT(middle.g, 2 * middle.b);
  EXPECT_EQ(At(5, 50), Seen::kBlack);
  // The frame has drawn: neither unload below waits.

  a.Unload();
  EXPECT_TRUE(oztest::IsTexture(name));
  EXPECT_EQ(Oz3::GetTextureCache()->UserCount(texture), 1);
  b.Unload();
  EXPECT_FALSE(oztest::IsTexture(name));
  EXPECT_EQ(Oz3::GetTextureCache()->UserCount(texture), 0);
}


// A board-like scene: a red box on layer 0 left of the origin, a green one on layer 1 to
// its right, and the game camera "Camera002" looking down at them from the front.
tools::SceneFiles TwoBoxes() {
  tools::SceneAuthor author;
  int red = author.AddMaterial("red", {1, 0, 0});
  int green = author.AddMaterial("green", {0, 1, 0});
  author.AddMesh("left", 0, 0, {tools::TranslationMatrix(-3, 0, 0)}, tools::BoxMesh(1, 1, 1, red));
  author.AddMesh("right", 0, 1, {tools::TranslationMatrix(3, 0, 0)}, tools::BoxMesh(1, 1, 1, green));
  author.AddCamera("Camera002", 0, {tools::CameraMatrix({0, -10, 10}, {0, 0, 0}, {0, 0, 1})}, {90});
  return author.Finish();
}

TEST_F(ModelDisplay, AWrittenSceneDrawsWhereItsMeshesProjectThroughItsOwnCamera) {
  ASSERT_TRUE(ready);
  Oz3::Model& model = Load(TwoBoxes(), "boxes.3dn");

  // A horizontal field of view of 90 degrees puts x = +-3 at the eye's distance of 14.1
  // about 21 pixels either side of the centre.
  struct Case {
    const char* mask;
    Seen left, right;
  };
  for (const Case& c : {Case{nullptr, Seen::kRed, Seen::kGreen}, Case{"10", Seen::kRed, Seen::kBlack},
                        Case{"01", Seen::kBlack, Seen::kGreen}}) {
    SCOPED_TRACE(c.mask ? c.mask : "null");
    BeginFrameThrough(model, "Camera002");
    model.DrawAt(0, 0, 0, 0, 0, 0, 0, c.mask, 1, 1, 1, 1, 1);
    EndFrame();

    EXPECT_EQ(At(79, 50), c.left);
    EXPECT_EQ(At(121, 50), c.right);
    EXPECT_EQ(At(100, 50), Seen::kBlack);  // between the boxes
    EXPECT_EQ(At(5, 5), Seen::kBlack);
    core.SetTarget(nullptr, 0, 1.0f);
    core.RenderFrame(true, true, true);  // cleared for the next
  }
}

// The tools' sample scene, written to disk and clean by the lint, draws its board in the
// middle of the game camera's view; hiding layer 0 hides the board.
TEST_F(ModelDisplay, TheSampleSceneDrawsItsBoardThroughTheGameCamera) {
  ASSERT_TRUE(ready);
  const tools::SceneFiles sample = tools::SampleScene();
  ASSERT_TRUE(tools::LintScene(sample).empty());
  Oz3::Model& model = Load(sample, "sample.3dn");
  for (const char* mask : {static_cast<const char*>(nullptr), "0"}) {
    SCOPED_TRACE(mask ? mask : "null");
    BeginFrameThrough(model, "Camera002");
    model.Draw(Matrix34::Identity().m, 0, mask, 1, 1, 1, 1, 1);
    EndFrame();
    const oztest::Pixel middle = oztest::ReadBackPixel(kWidth / 2, kHeight / 2);
    if (mask) {
      EXPECT_EQ(At(kWidth / 2, kHeight / 2), Seen::kBlack);
    } else {
      // The board's blue, above its red and green.
      EXPECT_GT(middle.b, 20);
      EXPECT_GT(middle.b, middle.g);
      EXPECT_GT(middle.g, middle.r);
    }
    core.SetTarget(nullptr, 0, 1.0f);
    core.RenderFrame(true, true, true);
  }
}

}  // namespace
