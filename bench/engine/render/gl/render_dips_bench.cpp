// The state set-ups ("dips") and draw calls ("subdips") of a fixed test frame on the
// fixed-function device, as the frame-statistics title counts them: glyph runs, icons of
// two images in turn, multiply-twice quads of two passes, and particles of two images.
// Kept as a regression figure beside the draws a pass that drew every record alone would
// make. Needs a display (run under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/gl/frame_stats.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/core/image.h"
#include "engine/window/window.h"

namespace {

constexpr int kGlyphs = 400, kIcons = 20, kMul2 = 10, kParticles = 60;

struct Scene {
  bool Open() {
    Oz3::BuildWindowTitleText();
    Oz3::BuildGLContextMutex();
    Oz3::BuildImageLibraryMutex();
    Oz3::BuildWindowMap();
    device = std::make_unique<Device_GL_fixed>("");
    int w = 320, h = 240;
    if (!device->SetMode(1, w, h, L"") || !device->Init(0)) return false;
    core = std::make_unique<CRender>("");
    CRender::SetCurrent(core.get());
    core->AttachDevice(device.get());
    const uint32_t pixels[4] = {~0u, ~0u, ~0u, ~0u};
    for (CRender::Image* image : {&font, &a, &b}) image->CreateTexture(kTextureRgba, 2, 2, pixels);
    return true;
  }
  ~Scene() {
    for (CRender::Image* image : {&font, &a, &b}) image->Unload();
    core.reset();
    device.reset();
  }

  void Frame() {
    core->SetTarget(nullptr, 0, 1.0f);
    Oz3::Matrix4 projection;
    Oz3::PerspectiveDegrees(projection, 60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    core->SetCamera(eye, projection, view);
    const float colour[4] = {1, 1, 1, 0.5f};
    for (int i = 0; i < kParticles; ++i) {
      const float z = -5.0f - i * 0.5f, x = 0.1f * (i % 7);
      const float corners[12] = {x - 1, -1, z, x + 1, -1, z, x + 1, 1, z, x - 1, 1, z};
      (i % 3 ? a : b).DrawParticle(i % 2 ? 1 : 2, corners, colour);
    }
    for (int i = 0; i < kGlyphs; ++i)
      font.Draw2D(0.01f * (i % 80), 0.02f * (i / 80), 0.01f, 0.02f, colour, 1);
    for (int i = 0; i < kIcons; ++i) (i % 2 ? a : b).Draw2D(0.05f * i, 0.8f, 0.05f, 0.05f, colour, 1);
    for (int i = 0; i < kMul2; ++i) a.Draw2D(0.1f * i, 0.9f, 0.05f, 0.05f, colour, i % 2 ? 4 : 1);
    Oz3::GetFrameStats() = Oz3::FrameStats();
    core->RenderFrame(true, true, false);
  }

  std::unique_ptr<Device_GL_fixed> device;
  std::unique_ptr<CRender> core;
  CRender::Image font, a, b;
};

void BM_FixedTestFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display");
    return;
  }
  Scene scene;
  if (!scene.Open()) {
    state.SkipWithError("no OpenGL window");
    return;
  }
  Oz3::FrameStats stats;
  for (auto _ : state) {
    scene.Frame();
    stats = Oz3::GetFrameStats();
  }
  state.counters["dips"] = stats.stateSetups;
  state.counters["subdips"] = stats.drawCalls;
  state.counters["tris"] = stats.triangles;
  // One draw per record and pass, as without runs and batches.
  state.counters["subdips_one_per_record"] = kGlyphs + kIcons + kMul2 + kMul2 / 2 + kParticles;
}
BENCHMARK(BM_FixedTestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
