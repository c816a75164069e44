// CRender::Image through the recording device: loading and making, unloading while draws
// are queued (from another thread, and from the frame's own), the read-back cache, and
// the records its draws queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/gl/texture_formats.h"
#include "tests/engine/render/core/core_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1};

class ImageTest : public oztest::CoreTest {
 protected:
  ImageTest() { CRender::SetCurrent(&core); }
  ~ImageTest() override { CRender::SetCurrent(nullptr); }

  // A 2 x 2 texture whose every pixel is the word value.
  static void Fill(CRender::Image& image, uint32_t value) {
    uint32_t pixels[4] = {value, value, value, value};
    ASSERT_TRUE(image.CreateTexture(kTextureRgba, 2, 2, pixels));
  }
};

TEST_F(ImageTest, LoadsAWholeFileThroughTheDevice) {
  oztest::TempDir dir;
  const std::string empty = dir.file("empty.png"), picture = dir.file("picture.png");
  oztest::WriteBytes(empty, {});
  oztest::WriteBytes(picture, {1, 2, 3, 4, 5});
  CRender::Image image;
  int w = -1, h = -1;
  EXPECT_FALSE(image.LoadFromFile(dir.file("missing.png").c_str(), 5, &w, &h));
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(image.LoadFromFile(empty.c_str(), 5, &w, &h));
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_TRUE(device.loadingNames.empty());  // neither reached the device

  device.loadedSize = 8;
  ASSERT_TRUE(image.LoadFromFile(picture.c_str(), 5, &w, &h));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(image.name, picture);
  ASSERT_EQ(device.loadingNames.size(), 1u);
  EXPECT_EQ(device.loadingNames[0], picture);  // the loader's messages name the file
  EXPECT_STREQ(Oz3::GetLoadingTextureName(), "<unknown>");
  DeviceTexture* first = image.texture;
  EXPECT_EQ(first->flags, 5u);

  // Loading again lets the first texture go.
  ASSERT_TRUE(image.LoadFromFile(picture.c_str(), 1, nullptr, nullptr));
  EXPECT_EQ(first->glName, 0u);
  EXPECT_EQ(device.Count("DestroyTexture"), 1);
  device.loadedSize = 0;  // a file the device cannot read
  EXPECT_FALSE(image.LoadFromFile(picture.c_str(), 1, nullptr, nullptr));
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_EQ(device.Count("DestroyTexture"), 2);
}

TEST_F(ImageTest, WithoutACoreNothingLoads) {
  CRender::SetCurrent(nullptr);
  CRender::Image image;
  uint32_t pixel = 1;
  EXPECT_FALSE(image.CreateTexture(kTextureRgba, 1, 1, &pixel));
  EXPECT_FALSE(image.CreateRenderTarget(4, 4));
  EXPECT_FALSE(image.IsLoaded());
  image.Draw2D(0, 0, 1, 1, kWhite, 1);
  EXPECT_TRUE(core.Quads2D().empty());
}

TEST_F(ImageTest, AMadeTextureIsFilledAgainInPlaceButATargetIsNot) {
  CRender::Image image;
  Fill(image, 1);
  DeviceTexture* texture = image.texture;
  EXPECT_EQ(image.name, "??");
  EXPECT_EQ(texture->flags, DeviceTexture::kNoMipmaps);
  Fill(image, 2);
  EXPECT_EQ(image.texture, texture);  // it keeps its name
  EXPECT_EQ(image.GetPixel(1, 1), 2u);

  ASSERT_TRUE(image.CreateRenderTarget(16, 8));
  EXPECT_NE(image.renderTarget, nullptr);
  EXPECT_EQ(texture->glName, 0u);  // making the target unloaded the texture
  DeviceTexture* colour = image.texture;
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->width, 16);
  EXPECT_NE(image.depthTexture, nullptr);
  Fill(image, 3);
  EXPECT_EQ(device.Count("DestroyRenderTarget"), 1);
  EXPECT_EQ(colour->glName, 0u);
  EXPECT_EQ(image.renderTarget, nullptr);
  EXPECT_NE(image.texture, colour);
}

TEST_F(ImageTest, ARenderTargetThatCannotBeMadeTakesItsTexturesAlong) {
  CRender::Image image;
  device.failRenderTargets = true;
  EXPECT_FALSE(image.CreateRenderTarget(16, 16));
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_EQ(image.texture, nullptr);
  EXPECT_EQ(device.Count("CreateTexture"), 2);
  EXPECT_EQ(device.Count("DestroyTexture"), 2);  // colour and depth
}

TEST_F(ImageTest, TheReadBackCacheKeepsTheFiveLastImagesRead) {
  CRender::Image images[6];
  for (uint32_t i = 0; i < 6; ++i) Fill(images[i], 100 + i);
  auto read = [&](int i) {
    const int before = device.textureReads;
    EXPECT_EQ(images[i].GetPixel(1, 0), 100u + i) << i;
    return device.textureReads - before;
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(read(i), 1) << i;
  EXPECT_EQ(read(0), 0);  // kept, and now the most recent
  EXPECT_EQ(read(5), 1);  // takes the least recently read: 1
  EXPECT_EQ(read(0), 0);
  EXPECT_EQ(read(1), 1);  // read again, taking 2's buffer
  EXPECT_EQ(read(3), 0);
  EXPECT_EQ(read(2), 1);

  // A texture that changed is read again, and its new pixels come back.
  Fill(images[3], 42);
  EXPECT_EQ(images[3].GetPixel(0, 1), 42u);
  EXPECT_EQ(read(0), 0);  // the dropped entry was the one taken
}

TEST_F(ImageTest, PixelsOutsideTheTextureOrOfNothingAreZero) {
  CRender::Image image, empty;
  Fill(image, 7);
  const int before = device.textureReads;
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1000000, 1000000}};
  for (auto [x, y] : outside)
    EXPECT_EQ(image.GetPixel(x, y), 0u) << x << "," << y;
  EXPECT_EQ(empty.GetPixel(0, 0), 0u);
  EXPECT_EQ(device.textureReads, before);
  EXPECT_EQ(image.GetPixel(1, 1), 7u);
}

TEST_F(ImageTest, AFrameDrawnIntoTheImageDropsItsPixels) {
  CRender::Image image;
  ASSERT_TRUE(image.CreateRenderTarget(4, 4));
  EXPECT_EQ(image.GetPixel(0, 0), 0u);
  EXPECT_EQ(image.GetPixel(3, 3), 0u);
  EXPECT_EQ(device.textureReads, 1);
  EndFrame();
  core.SetTarget(&image, 0, 1);
  EndFrame();
  image.GetPixel(0, 0);
  EXPECT_EQ(device.textureReads, 2);
}

TEST_F(ImageTest, DrawsQueueRecordsThatHoldTheImage) {
  CRender::Image image, empty;
  empty.Draw2D(0, 0, 1, 1, kWhite, 1);
  EXPECT_TRUE(core.Quads2D().empty());  // nothing loaded, nothing drawn
  Fill(image, 1);
  const float colour[4] = {0.5f, 0.25f, 1, 0.75f};
  image.Draw2D(0.1f, 0.2f, 0.3f, 0.4f, colour, 5);
  const float corners[16] = {0, 0, 0, 0, 1, 0, 0.5f, 0, 1, 1, 0.5f, 0.5f, 0, 1, 0, 0.5f};
  image.DrawQuad2D(corners, colour, 2);
  EXPECT_EQ(image.users, 2);
  ASSERT_EQ(core.Quads2D().size(), 2u);
  const Quad2D& rectangle = core.Quads2D()[0];
  EXPECT_EQ(rectangle.image, &image);
  EXPECT_EQ(rectangle.mode, 5);
  EXPECT_EQ(rectangle.geometry, nullptr);
  EXPECT_EQ(rectangle.placement, (Matrix34{{0.3f, 0, 0, 0.1f, 0, 0.4f, 0, 0.2f, 0, 0, 1, 0}}));
  EXPECT_FLOAT_EQ(rectangle.colour[3], 0.75f);
  const Quad2D& quad = core.Quads2D()[1];
  EXPECT_EQ(quad.placement, Matrix34::Identity());
  EXPECT_EQ(quad.quadCount, 1);
  ASSERT_NE(quad.geometry, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(quad.geometry) % 16, 0u);
  const float vertices[20] = {0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0,
                              1, 1, 0, 0.5f, 0.5f, 0, 1, 0, 0, 0.5f};
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(quad.geometry[i], vertices[i]) << i;

  const float particle[12] = {-1, -1, -5, 1, -1, -5, 1, 1, -5, -1, 1, -5};
  image.DrawParticle(0, particle, colour);  // mode 0 queues nothing
  EXPECT_EQ(image.users, 2);
  image.DrawParticle(1, particle, colour);
  EXPECT_EQ(image.users, 3);
  EndFrame();
  EXPECT_EQ(image.users, 0);
}

// A normal blend of a picture with no translucent texel, in an opaque colour, is queued
// as a plain fill: the same pixels without reading the target. Anything else keeps its mode.
TEST_F(ImageTest, AnOpaquePictureInANormalBlendIsQueuedAsAFill) {
  CRender::Image opaque, translucent;
  Fill(opaque, 1);
  Fill(translucent, 1);
  opaque.texture->opaque = 1;
  const float half[4] = {1, 1, 1, 0.5f};
  struct Case {
    CRender::Image* image;
    const float* colour;
    int mode, queued;
  };
  const Case cases[] = {
      {&opaque, kWhite, 1, 0},      {&opaque, half, 1, 1},      {&opaque, kWhite, 3, 3},
      {&opaque, kWhite, 7, 7},      {&translucent, kWhite, 1, 1}, {&opaque, kWhite, 0, 0},
  };
  const float corners[16] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
  for (const Case& c : cases) {
    c.image->Draw2D(0, 0, 1, 1, c.colour, c.mode);
    c.image->DrawQuad2D(corners, c.colour, c.mode);
  }
  ASSERT_EQ(core.Quads2D().size(), 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(core.Quads2D()[2 * i].mode, cases[i].queued) << i;
    EXPECT_EQ(core.Quads2D()[2 * i + 1].mode, cases[i].queued) << i;
  }
  EndFrame();
}

TEST_F(ImageTest, UnloadingFromAnotherThreadWaitsForTheQueuedDraws) {
  CRender::Image image;
  Fill(image, 1);
  image.Draw2D(0, 0, 1, 1, kWhite, 1);
  const float particle[12] = {-1, -1, -5, 1, -1, -5, 1, 1, -5, -1, 1, -5};
  image.DrawParticle(1, particle, kWhite);
  // Nothing that this thread does below may touch the device's logs the loader writes.
  device.logging = false;
  std::atomic<bool> done{false};
  std::thread loader([&] {
    image.Unload();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(done);
  EXPECT_TRUE(image.IsLoaded());
  EndFrame();
  loader.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_EQ(device.Count("DestroyTexture"), 1);
}

TEST_F(ImageTest, UnloadingOnTheFramesThreadHandsTheTextureToTheReleaseList) {
  auto image = std::make_unique<CRender::Image>();
  Fill(*image, 1);
  DeviceTexture* texture = image->texture;
  image->Draw2D(0, 0, 1, 1, kWhite, 1);
  const float particle[12] = {-1, -1, -5, 1, -1, -5, 1, 1, -5, -1, 1, -5};
  image->DrawParticle(1, particle, kWhite);
  image->Unload();  // returns at once
  EXPECT_FALSE(image->IsLoaded());
  EXPECT_EQ(image->users, 0);
  image.reset();  // its owner may let it go
  EXPECT_EQ(device.Count("DestroyTexture"), 0);

  // This frame still draws it; its texture goes once nothing queued uses it.
  EndFrame();
  ASSERT_EQ(device.draws.size(), 2u);
  EXPECT_EQ(device.draws[0].textures.at("diffuse"), texture);  // the particle
  EXPECT_EQ(device.draws[1].textures.at("diffuse"), texture);  // the 2D quad
  EXPECT_EQ(device.Count("DestroyTexture"), 0);
  BeginFrame();
  EndFrame();
  EXPECT_EQ(device.Count("DestroyTexture"), 1);
  EXPECT_EQ(texture->glName, 0u);
}

TEST_F(ImageTest, AParticleOfAnEmptyImageOutlivesTheImage) {
  // A texture file that was missing: the object is deleted in the frame that drew it.
  auto image = std::make_unique<CRender::Image>();
  const float particle[12] = {-1, -1, -5, 1, -1, -5, 1, 1, -5, -1, 1, -5};
  image->DrawParticle(1, particle, kWhite);
  EXPECT_EQ(image->users, 0);
  image.reset();
  EndFrame();  // the particle pass must not reach the deleted image
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(device.draws[0].textures.at("diffuse"), nullptr);
}

TEST_F(ImageTest, APixelCacheEntryFollowsItsTexturesSize) {
  CRender::Image image;
  Fill(image, 7);
  EXPECT_EQ(image.GetPixel(1, 1), 7u);
  // The device grows the record in place, as leaving a target without frame-buffer
  // objects does: the cached 2 x 2 pixels no longer fit.
  std::vector<uint32_t> grown(16, 9);
  ASSERT_EQ(device.CreateTexture(kTextureRgba, 4, 4, grown.data(), 1, image.texture), image.texture);
  EXPECT_EQ(image.GetPixel(3, 3), 9u);
  EXPECT_EQ(image.GetPixel(0, 0), 9u);
}

// A frame's texture overrides and its target image hold the images they use until the
// frame has been drawn, like its 2D and particle draws.
TEST_F(ImageTest, UnloadingWaitsForAFrameThatOverridesWithTheImageOrDrawsIntoIt) {
  oztest::TestModel model(device);
  const int mesh = model.AddMesh(model.AddMaterial("wall"));
  CRender::Image replacement, target;
  Fill(replacement, 1);
  ASSERT_TRUE(target.CreateRenderTarget(8, 8));
  core.SetTarget(&target, 0, 1.0f);
  SetCamera(0, 0, 0);
  const CRender::MaterialTextureOverride overrides[] = {{"wall", "slot_1_0", &replacement}};
  Submit(model, mesh, 0, 0, -5, 1, 0, overrides, 1);
  DeviceTexture* texture = replacement.texture;

  device.logging = false;
  std::atomic<int> done{0};
  std::thread loader([&] {
    replacement.Unload();
    ++done;
    target.Unload();
    ++done;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(replacement.IsLoaded());
  EXPECT_TRUE(target.IsLoaded());
  device.logging = true;
  EndFrame();
  loader.join();
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(replacement.IsLoaded());
  EXPECT_FALSE(target.IsLoaded());
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_TRUE(std::any_of(device.textureCalls.begin(), device.textureCalls.end(),
                          [&](const auto& call) { return call.texture == texture; }));
}

TEST_F(ImageTest, SizeAndPixelsComeFromTheDevice) {
  CRender::Image image;
  int w = -1, h = -1;
  image.GetSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  Fill(image, 0x11223344);
  uint32_t pixels[4] = {};
  image.GetSize(&w, &h, pixels);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(pixels[3], 0x11223344u);
}

}  // namespace

// A run of one image's draws skips the image's mutex after its first draw; every draw
// still counts, and a change of the image in the middle of the run ends the shortcut.
TEST_F(ImageTest, ARunOfOneImagesDrawsCountsEachDrawAndEndsWhenTheImageChanges) {
  auto a = std::make_unique<CRender::Image>();
  CRender::Image b;
  Fill(*a, 1);
  Fill(b, 2);
  DeviceTexture* old = a->texture;
  for (int i = 0; i < 3; ++i) a->Draw2D(0.1f * i, 0, 0.1f, 0.1f, kWhite, 1);
  b.Draw2D(0, 0, 1, 1, kWhite, 1);
  a->Draw2D(0, 0, 1, 1, kWhite, 1);
  EXPECT_EQ(a->users, 4);
  EXPECT_EQ(b.users, 1);

  // On the frame's thread the queued draws keep the old texture; the next ones the new.
  ASSERT_TRUE(a->CreateRenderTarget(4, 4));
  DeviceTexture* target = a->texture;
  EXPECT_EQ(a->users, 0);
  a->Draw2D(0, 0, 1, 1, kWhite, 1);
  a->Draw2D(0, 0, 1, 1, kWhite, 1);
  EXPECT_EQ(a->users, 2);
  a->Unload();
  a->Draw2D(0, 0, 1, 1, kWhite, 1);  // nothing loaded: nothing queued
  EXPECT_EQ(a->users, 0);
  EXPECT_EQ(core.Quads2D().size(), 7u);
  a.reset();

  EndFrame();
  ASSERT_EQ(device.draws.size(), 4u);
  const DeviceTexture* expected[4] = {old, b.texture, old, target};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(device.draws[i].textures.at("diffuse"), expected[i]) << i;
  EXPECT_EQ(device.draws[0].indexCount, 18);  // the first three as one batch
  EXPECT_EQ(device.draws[3].indexCount, 12);
  EXPECT_EQ(b.users, 0);
  // A refill in place is a change too: the run starts again under the mutex.
  BeginFrame();
  b.Draw2D(0, 0, 1, 1, kWhite, 1);
  Fill(b, 3);
  b.Draw2D(0, 0, 1, 1, kWhite, 1);
  b.Draw2D(0, 0, 1, 1, kWhite, 1);
  EXPECT_EQ(b.users, 3);
  EndFrame();
  EXPECT_EQ(b.users, 0);
}
