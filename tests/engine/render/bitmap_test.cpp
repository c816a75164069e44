// Images and bitmaps without a display: reference counts, Blit's corner arithmetic, the
// pending-image hand-over and what a bitmap's draw hands on.
#include "engine/render/bitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/engine/render/image_support.h"

namespace {

using oztest::RecordingImage;

// Expected corners such as -1/3 have no exact float form, so corners are compared within an
// absolute tolerance.
constexpr float kTolerance = 1e-5f;

// Compares one quad as 16 floats: four corners of screen x, screen y, texture u, texture v, in the
// order the device call received them.
void ExpectCorners(const oztest::QuadCall& q, const std::vector<float>& expected) {
  // A fatal check leaves only this helper, not the calling test; it keeps the loop from indexing
  // past a short expected list.
  ASSERT_EQ(expected.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(q.corners[i], expected[i], kTolerance) << "value " << i;
}

// ---- Image_low ---------------------------------------------------------------------------

TEST(ImageLow, TheLastReferenceDeletesTheImage) {
  // The flag lives outside the image because the image cannot be asked anything once its last
  // reference is gone. The count runs 1, 2, 1, 0, and only the step to 0 deletes.
  bool deleted = false;
  auto* image = new RecordingImage(4, 4, &deleted);
  EXPECT_EQ(image->GetReferenceCount(), 1);
  image->AddRef();
  image->Release();
  EXPECT_FALSE(deleted);
  EXPECT_EQ(image->GetReferenceCount(), 1);
  image->Release();
  EXPECT_TRUE(deleted);
}

TEST(ImageLow, BlitPlacesTheSourceRectangleInScreenUnits) {
  oztest::ScopedFrameRender frame;  // 1024 by 768, aspect 1
  auto* image = new RecordingImage(256, 128);
  // Pixels map to -1..1 across the target: x 256 / 512 - 1 = -0.5 and (256 + 128) / 512 - 1 =
  // -0.25; y 192 / 384 - 1 = -0.5 and (192 + 64) / 384 - 1 = -1/3. Texture corners are source
  // pixels over the image size: 64 / 256 = 0.25 and (64 + 128) / 256 = 0.75.
  image->Blit(256, 192, 64, 32, 128, 64, 0, 0x80FF4000, 3, 0, 0, 4096, 4096);
  ASSERT_EQ(image->quads.size(), 1u);
  const oztest::QuadCall& q = image->quads[0];
  const float x0 = -0.5f, x1 = -0.25f, y0 = -0.5f, y1 = -1.0f / 3.0f;
  // Corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) with the source's texture corners.
  ExpectCorners(q, {x0, y0, 0.25f, 0.25f, x0, y1, 0.25f, 0.75f, x1, y1, 0.75f, 0.75f, x1, y0,
                    0.75f, 0.25f});
  EXPECT_EQ(q.mode, 3);
  // The one ARGB word is spread to each of the four corners as floats in RGBA order, so 0x40 of
  // green becomes 64 / 255.
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(q.colours[4 * k + 0], 1.0f);
    EXPECT_FLOAT_EQ(q.colours[4 * k + 1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(q.colours[4 * k + 2], 0.0f);
    EXPECT_FLOAT_EQ(q.colours[4 * k + 3], 128.0f / 255.0f);
  }
  image->Release();
}

// Only x is multiplied by the aspect: a blit covering the full 800 by 600 target spans -4/3 to 4/3
// across but still -1 to 1 down.
TEST(ImageLow, BlitScalesAcrossByTheAspect) {
  oztest::ScopedFrameRender frame;
  frame.render.width = 800;
  frame.render.height = 600;
  frame.render.aspect = 4.0f / 3.0f;
  auto* image = new RecordingImage(800, 600);
  image->Blit(0, 0, 0, 0, 800, 600, 0, 0xFFFFFFFF, 1, 0, 0, 4096, 4096);
  ASSERT_EQ(image->quads.size(), 1u);
  const float a = 4.0f / 3.0f;
  ExpectCorners(image->quads[0], {-a, -1, 0, 0, -a, 1, 0, 1, a, 1, 1, 1, a, -1, 1, 0});
  image->Release();
}

// Rotation counts 4096 to a full turn, so 1024 is a quarter. Pivot and scale are fixed point with
// 4096 as one: pivot 2048 is the middle of the rectangle, scale 8192 doubles and 2048 halves.
TEST(ImageLow, BlitTurnsAndScalesAboutThePivot) {
  oztest::ScopedFrameRender frame;
  frame.render.width = frame.render.height = 100;
  auto* image = new RecordingImage(10, 10);
  // A quarter turn about the centre of the rectangle x, y 0 to 0.2 (pixels 50 to 60).
  image->Blit(50, 50, 0, 0, 10, 10, 1024, 0xFFFFFFFF, 1, 2048, 2048, 4096, 4096);
  // Twice as wide, half as tall, about the top left corner.
  image->Blit(50, 50, 0, 0, 10, 10, 0, 0xFFFFFFFF, 1, 0, 0, 8192, 2048);
  // No turn and scale 1: the plain corners, whatever the pivot.
  image->Blit(50, 50, 0, 0, 10, 10, 0, 0xFFFFFFFF, 1, 4096, 4096, 4096, 4096);
  ASSERT_EQ(image->quads.size(), 3u);
  // (x, y) -> (p - (y - p), p + (x - p)) with the pivot p = 0.1.
  ExpectCorners(image->quads[0], {0.2f, 0, 0, 0, 0, 0, 0, 1, 0, 0.2f, 1, 1, 0.2f, 0.2f, 1, 0});
  // With the pivot at the top left corner (0, 0), that corner stays put while the 0.2 square
  // becomes 0.4 wide and 0.1 tall.
  ExpectCorners(image->quads[1], {0, 0, 0, 0, 0, 0.1f, 0, 1, 0.4f, 0.1f, 1, 1, 0.4f, 0, 1, 0});
  ExpectCorners(image->quads[2], {0, 0, 0, 0, 0, 0.2f, 0, 1, 0.2f, 0.2f, 1, 1, 0.2f, 0, 1, 0});
  image->Release();
}

// The pixel-to-screen mapping divides by the target's size, so a zero width has to end the blit
// before any quad is made.
TEST(ImageLow, BlitDrawsNothingWithoutATargetSize) {
  oztest::ScopedFrameRender frame;
  frame.render.width = 0;
  auto* image = new RecordingImage(8, 8);
  image->Blit(0, 0, 0, 0, 8, 8, 0, 0xFFFFFFFF, 1, 0, 0, 4096, 4096);
  EXPECT_TRUE(image->quads.empty());
  image->Release();
}

TEST(ImageLow, PixelChannelsComeFromTheArgbWord) {
  auto* image = new RecordingImage(2, 2);
  // Pixels are stored row by row: (1, 1) in a 2 wide image is index 1 * 2 + 1 = 3.
  image->pixels[3] = 0x80FF4000;  // (1, 1)
  float rgba[4];
  image->GetPixelRGBA(rgba, 1, 1);
  EXPECT_FLOAT_EQ(rgba[0], 1.0f);
  EXPECT_FLOAT_EQ(rgba[1], 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(rgba[2], 0.0f);
  EXPECT_FLOAT_EQ(rgba[3], 128.0f / 255.0f);
  image->Release();
}

// ---- Bitmap: loading and the hand-over ------------------------------------------------------

TEST(Bitmap, APublishedImageBecomesActiveAtTheNextReadinessTest) {
  Oz3::Bitmap bitmap;
  EXPECT_FALSE(bitmap.IsReady());
  auto* image = new RecordingImage(30, 20);
  // Publish takes over the reference the image was created with, so the test does not release it.
  // The size is already answered from the pending image, while the active one stays null until
  // IsReady moves it over.
  bitmap.Publish(image);
  EXPECT_EQ(bitmap.GetActiveImage(), nullptr);
  EXPECT_EQ(bitmap.GetWidth(), 30);
  EXPECT_EQ(bitmap.GetHeight(), 20);
  EXPECT_TRUE(bitmap.IsReady());
  EXPECT_EQ(bitmap.GetActiveImage(), image);
  EXPECT_EQ(bitmap.GetTextureObject(), image->GetTextureObject());
}

// The loader thread keeps the bitmap's mutex until this thread sets release, which happens only
// after both readiness tests. An IsReady that blocked on the mutex would therefore hang here; the
// time limit catches one that merely waits a while.
TEST(Bitmap, TheReadinessTestNeverWaitsForALoader) {
  Oz3::Bitmap bitmap;
  bitmap.Publish(new RecordingImage(8, 8));
  std::atomic<bool> holding{false}, release{false};
  std::thread loader([&] {
    Oz3::MutexLock lock(bitmap.GetMutex());
    holding = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(bitmap.IsReady());
  EXPECT_FALSE(bitmap.IsReady());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  release = true;
  loader.join();
  // The refused attempts left the image pending, so the first test after the loader lets go picks
  // it up.
  EXPECT_TRUE(bitmap.IsReady());
}

TEST(Bitmap, UnloadDropsThePendingAndTheActiveImage) {
  bool activeDeleted = false, pendingDeleted = false, sharedDeleted = false;
  Oz3::Bitmap bitmap;
  bitmap.Publish(new RecordingImage(4, 4, &activeDeleted));
  ASSERT_TRUE(bitmap.IsReady());
  // No readiness test follows this Publish, so the second image is still pending beside the active
  // first one when Unload runs.
  bitmap.Publish(new RecordingImage(5, 5, &pendingDeleted));
  bitmap.SetSubImageOffset(3, 4);
  bitmap.Unload();
  EXPECT_TRUE(activeDeleted);
  EXPECT_TRUE(pendingDeleted);
  EXPECT_FALSE(bitmap.IsReady());
  EXPECT_EQ(bitmap.GetWidth(), 0);
  EXPECT_EQ(bitmap.GetHeight(), 0);

  // An image someone else still holds survives the bitmap.
  auto* shared = new RecordingImage(6, 6, &sharedDeleted);
  // The count is now 2: one reference goes to the bitmap through Publish, the other stays with the
  // test. The bitmap's destructor gives back only its own, leaving 1.
  shared->AddRef();
  {
    Oz3::Bitmap other;
    other.Publish(shared);
    ASSERT_TRUE(other.IsReady());
  }
  EXPECT_FALSE(sharedDeleted);
  EXPECT_EQ(shared->GetReferenceCount(), 1);
  shared->Release();
  EXPECT_TRUE(sharedDeleted);
}

TEST(Bitmap, ARenderTargetIsReadyAtOnce) {
  Oz3::Bitmap bitmap;
  // Unlike a published image, a target skips the pending stage: it is active before any IsReady
  // call, and starts out marked as needing a clear.
  bitmap.CreateTarget(256, 128);
  EXPECT_NE(bitmap.GetActiveImage(), nullptr);
  EXPECT_TRUE(bitmap.IsReady());
  EXPECT_EQ(bitmap.GetWidth(), 256);
  EXPECT_EQ(bitmap.GetHeight(), 128);
  EXPECT_TRUE(bitmap.GetActiveImage()->NeedsClear());
}

TEST(Bitmap, AMissingFileLoadsNothing) {
  Oz3::Bitmap bitmap;
  bitmap.Publish(new RecordingImage(4, 4));
  // A failed load also discards what was there before: the image published above never becomes
  // active.
  EXPECT_FALSE(bitmap.Load("no/such/picture.png"));
  EXPECT_FALSE(bitmap.IsReady());
}

// ---- Bitmap: pixels and drawing ---------------------------------------------------------------

TEST(Bitmap, PixelsOutsideTheBitmapAreZero) {
  Oz3::Bitmap bitmap;
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0u);
  auto* image = new RecordingImage(3, 2);
  image->pixels = {1, 2, 3, 4, 5, 6};
  bitmap.Publish(image);
  // Reading needs no IsReady call after Publish. Index 1 * 3 + 2 = 5 holds the value 6.
  EXPECT_EQ(bitmap.GetPixel(2, 1), 6u);
  EXPECT_EQ(bitmap.GetPixel(0, 0), 1u);
  // One step beyond each edge of the 3 by 2 image: left, right, top and bottom.
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) EXPECT_EQ(bitmap.GetPixel(x, y), 0u);
}

TEST(Bitmap, AlphaBelow255ScalesTheColoursAlpha) {
  oztest::ScopedFrameRender frame;
  struct Case {
    int alpha;
    uint32_t colour, drawn;
  } const cases[] = {
      {255, 0xFF112233, 0xFF112233},  // untouched
      {127, 0xFF112233, 0x7F112233},  // 255 x 128 / 256
      {127, 0x80112233, 0x40112233},  // 128 x 128 / 256
      {0, 0xFF112233, 0x00112233},    // 255 x 1 / 256
      {254, 0x01ABCDEF, 0x00ABCDEF},  // truncated
  };
  Oz3::Bitmap bitmap;
  auto* image = new RecordingImage(16, 16);
  bitmap.Publish(image);
  for (const Case& c : cases) {
    bitmap.Draw(0, 0, 0, 0, 4, 4, c.alpha, 0, c.colour, 1, 0, 0, 4096, 4096);
    ASSERT_FALSE(image->blits.empty());
    EXPECT_EQ(image->blits.back().colour, c.drawn) << "alpha " << c.alpha;
  }
}

TEST(Bitmap, DrawHandsOnTheSourceWithTheOffsetAndTheWholeSizeForNegatives) {
  oztest::ScopedFrameRender frame;
  Oz3::Bitmap bitmap;
  auto* image = new RecordingImage(40, 30);
  bitmap.Draw(0, 0, 0, 0, 4, 4, 255, 0, 0xFFFFFFFF, 1, 0, 0, 4096, 4096);  // not ready: nothing
  bitmap.Publish(image);
  bitmap.SetSubImageOffset(5, 6);
  // The sub-image offset is added to the source corner: 7 + 5 = 12 and 8 + 6 = 14. A negative size
  // means the whole image's 40 by 30, not what remains beyond the offset.
  bitmap.Draw(100, 200, 7, 8, -1, -1, 255, 512, 0xFFFFFFFF, 2, 2048, 1024, 3000, 5000);
  // Each axis is decided by itself: width 10 is kept while height -3 turns into 30.
  bitmap.Draw(1, 2, 0, 0, 10, -3, 255, 0, 0xFFFFFFFF, 7, 0, 0, 4096, 4096);
  // Exactly two blits: the draw made before Publish was dropped, not saved up for when the image
  // arrived.
  ASSERT_EQ(image->blits.size(), 2u);
  const oztest::BlitCall& a = image->blits[0];
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 200);
  EXPECT_EQ(a.sourceX, 12);
  EXPECT_EQ(a.sourceY, 14);
  EXPECT_EQ(a.width, 40);
  EXPECT_EQ(a.height, 30);
  EXPECT_EQ(a.rotation, 512);
  EXPECT_EQ(a.mode, 2);
  EXPECT_EQ(a.pivotX, 2048);
  EXPECT_EQ(a.pivotY, 1024);
  EXPECT_EQ(a.scaleX, 3000);
  EXPECT_EQ(a.scaleY, 5000);
  EXPECT_EQ(image->blits[1].width, 10);
  EXPECT_EQ(image->blits[1].height, 30);
}

}  // namespace
