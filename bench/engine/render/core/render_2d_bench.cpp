// The 2D overlay pass on the CPU: a frame of 2000 glyph-sized quads of one font image
// (one run, placed on the CPU and drawn in one call) and the same quads alternating
// between two images (a draw each), through a recording device that records nothing;
// beside a plain loop that only places the same quads' vertices. The counter is quads per
// millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/core/image.h"
#include "engine/render/core/render_records.h"
#include "tests/support/recording_device.h"

namespace {

constexpr int kGlyphs = 2000;

struct Frame2D {
  Frame2D() {
    device.logging = false;
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
    const uint32_t pixels[4] = {~0u, ~0u, ~0u, ~0u};
    font.CreateTexture(kTextureRgba, 2, 2, pixels);
    other.CreateTexture(kTextureRgba, 2, 2, pixels);
  }
  ~Frame2D() {
    font.Unload();
    other.Unload();
    CRender::SetCurrent(nullptr);
  }

  void Run(bool alternate) {
    core.SetTarget(nullptr, 0, 1.0f);
    const float colour[4] = {1, 1, 1, 1};
    for (int i = 0; i < kGlyphs; ++i) {
      CRender::Image& image = alternate && i % 2 ? other : font;
      image.Draw2D(0.01f * (i % 80), 0.02f * (i / 80), 0.01f, 0.02f, colour, 1);
    }
    core.RenderFrame(true, true, true);
  }

  oztest::RecordingDevice device;
  CRender core{""};
  CRender::Image font, other;
};

void Rate(benchmark::State& state) {
  state.counters["quads_per_ms"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kGlyphs / 1000.0, benchmark::Counter::kIsRate);
}

// Argument 0: one font image, one run; 1: two images in turn, a draw per quad.
void BM_Overlay2D(benchmark::State& state) {
  Frame2D frame;
  const bool alternate = state.range(0) != 0;
  state.SetLabel(alternate ? "a draw per quad" : "one run");
  for (auto _ : state) frame.Run(alternate);
  benchmark::DoNotOptimize(frame.device.drawCount);
  Rate(state);
}
BENCHMARK(BM_Overlay2D)->Arg(0)->Arg(1);

// The vertices alone: the same placements applied to the unit square into the same
// vertex layout.
void BM_PlainPlacement(benchmark::State& state) {
  std::vector<CRender::BatchVertex2D> out;
  static constexpr float kCorners[4][4] = {{0, 1, 0, 1}, {0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}};
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i < kGlyphs; ++i) {
      const float x = 0.01f * (i % 80), y = 0.02f * (i / 80);
      for (const float* c : kCorners)
        out.push_back({{x + 0.01f * c[0], y + 0.02f * c[1], 0}, {c[2], c[3]}, {1, 1, 1, 1}});
    }
    benchmark::DoNotOptimize(out.data());
  }
  Rate(state);
}
BENCHMARK(BM_PlainPlacement);

}  // namespace
