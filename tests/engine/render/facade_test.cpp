// The render facade on a render core with the recording device: screen and bitmap frames
// with their clears and presents, the fade quads, the camera, sizes and aspects, and
// debug lines.
#include "engine/render/render.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/bitmap.h"
#include "engine/render/core/effects.h"
#include "engine/render/core/image.h"
#include "engine/render/core/render_records.h"
#include "engine/render/image_low.h"
#include "engine/window/screen.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"

namespace {

struct Size {
  int width = 0, height = 0;
  float aspect = 0;
  bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.width << " by " << s.height << ", aspect " << s.aspect;
}

class FacadeTest : public testing::Test {
 protected:
  FacadeTest() {
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
    render.InitWithCore(&core);
    previous_ = Oz3::gRender;
    Oz3::gRender = &render;
    Oz3::SetVirtualScreenSize(1024, 768);
    device.ClearLog();
  }
  ~FacadeTest() override {
    Oz3::gRender = previous_;
    Oz3::SetVirtualScreenSize(0, 0);
  }

  Size Viewport() {
    Size s;
    render.GetViewport(s.width, s.height, s.aspect);
    return s;
  }
  Size TargetSize() {
    Size s;
    render.GetTargetSize(s.width, s.height, s.aspect);
    return s;
  }

  // The RGBA bytes of the one pixel of a texture.
  std::vector<uint8_t> PixelOf(DeviceTexture* texture) {
    std::vector<uint8_t> rgba(4);
    if (!texture || !device.ReadTexture(texture, rgba.data())) return {};
    return rgba;
  }

  oztest::RecordingDevice device;
  CRender core{""};
  Oz3::Render render;

 private:
  Oz3::IRender* previous_;
};

TEST_F(FacadeTest, AScreenFrameClearsWhatItIsToldAndPresents) {
  render.BeginScreenFrame();
  EXPECT_TRUE(core.HasTarget());
  render.FinishFrame(true, true, 1, false);
  EXPECT_EQ(device.presents, 1);
  ASSERT_EQ(device.clearCalls.size(), 1u);
  EXPECT_TRUE(device.clearCalls[0].colour);
  EXPECT_TRUE(device.clearCalls[0].depth);
  EXPECT_FALSE(core.HasTarget());

  // Depth is cleared always; colour and presenting as asked.
  render.BeginScreenFrame();
  render.FinishFrame(false, false, 1, false);
  EXPECT_EQ(device.presents, 1);
  ASSERT_EQ(device.clearCalls.size(), 2u);
  EXPECT_FALSE(device.clearCalls[1].colour);
  EXPECT_TRUE(device.clearCalls[1].depth);
}

TEST_F(FacadeTest, APresentedBitmapFrameMarksItsImageForClearing) {
  Oz3::Bitmap target;
  target.CreateTarget(256, 128);
  Oz3::Image_low* image = target.GetActiveImage();
  ASSERT_TRUE(image->NeedsClear());  // a new target starts cleared
  RenderTarget* drawn = image->GetTextureObject()->renderTarget;
  ASSERT_NE(drawn, nullptr);

  // The first frame clears colour and depth of the image before anything is drawn.
  render.BeginBitmapFrame(&target);
  EXPECT_FALSE(image->NeedsClear());
  ASSERT_EQ(device.clearCalls.size(), 1u);
  EXPECT_TRUE(device.clearCalls[0].colour);
  EXPECT_TRUE(device.clearCalls[0].depth);
  EXPECT_EQ(device.clearCalls[0].target, drawn);
  EXPECT_TRUE(core.HasTarget());  // set again after the clearing frame
  EXPECT_EQ(render.GetTarget(), image);
  EXPECT_FLOAT_EQ(render.GetAspect(), 2.0f);
  EXPECT_EQ(TargetSize(), (Size{256, 128, 1.0f}));

  // Presenting only clears depth and marks the image; an image is never presented.
  render.FinishFrame(true, true, 1, false);
  EXPECT_TRUE(image->NeedsClear());
  EXPECT_EQ(device.presents, 0);
  ASSERT_EQ(device.clearCalls.size(), 2u);
  EXPECT_FALSE(device.clearCalls[1].colour);
  EXPECT_TRUE(device.clearCalls[1].depth);
  EXPECT_EQ(device.clearCalls[1].target, drawn);
  // The target is forgotten with the frame: sizes are the screen's again.
  EXPECT_EQ(render.GetTarget(), nullptr);
  EXPECT_FLOAT_EQ(render.GetAspect(), device.aspect);

  // Not presented: cleared as asked after drawing, and not marked.
  for (bool clearColour : {true, false}) {
    render.BeginBitmapFrame(&target);
    EXPECT_FALSE(image->NeedsClear());
    device.ClearLog();
    render.FinishFrame(false, clearColour, 1, false);
    EXPECT_FALSE(image->NeedsClear());
    ASSERT_EQ(device.clearCalls.size(), 1u);
    EXPECT_EQ(device.clearCalls[0].colour, clearColour);
    EXPECT_TRUE(device.clearCalls[0].depth);
  }
  // So the next frame draws on what the image holds.
  device.ClearLog();
  render.BeginBitmapFrame(&target);
  EXPECT_TRUE(device.clearCalls.empty());
  render.FinishFrame(true, true, 1, false);

  // A bitmap without an image frames the screen.
  Oz3::Bitmap empty;
  render.BeginBitmapFrame(&empty);
  EXPECT_EQ(render.GetTarget(), nullptr);
  render.FinishFrame(true, true, 1, false);
  EXPECT_EQ(device.presents, 1);
}

TEST_F(FacadeTest, TheFadeIsAQuadOverTheFrameInBlackOrWhite) {
  const struct {
    float amount;
    int quads;  // 2D draws in the frame
    uint8_t grey;
    float alpha;
  } cases[] = {{0, 0, 0, 0}, {0.5f, 1, 255, 0.5f}, {-1, 1, 0, 1}, {-0.25f, 1, 0, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    device.ClearLog();
    render.SetFade(c.amount, 0);
    render.BeginScreenFrame();
    render.FinishFrame(true, true, 1, false);
    ASSERT_EQ(static_cast<int>(device.draws.size()), c.quads);
    if (!c.quads) continue;
    const auto& draw = device.draws[0];
    EXPECT_EQ(PixelOf(draw.textures.at("diffuse")),
              (std::vector<uint8_t>{c.grey, c.grey, c.grey, 255}));
    EXPECT_EQ(draw.colour, (std::vector<float>{1, 1, 1, c.alpha}));
    // The unit square placed at -5, -5 and 10 wide and tall: any screen is covered.
    EXPECT_EQ(draw.modelMatrix, (std::vector<float>{10, 0, 0, -5, 0, 10, 0, -5, 0, 0, 1, 0}));
    // Blend mode 1: the alpha-blended 2D technique.
    EXPECT_EQ(device.Count("BeginPass " + std::string(k2DTechniqueNames[1]) + " 1"), 1);
  }

  // Init starts without a fade, and refills the fade images.
  render.SetFade(0.75f, 0);
  render.InitWithCore(&core);
  EXPECT_FLOAT_EQ(render.GetFade(), 0);
}

TEST_F(FacadeTest, TheViewportIsTheVirtualScreenOnceOneIsSet) {
  device.aspect = 1.6f;
  EXPECT_EQ(Viewport(), (Size{1024, 768, 1.0f}));
  EXPECT_EQ(TargetSize(), (Size{1024, 768, 1.0f}));
  EXPECT_FLOAT_EQ(render.GetAspect(), 1.6f);

  // Without a virtual size the window's stands in, and is kept as the virtual size; its
  // aspect is the device's over the window's shape.
  Oz3::SetVirtualScreenSize(0, 0);
  const float windowShape = float(device.windowWidth) / float(device.windowHeight);
  EXPECT_EQ(Viewport(), (Size{device.windowWidth, device.windowHeight, 1.6f / windowShape}));
  EXPECT_EQ(Oz3::GetVirtualScreenWidth(), device.windowWidth);
  EXPECT_EQ(Oz3::GetVirtualScreenHeight(), device.windowHeight);
  // The stored aspect stays with the virtual size; a device of the window's own shape
  // stores 1 again, for the tests that follow.
  Oz3::SetVirtualScreenSize(1024, 768);
  EXPECT_EQ(Viewport(), (Size{1024, 768, 1.6f / windowShape}));
  device.aspect = windowShape;
  Oz3::SetVirtualScreenSize(0, 0);
  EXPECT_EQ(Viewport().aspect, 1.0f);
}

TEST_F(FacadeTest, TheLookAtCameraUsesTheFramesAspect) {
  device.aspect = 1.6f;
  render.SetCameraLookAtFloats(1, 2, 3, 0, 0, 0, 0, 1, 0, 60, 99.0f);
  const float* eye = core.GetEyePosition();
  EXPECT_NEAR(eye[0], 1, 1e-5);
  EXPECT_NEAR(eye[1], 2, 1e-5);
  EXPECT_NEAR(eye[2], 3, 1e-5);
  Oz3::Matrix4 expected;
  Oz3::PerspectiveDegrees(expected, 60, 1.6f, 0.1f, 3000.0f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(render.GetProjection().m[i], expected.m[i]) << i;
  float view[12];
  Oz3::LookAt3x4(view, {1, 2, 3}, {0, 0, 0}, {0, 1, 0});
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(render.GetView()[i], view[i]) << i;

  // Inside a frame on an image, the image's aspect.
  Oz3::Bitmap target;
  target.CreateTarget(300, 100);
  render.BeginBitmapFrame(&target);
  render.SetCameraLookAtFloats(0, 0, 5, 0, 0, 0, 0, 1, 0, 45, 1.0f);
  Oz3::PerspectiveDegrees(expected, 45, 3.0f, 0.1f, 3000.0f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(render.GetProjection().m[i], expected.m[i]) << i;
  render.FinishFrame(true, true, 1, false);
}

TEST_F(FacadeTest, LinesAreDrawnWithTheFramesScene) {
  render.BeginScreenFrame();
  const float p1[4] = {0, 0, -5, 1}, p2[4] = {1, 2, -5, 1};
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  render.DrawLine(p1, p2, red, blue);
  render.FinishFrame(true, true, 1, false);
  ASSERT_EQ(device.lineBatches.size(), 1u);
  const std::vector<float> expected = {0, 0, -5, 1, 0, 0, 1, 1, 2, -5, 0, 0, 1, 1};
  EXPECT_EQ(device.lineBatches[0], expected);
}

TEST_F(FacadeTest, ImagesReadTheirPixelsAsArgbFromTheTopRow) {
  // A 2 by 2 texture, rows top first: red, green over blue, half-transparent white.
  const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  class TextureImage : public Oz3::Image_low {
   public:
    explicit TextureImage(const uint8_t* pixels) {
      GetTextureObject()->CreateTexture(kTextureRgba, 2, 2, pixels);
      SetSizes(2, 2, 2, 2);
    }
  };
  Oz3::Bitmap bitmap;
  bitmap.Publish(new TextureImage(rgba));
  ASSERT_TRUE(bitmap.IsReady());
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetPixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(bitmap.GetPixel(0, 1), 0xFF0000FFu);
  EXPECT_EQ(bitmap.GetPixel(1, 1), 0x80FFFFFFu);
  float channels[4];
  bitmap.GetActiveImage()->GetPixelRGBA(channels, 1, 1);
  EXPECT_FLOAT_EQ(channels[0], 1.0f);
  EXPECT_FLOAT_EQ(channels[3], 128.0f / 255.0f);
}

TEST_F(FacadeTest, QuadsDrawInModes0To5And7Only) {
  class WhiteImage : public Oz3::Image_low {
   public:
    WhiteImage() {
      const uint8_t rgba[4] = {255, 255, 255, 255};
      GetTextureObject()->CreateTexture(kTextureRgba, 1, 1, rgba);
      SetSizes(1, 1, 1, 1);
    }
  };
  Oz3::Bitmap bitmap;
  bitmap.Publish(new WhiteImage);
  ASSERT_TRUE(bitmap.IsReady());
  const float corners[16] = {-1, -1, 0, 0, -1, 1, 0, 1, 1, 1, 1, 1, 1, -1, 1, 0};
  const float colours[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const struct {
    int mode;
    bool drawn;
  } cases[] = {{-1, false}, {0, true},  {1, true},  {2, true},  {3, true}, {4, true},
               {5, true},   {6, false}, {7, true},  {8, false}, {9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    device.ClearLog();
    render.BeginScreenFrame();
    bitmap.GetActiveImage()->DrawQuad(corners, colours, c.mode);
    // Refused modes are not even queued, so that they hold no image.
    EXPECT_EQ(core.Quads2D().size(), c.drawn ? 1u : 0u);
    render.FinishFrame(true, true, 1, false);
    EXPECT_EQ(device.draws.size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(FacadeTest, ABitmapUnloadedWhileItsDrawIsQueuedIsDrawnThenFreed) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteTextFile(dir.file("picture.png"), "any bytes: the device decodes"));
  device.loadedSize = 16;
  Oz3::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Load(dir.file("picture.png")));
  ASSERT_TRUE(bitmap.IsReady());
  DeviceTexture* texture = bitmap.GetTextureObject()->texture;
  ASSERT_NE(texture, nullptr);

  render.BeginScreenFrame();
  bitmap.Draw(0, 0, 0, 0, -1, -1, 255, 0, 0xFFFFFFFF, 1, 0, 0, 4096, 4096);
  bitmap.Unload();  // the image's last reference goes with the draw still queued
  EXPECT_EQ(device.Count("DestroyTexture"), 0);
  render.FinishFrame(true, true, 1, false);
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(device.draws[0].textures.at("diffuse"), texture);
  // Its texture goes with the release list of the frame that follows.
  EXPECT_EQ(device.Count("DestroyTexture"), 0);
  render.BeginScreenFrame();
  render.FinishFrame(true, true, 1, false);
  EXPECT_EQ(device.Count("DestroyTexture"), 1);
  EXPECT_EQ(texture->glName, 0u);
}

}  // namespace
