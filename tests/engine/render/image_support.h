// Test stand-ins for the 2D layer: an image that records what is drawn with it and has
// pixels of its own, and a render facade that answers the target size and the aspect.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/image_low.h"
#include "engine/render/irender.h"

namespace oztest {

// The arguments of one Blit.
struct BlitCall {
  int x, y, sourceX, sourceY, width, height, rotation;
  uint32_t colour;
  int mode, pivotX, pivotY, scaleX, scaleY;
};

// The arguments of one DrawQuad.
struct QuadCall {
  float corners[16];
  float colours[16];
  int mode;
};

// An image of a given size whose Blit and DrawQuad are recorded (Blit then runs the real
// arithmetic into DrawQuad) and whose pixels, ARGB rows from the top, come from `pixels`.
class RecordingImage : public Oz3::Image_low {
 public:
  RecordingImage(int width, int height, bool* deleted = nullptr) : deleted_(deleted) {
    SetSizes(width, height, width, height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    imageWidth = width;
  }

  void Blit(int x, int y, int sourceX, int sourceY, int width, int height, int rotation,
            uint32_t colour, int mode, int pivotX, int pivotY, int scaleX, int scaleY) override {
    blits.push_back({x, y, sourceX, sourceY, width, height, rotation, colour, mode, pivotX,
                     pivotY, scaleX, scaleY});
    Image_low::Blit(x, y, sourceX, sourceY, width, height, rotation, colour, mode, pivotX,
                    pivotY, scaleX, scaleY);
  }
  void DrawQuad(const float corners[16], const float colours[16], int mode) override {
    QuadCall call;
    std::copy(corners, corners + 16, call.corners);
    std::copy(colours, colours + 16, call.colours);
    call.mode = mode;
    quads.push_back(call);
  }
  uint32_t GetPixel(int x, int y) override {
    return pixels[static_cast<size_t>(y) * imageWidth + x];
  }

  std::vector<BlitCall> blits;
  std::vector<QuadCall> quads;
  std::vector<uint32_t> pixels;
  int imageWidth;

 protected:
  ~RecordingImage() override {
    if (deleted_) *deleted_ = true;
  }

 private:
  bool* deleted_;
};

// The facade's answers Blit reads.
class FrameRender : public Oz3::IRender {
 public:
  int width = 1024, height = 768;
  float aspect = 1.0f;

  void BeginFrame(Oz3::Image_low*) override {}
  void EndFrame(bool, bool, int, bool) override {}
  void SetCamera(const Oz3::Matrix4&, const float*) override {}
  void GetViewport(int& w, int& h, float& a) override { w = width, h = height, a = 1.0f; }
  void GetTargetSize(int& w, int& h, float& a) override { GetViewport(w, h, a); }
  float GetAspect() override { return aspect; }
  void SetFade(float, int) override {}
  void DrawLine(const float*, const float*, const float*, const float*) override {}
};

// Points gRender at a FrameRender for the test's lifetime.
class ScopedFrameRender {
 public:
  ScopedFrameRender() : previous_(Oz3::gRender) { Oz3::gRender = &render; }
  ~ScopedFrameRender() { Oz3::gRender = previous_; }
  FrameRender render;

 private:
  Oz3::IRender* previous_;
};

}  // namespace oztest
