// The GUI manager on the render facade over a recording device that records nothing: one
// Update and Draw of a written 40-control screen beside drawing the same 40 pictures
// straight through the 2D overlay (the GUI's own work should stay small beside the
// drawing), and loading a 10-screen linked set with its pictures beside loading the same
// pictures as bitmaps alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/recording_facade.h"
#include "bench/support/scratch_folder.h"
#include "engine/render/bitmap.h"
#include "engine/render/irender.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "tools/screen_writer.h"

namespace {

constexpr int kControls = 40;
constexpr int kScreens = 10;

const ozbench::ScratchFolder gScratch("oz_bench_gui_");

std::string Root() { return gScratch.path() + "/"; }

// Screen number n of the set: 40 one-picture controls, linked to the next screen and back.
void WriteScreen(int n) {
  tools::ScreenWriter writer(1024, 768);
  for (int i = 0; i < kControls; ++i) {
    tools::ScreenLayer layer;
    layer.name = "<normal>";
    layer.x = (i % 8) * 120;
    layer.y = (i / 8) * 140;
    layer.width = 100;
    layer.height = 40;
    layer.image.colour = 0x204080FF + (static_cast<uint32_t>(i) << 24);
    std::string tag = "<panel name=p" + std::to_string(i);
    if (i == 0) tag += " link=s" + std::to_string((n + 1) % kScreens);
    if (i == 1) tag += " link=s" + std::to_string((n + kScreens - 1) % kScreens);
    writer.BeginGroup(tag + ">").Layer(layer).EndGroup();
  }
  writer.Write(Root() + "s" + std::to_string(n));
}

std::vector<std::string> Pictures(int screen) {
  std::vector<std::string> out;
  for (int i = 0; i < kControls; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/layer_%03d.png", i);
    out.push_back(Root() + "s" + std::to_string(screen) + name);
  }
  return out;
}

// The facade with the screen set written once.
struct Facade : ozbench::RecordingFacade {
  Facade() {
    static const bool written = [] {
      for (int n = 0; n < kScreens; ++n) WriteScreen(n);
      return true;
    }();
    (void)written;
  }
};

void BM_GuiUpdateAndDraw(benchmark::State& state) {
  Facade facade;
  GuiManager gui;
  gui.LoadScreens(Root() + "s0", true);
  gui.Update(0, 0, 0);
  float x = 0;
  for (auto _ : state) {
    facade.render.BeginScreenFrame();
    gui.Update(x, 300, 0);
    gui.Draw();
    facade.render.FinishFrame(false, false, 1, false);
    x = x > 1000 ? 0 : x + 1;
  }
  benchmark::DoNotOptimize(facade.device.drawCount);
  state.SetLabel("40 controls");
}
BENCHMARK(BM_GuiUpdateAndDraw);

void BM_SameQuadsStraight(benchmark::State& state) {
  Facade facade;
  std::vector<std::unique_ptr<Oz3::Bitmap>> bitmaps;
  for (const std::string& file : Pictures(0)) {
    bitmaps.push_back(std::make_unique<Oz3::Bitmap>());
    bitmaps.back()->Load(file);
    bitmaps.back()->IsReady();
  }
  for (auto _ : state) {
    facade.render.BeginScreenFrame();
    for (int i = 0; i < kControls; ++i)
      bitmaps[i]->Draw((i % 8) * 120, (i / 8) * 140, 0, 0, -1, -1, 255, 0, 0xFFFFFFFFu, 1, 2048,
                       2048, 4096, 4096);
    facade.render.FinishFrame(false, false, 1, false);
  }
  benchmark::DoNotOptimize(facade.device.drawCount);
  state.SetLabel("40 bitmaps");
}
BENCHMARK(BM_SameQuadsStraight);

void BM_LoadLinkedSet(benchmark::State& state) {
  Facade facade;
  for (auto _ : state) {
    GuiManager gui;
    gui.LoadScreens(Root() + "s0", true);
    for (GuiScreen* screen : gui.Screens()) screen->LoadResources();
    benchmark::DoNotOptimize(gui.Screens().size());
    state.PauseTiming();
    facade.Forget();
    state.ResumeTiming();
  }
  state.SetLabel("10 screens, 400 pictures");
}
BENCHMARK(BM_LoadLinkedSet)->Unit(benchmark::kMillisecond);

void BM_LoadPicturesAlone(benchmark::State& state) {
  Facade facade;
  std::vector<std::string> files;
  for (int n = 0; n < kScreens; ++n)
    for (const std::string& file : Pictures(n)) files.push_back(file);
  for (auto _ : state) {
    std::vector<std::unique_ptr<Oz3::Bitmap>> bitmaps;
    for (const std::string& file : files) {
      bitmaps.push_back(std::make_unique<Oz3::Bitmap>());
      bitmaps.back()->Load(file);
    }
    benchmark::DoNotOptimize(bitmaps.data());
    bitmaps.clear();
    state.PauseTiming();
    facade.Forget();
    state.ResumeTiming();
  }
  state.SetLabel("400 pictures");
}
BENCHMARK(BM_LoadPicturesAlone)->Unit(benchmark::kMillisecond);

}  // namespace
