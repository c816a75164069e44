// The fixed-function device on the test display, through the render core and images where
// they exist: what its passes leave in the back buffer, read pixel by pixel with a small
// tolerance. 2D blend modes over a known background, 2D coverage for both pixel aspects,
// a lit, lightmapped, self-illuminated part, culling of mirrored models, textures upright
// whichever way their rows run, and particles back to front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/render/core/crender.h"
#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/core/image.h"
#include "tests/support/device_scene.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"

namespace {

const testing::Environment* const kObjects =
    testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr int kTolerance = 4;

using oztest::Rgb;

// The back-buffer pixel at (x, y), y from the bottom, against the expected colour.
testing::AssertionResult PixelNear(int x, int y, Rgb expected) {
  return oztest::Near(oztest::ReadBackPixel(x, y), expected, kTolerance,
                      "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

class FixedDisplay : public testing::Test {
 protected:
  void TearDown() override { scene_.reset(); }

  // A window of width x height with the core on it; callers wrap it in
  // ASSERT_NO_FATAL_FAILURE. The first frame clears it to black.
  void Open(int width, int height) {
    scene_ = std::make_unique<oztest::DeviceScene>(oztest::DeviceScene::Kind::kFixed);
    ASSERT_TRUE(scene_->Open(width, height));
    device_ = &static_cast<Device_GL_fixed&>(scene_->device());
    core_ = &scene_->core();
  }

  // An image of pixels 0xRRGGBBAA, rows top first.
  CRender::Image& Image(int width, int height, const std::vector<uint32_t>& rgba) {
    return scene_->Image(width, height, rgba);
  }
  CRender::Image& Colour(uint32_t rgba) { return scene_->Colour(rgba); }
  void EndFrame() { scene_->EndFrame(); }

  std::unique_ptr<oztest::DeviceScene> scene_;
  Device_GL_fixed* device_ = nullptr;
  CRender* core_ = nullptr;
};

TEST_F(FixedDisplay, TwoDBlendModesOverAKnownBackground) {
  ASSERT_NO_FATAL_FAILURE(Open(64, 64));
  oztest::ExpectTwoDBlendModes(*scene_, true, kTolerance);
}

TEST_F(FixedDisplay, AQuadCoversItsRectangleForBothPixelAspects) {
  ASSERT_NO_FATAL_FAILURE(Open(200, 100));
  CRender::Image& white = Colour(0xFFFFFFFF);
  constexpr Rgb kOn = {255, 255, 255}, kOff = {0, 0, 0};
  // Pixels as wide as tall on a 2:1 window: screen units span the whole width.
  core_->SetTarget(nullptr, 0, 2);
  white.Draw2D(0.25f, 0.25f, 0.5f, 0.5f, kWhite, 0);
  EndFrame();
  EXPECT_TRUE(PixelNear(100, 50, kOn));
  EXPECT_TRUE(PixelNear(55, 30, kOn));
  EXPECT_TRUE(PixelNear(145, 70, kOn));
  EXPECT_TRUE(PixelNear(45, 50, kOff));
  EXPECT_TRUE(PixelNear(155, 50, kOff));
  EXPECT_TRUE(PixelNear(100, 20, kOff));  // y from the bottom: below the quad
  EXPECT_TRUE(PixelNear(100, 80, kOff));

  // A pixel aspect of 1 keeps the square's shape: one screen unit is the height, centred.
  core_->SetTarget(nullptr, 0, 1);
  core_->RenderFrame(true, true, false);  // clears for the next
  core_->SetTarget(nullptr, 0, 1);
  white.Draw2D(0.25f, 0.25f, 0.5f, 0.5f, kWhite, 0);
  EndFrame();
  EXPECT_TRUE(PixelNear(100, 50, kOn));
  EXPECT_TRUE(PixelNear(80, 50, kOn));
  EXPECT_TRUE(PixelNear(120, 50, kOn));
  EXPECT_TRUE(PixelNear(70, 50, kOff));
  EXPECT_TRUE(PixelNear(130, 50, kOff));
}

// A picture of one colour in a plain fill is cleared into its rectangle instead of drawn:
// the same pixels as the draw, at whole and at fractional edges, for both pixel aspects and
// through corners as well as placements. Anything else about it is drawn.
TEST_F(FixedDisplay, AOneColourFillSetsThePixelsItsDrawWould) {
  ASSERT_NO_FATAL_FAILURE(Open(200, 100));
  CRender::Image& drawn = Colour(0x3080C0FF);
  CRender::Image& filled = Colour(0x3080C0FF);
  drawn.texture->uniform = 0;  // made of one colour, it would be filled too
  filled.texture->uniform = 1;
  const uint8_t texel[4] = {0x30, 0x80, 0xC0, 0xFF};
  std::copy(texel, texel + 4, filled.texture->texel);
  const auto frame = [&](CRender::Image& image, float pixelAspect, const float tint[4]) {
    core_->SetTarget(nullptr, 0, pixelAspect);
    image.Draw2D(0.1f, 0.2f, 0.3f, 0.25f, tint, 0);
    image.Draw2D(0.503f, 0.117f, 0.2914f, 0.3333f, tint, 0);
    const float corners[16] = {0.05f, 0.6f, 0, 0, 0.05f, 0.93f, 0, 1, 0.41f, 0.93f, 1, 1, 0.41f, 0.6f, 1, 0};
    image.DrawQuad2D(corners, tint, 0);
    EndFrame();
    std::vector<uint8_t> pixels = oztest::ReadBackRect(0, 0, 200, 100);
    core_->SetTarget(nullptr, 0, 1);
    core_->RenderFrame(true, true, false);  // cleared for the next
    return pixels;
  };
  for (float pixelAspect : {1.0f, 2.0f}) {
    SCOPED_TRACE(pixelAspect);
    const std::vector<uint8_t> a = frame(drawn, pixelAspect, kWhite);
    const std::vector<uint8_t> b = frame(filled, pixelAspect, kWhite);
    EXPECT_TRUE(a == b);
    EXPECT_GT(std::count(a.begin(), a.end(), uint8_t{0x80}), 1000);
  }
  // Tinted, it is drawn as tinted.
  const float half[4] = {0.5f, 0.5f, 0.5f, 1};
  const std::vector<uint8_t> tinted = frame(filled, 1, half);
  EXPECT_EQ(std::count(tinted.begin(), tinted.end(), uint8_t{0x80}), 0);
  EXPECT_GT(std::count(tinted.begin(), tinted.end(), uint8_t{0x40}), 1000);
}

// Drives the device as the core does for one part: a quad over the whole window at z 0,
// lit from straight above.
class FixedDeviceDraw : public FixedDisplay {
 protected:
  void Set(const char* name, std::initializer_list<float> values) { scene_->Set(name, values); }
  void Bind(const char* name, CRender::Image* image) { scene_->Bind(name, image); }
  void Prepare() { scene_->Prepare(nullptr, 10); }
  // Counter-clockwise on the screen unless turned.
  void Draw(const char* technique, bool light, bool clockwise = false) {
    scene_->Draw(technique, {}, {.light = light, .clockwise = clockwise});
  }
};

TEST_F(FixedDeviceDraw, ALitLightmappedSelfIlluminatedPart) {
  ASSERT_NO_FATAL_FAILURE(Open(64, 64));
  CRender::Image& diffuse = Colour(0x808080FF);
  CRender::Image& lightmap = Colour(0x8040FFFF);
  CRender::Image& glow = Colour(0x1A1A1AFF);
  device_->Clear(0, 0, 0, true, true);
  Prepare();
  Bind("diffuse", &diffuse);
  Bind("lightmap", &lightmap);
  Bind("selfillum", &glow);
  Draw("main", true);
  // Lit base 128 (the light straight above), times twice the lightmap, plus the glow.
  EXPECT_TRUE(PixelNear(32, 32, {128 + 26, 64 + 26, 255}));

  // Without the light only the ambient, which is black here, lights the base.
  device_->Clear(0, 0, 0, true, true);
  Bind("lightmap", nullptr);
  Draw("main", false);
  EXPECT_TRUE(PixelNear(32, 32, {26, 26, 26}));
  // And with it, lit base and glow alone.
  device_->Clear(0, 0, 0, true, true);
  Draw("main", true);
  EXPECT_TRUE(PixelNear(32, 32, {128 + 26, 128 + 26, 128 + 26}));
}

TEST_F(FixedDeviceDraw, AMirroredModelMatrixCullsFrontFaces) {
  ASSERT_NO_FATAL_FAILURE(Open(64, 64));
  auto drawn = [&](bool mirrored, bool clockwise) {
    device_->Clear(0, 0, 0, true, true);
    Prepare();
    Set("global_ambient", {1, 1, 1, 1});
    Set("color_ambient", {1, 1, 1, 1});  // white by the ambient alone
    if (mirrored) Set("model_matrix", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    Draw("main", false, clockwise);
    return oztest::ReadBackPixel(32, 32).r > 200;
  };
  EXPECT_TRUE(drawn(false, false));
  EXPECT_FALSE(drawn(false, true));
  // Mirroring turns the winding round: the part's front stays visible.
  EXPECT_TRUE(drawn(true, false));
  EXPECT_FALSE(drawn(true, true));
  // And back again once a plain matrix is set.
  EXPECT_TRUE(drawn(false, false));
}

TEST_F(FixedDisplay, TexturesComeOutUprightWhicheverWayTheirRowsRun) {
  ASSERT_NO_FATAL_FAILURE(Open(64, 64));
  constexpr Rgb kRed = {255, 0, 0}, kBlue = {0, 0, 255};
  auto upright = [&](CRender::Image& image) {
    core_->SetTarget(nullptr, 0, 1);
    image.Draw2D(0, 0, 1, 1, kWhite, 0);
    EndFrame();
    EXPECT_TRUE(PixelNear(32, 56, kRed));  // y from the bottom: the top
    EXPECT_TRUE(PixelNear(32, 8, kBlue));
  };

  // Rows top first, as made.
  CRender::Image& made = Image(1, 2, {0xFF0000FF, 0x0000FFFF});
  EXPECT_FALSE(made.texture->flipped);
  upright(made);

  // Rows as a frame drew them, bottom first.
  CRender::Image target;
  ASSERT_TRUE(target.CreateRenderTarget(32, 32));
  CRender::Image& red = Colour(0xFF0000FF);
  CRender::Image& blue = Colour(0x0000FFFF);
  core_->SetTarget(&target, 0, 1);
  red.Draw2D(0, 0, 1, 0.5f, kWhite, 0);
  blue.Draw2D(0, 0.5f, 1, 0.5f, kWhite, 0);
  core_->RenderFrame(false, true, false);
  EXPECT_TRUE(target.texture->flipped);
  upright(target);
  // Read back, the top row comes first.
  uint8_t top[4], bottom[4];
  const uint32_t topWord = target.GetPixel(16, 2), bottomWord = target.GetPixel(16, 29);
  std::memcpy(top, &topWord, 4);
  std::memcpy(bottom, &bottomWord, 4);
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[2], 0);
  EXPECT_EQ(bottom[0], 0);
  EXPECT_EQ(bottom[2], 255);
  target.Unload();

  // A picture file through the image library: red and green above blue and white.
  oztest::TempDir dir;
  tools::Picture picture(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      picture.Set(x, y, y < 4 ? (x < 4 ? 0xFF0000FF : 0x00FF00FF) : (x < 4 ? 0x0000FFFF : 0xFFFFFFFF));
  const std::string path = dir.file("quadrants.png");
  ASSERT_TRUE(tools::WritePicture(path, picture));
  CRender::Image file;
  int w = 0, h = 0;
  ASSERT_TRUE(file.LoadFromFile(path.c_str(), DeviceTexture::kNoMipmaps, &w, &h));
  EXPECT_EQ(w, 8);
  core_->SetTarget(nullptr, 0, 1);
  file.Draw2D(0, 0, 1, 1, kWhite, 0);
  EndFrame();
  EXPECT_TRUE(PixelNear(16, 48, kRed));
  EXPECT_TRUE(PixelNear(48, 48, {0, 255, 0}));
  EXPECT_TRUE(PixelNear(16, 16, kBlue));
  EXPECT_TRUE(PixelNear(48, 16, {255, 255, 255}));
  file.Unload();
}

TEST_F(FixedDisplay, ParticlesAreDrawnBackToFront) {
  ASSERT_NO_FATAL_FAILURE(Open(64, 64));
  CRender::Image& white = Colour(0xFFFFFFFF);
  core_->SetTarget(nullptr, 0, 1);
  Oz3::Matrix4 projection;
  Oz3::PerspectiveDegrees(projection, 90.0f, 1.0f, 1.0f, 100.0f);
  const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  core_->SetCamera(eye, projection, view);
  auto particle = [&](float z, const float colour[4]) {
    const float corners[12] = {-1, -1, z, 1, -1, z, 1, 1, z, -1, 1, z};
    white.DrawParticle(1, corners, colour);
  };
  const float green[4] = {0, 1, 0, 0.5f}, red[4] = {1, 0, 0, 1};
  particle(-4, green);  // the near one first
  particle(-8, red);
  EndFrame();
  // Red behind, half green over it; drawn in submission order it would be red alone.
  EXPECT_TRUE(PixelNear(32, 32, {127, 127, 0}));
  EXPECT_EQ(white.users, 0);
}

}  // namespace
