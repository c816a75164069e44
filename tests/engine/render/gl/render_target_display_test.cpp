// Render targets on the test display: what is drawn into a target reads back top first,
// with frame-buffer objects and through the back buffer without them; targets of one size
// share an object; target textures go with their target.
#include <gtest/gtest.h>

#include "tests/engine/render/gl/texture_display_support.h"
#include "tests/engine/render/gl/texture_fixtures.h"
#include "tests/engine/render/gl/texture_probe.h"

namespace {

using oztest::PixelAt;

struct Path {
  const char* name;
  const char* options;
  bool keepFrameBufferObjects;
};

class RenderTargetTest : public oztest::DisplayFixture, public testing::WithParamInterface<Path> {
 protected:
  void OpenPath() {
    const Device_GL::Features kept{true, GetParam().keepFrameBufferObjects, true, true, true, true, true};
    ASSERT_NO_FATAL_FAILURE(Open(GetParam().options, &kept));
  }
  // A target as the image layer makes one: an RGBA colour texture and a depth buffer.
  RenderTarget* MakeTarget(int width, int height) {
    DeviceTexture* colour[4] = {device_->CreateTexture(256, width, height, nullptr, 1, nullptr)};
    DeviceTexture* depth = device_->CreateTexture(0x82, width, height, nullptr, 1, nullptr);
    return device_->CreateRenderTarget(width, height, colour, depth);
  }
};

// Red below, green in the upper half: a picture the right way up has green on top.
TEST_P(RenderTargetTest, WhatIsDrawnReadsBackTopFirst) {
  ASSERT_NO_FATAL_FAILURE(OpenPath());
  RenderTarget* target = MakeTarget(64, 32);
  ASSERT_NE(target, nullptr);
  DeviceTexture* colour = device_->GetRenderTargetTexture(target, 0);
  ASSERT_NE(colour, nullptr);
  int w = 0, h = 0;
  device_->GetRenderTargetSize(target, w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);

  device_->SetRenderTarget(target);
  EXPECT_EQ(device_->GetCurrentTarget(), target);
  device_->Clear(1, 0, 0, true, true);
  DrawRect(-1, 0, 1, 1, oztest::kGreen);
  const std::string log = oztest::CaptureLog([&] { device_->SetRenderTarget(nullptr); });
  if (!device_->UsesFrameBufferObjects()) {
    EXPECT_NE(log.find("Detaching color buffer"), std::string::npos) << log;
  }

  EXPECT_EQ(colour->flipped, 1);
  const std::vector<uint8_t> pixels = ReadBack(colour);
  EXPECT_EQ(PixelAt(pixels, 64, 3, 2), oztest::kGreen);
  EXPECT_EQ(PixelAt(pixels, 64, 60, 12), oztest::kGreen);
  EXPECT_EQ(PixelAt(pixels, 64, 3, 29), oztest::kRed);
  EXPECT_EQ(PixelAt(pixels, 64, 60, 20), oztest::kRed);

  // Drawn again with another picture, the texture follows.
  device_->SetRenderTarget(target);
  device_->Clear(0, 0, 1, true, true);
  device_->SetRenderTarget(nullptr);
  if (device_->UsesFrameBufferObjects()) {
    EXPECT_EQ(PixelAt(ReadBack(colour), 64, 3, 2), oztest::kBlue);
  }
  device_->DestroyRenderTarget(target);
}

TEST_P(RenderTargetTest, TargetTexturesGoWithTheTarget) {
  ASSERT_NO_FATAL_FAILURE(OpenPath());
  RenderTarget* target = MakeTarget(32, 32);
  ASSERT_NE(target, nullptr);
  const uint32_t colourName = device_->GetRenderTargetTexture(target, 0)->glName;
  EXPECT_EQ(device_->GetRenderTargetTexture(target, 1), nullptr);
  EXPECT_EQ(device_->GetRenderTargetTexture(target, 10), target->depth);
  EXPECT_EQ(device_->GetRenderTargetTexture(target, 4), nullptr);
  EXPECT_EQ(device_->GetRenderTargetTexture(nullptr, 0), nullptr);
  device_->SetRenderTarget(target);
  // Destroying the current target returns drawing to the window.
  device_->DestroyRenderTarget(target);
  EXPECT_EQ(device_->GetCurrentTarget(), device_->GetWindowTarget());
  EXPECT_FALSE(oztest::IsTextureName(colourName));
  int w = 0, h = 0;
  device_->GetRenderTargetSize(nullptr, w, h);
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderTargetTest,
                         testing::Values(Path{"FrameBufferObjects", "", true},
                                         Path{"DisableFboOption", "DISABLE_FBO", true},
                                         Path{"DriverWithoutThem", "", false}),
                         [](const testing::TestParamInfo<Path>& info) { return info.param.name; });

class FrameBufferObjectTest : public oztest::DisplayFixture {};

TEST_F(FrameBufferObjectTest, TargetsOfOneSizeShareOneObjectAnnouncedOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  DeviceTexture* colourA[4] = {device_->CreateTexture(256, 32, 16, nullptr, 1, nullptr)};
  DeviceTexture* colourB[4] = {device_->CreateTexture(256, 32, 16, nullptr, 1, nullptr)};
  DeviceTexture* depthA = device_->CreateTexture(0x82, 32, 16, nullptr, 1, nullptr);
  DeviceTexture* depthB = device_->CreateTexture(0x82, 32, 16, nullptr, 1, nullptr);
  RenderTarget* a = nullptr;
  RenderTarget* b = nullptr;
  const std::string log = oztest::CaptureLog([&] {
    a = device_->CreateRenderTarget(32, 16, colourA, depthA);
    b = device_->CreateRenderTarget(32, 16, colourB, depthB);
  });
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(log, "Creating FBO 32 x 16\nColor[0] 32 x 16\nDepthRB 32 x 16\n");

  // Each draws its own colour into its own texture.
  device_->SetRenderTarget(a);
  device_->Clear(1, 0, 0, true, true);
  device_->SetRenderTarget(b);
  device_->Clear(0, 1, 0, true, true);
  device_->SetRenderTarget(a);
  DrawRect(-1, -1, 0, 1, oztest::kBlue);
  device_->SetRenderTarget(nullptr);
  const std::vector<uint8_t> pixelsA = ReadBack(colourA[0]);
  EXPECT_EQ(PixelAt(pixelsA, 32, 2, 2), oztest::kBlue);
  EXPECT_EQ(PixelAt(pixelsA, 32, 30, 2), oztest::kRed);
  EXPECT_EQ(PixelAt(ReadBack(colourB[0]), 32, 30, 2), oztest::kGreen);
  device_->DestroyRenderTarget(a);
  device_->DestroyRenderTarget(b);
}

TEST_F(FrameBufferObjectTest, DepthTexturesAndIncompleteObjects) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // A depth texture alone: no colour, draw and read buffers none.
  DeviceTexture* none[4] = {};
  DeviceTexture* depth = device_->CreateTexture(0x81, 64, 64, nullptr, 1, nullptr);
  RenderTarget* shadow = nullptr;
  std::string log = oztest::CaptureLog([&] { shadow = device_->CreateRenderTarget(64, 64, none, depth); });
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(log, "Creating FBO 64 x 64\nDepth 64 x 64\n");
  device_->DestroyRenderTarget(shadow);

  // A depth texture as a colour attachment cannot be complete; a later request tries again.
  DeviceTexture* wrong[4] = {device_->CreateTexture(0x81, 16, 16, nullptr, 1, nullptr)};
  log = oztest::CaptureLog([&] { EXPECT_EQ(device_->CreateRenderTarget(16, 16, wrong, nullptr), nullptr); });
  EXPECT_NE(log.find("Creating FBO 16 x 16"), std::string::npos);
  EXPECT_EQ(device_->GetCurrentTarget(), device_->GetWindowTarget());
  log = oztest::CaptureLog([&] { EXPECT_EQ(device_->CreateRenderTarget(16, 16, wrong, nullptr), nullptr); });
  EXPECT_NE(log.find("Creating FBO 16 x 16"), std::string::npos);
  device_->DestroyTexture(wrong[0]);
}

// Without frame-buffer objects the target's textures move through their states.
TEST_F(FrameBufferObjectTest, BackBufferTargetStates) {
  ASSERT_NO_FATAL_FAILURE(Open("DISABLE_FBO"));
  RenderTarget* target = nullptr;
  DeviceTexture* colour[4] = {device_->CreateTexture(256, 300, 200, nullptr, 1, nullptr)};
  DeviceTexture* depth = device_->CreateTexture(0x81, 300, 200, nullptr, 1, nullptr);
  target = device_->CreateRenderTarget(300, 200, colour, depth);
  ASSERT_NE(target, nullptr);
  // The back buffer extent stays inside the 128 x 128 window.
  int w = 0, h = 0;
  device_->GetRenderTargetSize(target, w, h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 128);
  EXPECT_EQ(colour[0]->targetState, 1);

  device_->SetRenderTarget(target);
  EXPECT_EQ(colour[0]->targetState, 2);
  EXPECT_EQ(depth->targetState, 2);
  DrawRect(-1, -1, 1, 1, oztest::kYellow);
  EXPECT_EQ(colour[0]->targetState, 3);
  std::string log = oztest::CaptureLog([&] { device_->SetRenderTarget(nullptr); });
  EXPECT_EQ(colour[0]->targetState, 4);
  EXPECT_EQ(depth->targetState, 4);
  EXPECT_NE(log.find("Detaching color buffer"), std::string::npos);
  EXPECT_NE(log.find("Detaching depth buffer"), std::string::npos);
  // The copy has the back buffer's extent.
  EXPECT_EQ(colour[0]->width, 128);
  EXPECT_EQ(PixelAt(ReadBack(colour[0]), 128, 5, 5), oztest::kYellow);

  device_->SetRenderTarget(target);
  EXPECT_EQ(colour[0]->targetState, 5);
  DrawRect(-1, -1, 1, 1, oztest::kBlue);
  EXPECT_EQ(colour[0]->targetState, 6);
  // Drawn a second time, the new picture is copied too.
  log = oztest::CaptureLog([&] { device_->SetRenderTarget(nullptr); });
  EXPECT_NE(log.find("Detaching color buffer"), std::string::npos);
  EXPECT_EQ(colour[0]->targetState, 4);
  EXPECT_EQ(PixelAt(ReadBack(colour[0]), 128, 5, 5), oztest::kBlue);
  // Attached again and left undrawn, it keeps that copy.
  device_->SetRenderTarget(target);
  EXPECT_EQ(colour[0]->targetState, 5);
  log = oztest::CaptureLog([&] { device_->SetRenderTarget(nullptr); });
  EXPECT_EQ(log.find("Detaching color buffer"), std::string::npos);
  EXPECT_EQ(colour[0]->targetState, 1);
  EXPECT_EQ(PixelAt(ReadBack(colour[0]), 128, 5, 5), oztest::kBlue);

  // A clear after attaching starts over: the next drawing is copied.
  device_->SetRenderTarget(target);
  device_->Clear(0, 0, 0, true, true);
  EXPECT_EQ(colour[0]->targetState, 2);
  DrawRect(-1, -1, 1, 1, oztest::kGreen);
  device_->SetRenderTarget(nullptr);
  EXPECT_EQ(colour[0]->targetState, 4);
  EXPECT_EQ(PixelAt(ReadBack(colour[0]), 128, 5, 5), oztest::kGreen);
  device_->DestroyRenderTarget(target);
}

}  // namespace
