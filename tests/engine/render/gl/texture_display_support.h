// The fixture of the texture, render-target and buffer tests on the test display: a
// device in a small fixed window with identity matrices, and helpers to load, read back
// and draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/sdl/platform.h"
#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/gl/indexed_draw.h"
#include "tests/support/display_support.h"

namespace oztest {

inline const testing::Environment* const kDeviceObjects =
    testing::AddGlobalTestEnvironment(new DeviceObjects);

// The device's protected tables, for tests that set what a pass would.
class TestDevice : public Device_GL_fixed {
 public:
  using Device_GL_fixed::Device_GL_fixed;
  void SetTexCoordSet(int unit, int set) { texCoordSets_[unit] = set; }
  void IgnoreVertexColours(bool on) { vertexColoursIgnored_ = on; }
};

// A stream of floats (or of type) in client memory.
inline VertexElement ClientStream(const void* address, uint32_t stride, uint32_t count,
                                  uint32_t semantic, uint32_t set = 0) {
  VertexElement e;
  e.offset = reinterpret_cast<uintptr_t>(address);
  e.stride = stride;
  e.count = count;
  e.semantic = semantic;
  e.set = set;
  return e;
}

class DisplayFixture : public testing::Test {
 protected:
  static constexpr int kSize = 128;

  void SetUp() override {
    Oz3::ResetWindowLayerForTesting();
    Oz3::ClearStreamCache();
  }
  void TearDown() override {
    device_.reset();
    Oz3::ResetWindowLayerForTesting();
  }

  // A device in a kSize x kSize window; kept features narrow what the driver offers.
  // Callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Open(const std::string& options = "", const Device_GL::Features* kept = nullptr) {
    device_.reset();
    device_ = std::make_unique<TestDevice>(options);
    int width = kSize, height = kSize;
    ASSERT_TRUE(device_->SetMode(1, width, height, L"")) << Oz3::Platform::GetLastError();
    ASSERT_TRUE(device_->Init(0));
    if (kept) device_->KeepFeaturesForTesting(*kept);
    Oz3::Matrix4 identity;
    for (int i = 0; i < 16; ++i) identity.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    const float view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    device_->SetProjection(identity, view);
  }

  // Level 0 as the device reads it back, with the record's size.
  std::vector<uint8_t> ReadBack(DeviceTexture* texture) {
    int w = 0, h = 0;
    device_->GetTextureInfo(texture, &w, &h, nullptr);
    std::vector<uint8_t> pixels(size_t(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4, 0xCD);
    EXPECT_TRUE(device_->ReadTexture(texture, pixels.data()));
    return pixels;
  }

  DeviceTexture* Load(std::vector<uint8_t> bytes, uint32_t flags, int* w = nullptr, int* h = nullptr) {
    return device_->LoadTexture(bytes.data(), static_cast<uint32_t>(bytes.size()), flags, w, h);
  }

  // A rectangle in clip space, x0 < x1 and y0 < y1, in one colour, from client memory.
  void DrawRect(float x0, float y0, float x1, float y1, uint32_t rgba) {
    const float c[4] = {float(rgba >> 24) / 255, float(rgba >> 16 & 0xFF) / 255,
                        float(rgba >> 8 & 0xFF) / 255, float(rgba & 0xFF) / 255};
    const float vertices[4][7] = {{x0, y0, 0, c[0], c[1], c[2], c[3]},
                                  {x1, y0, 0, c[0], c[1], c[2], c[3]},
                                  {x1, y1, 0, c[0], c[1], c[2], c[3]},
                                  {x0, y1, 0, c[0], c[1], c[2], c[3]}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    VertexElement streams[2] = {
        ClientStream(&vertices[0][0], sizeof vertices[0], 3, VertexElement::kPosition),
        ClientStream(&vertices[0][3], sizeof vertices[0], 4, VertexElement::kColour)};
    device_->DrawFromMemory(1, indices, 16, 0, 6, streams, 2, 0, 0);
  }

  std::unique_ptr<TestDevice> device_;
};

inline uint32_t PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Standard output while the body runs: the device's log lines.
template <class F>
std::string CaptureLog(F body) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  body();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace oztest
