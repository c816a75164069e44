// One drawn game frame of a 1 000-brick board of the generated world 1 under Mesa (needs a
// display), beside drawing the same meshes with one draw each from a plain loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bench/support/foreground.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/model_handle.h"
#include "engine/render/render.h"
#include "engine/render/texture_cache.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"
#include "game/headless.h"
#include "tools/world_scene_writer.h"

using namespace Brixel;

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Standard output (the loaders' and every frame's lines) goes nowhere while the object
// lives; the benchmark's own report comes after.
class Quiet {
 public:
  Quiet() {
    std::fflush(stdout);
    saved_ = dup(1);
    int fd = open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    close(fd);
  }
  ~Quiet() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

// The render facade started as the game starts it, world 1's scenes in a folder of their
// own, and a game on a 1 000-brick board with that world assigned.
struct DrawSetup {
  std::filesystem::path dir;
  ScriptedHost host;
  game_Brixel_PC game{host};
  Oz3::Model backgrounds, elements, boards;
  bool foreground = false;

  DrawSetup() {
    dir = std::filesystem::temp_directory_path() / ("oz-draw-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    tools::WriteWorldScenes("Data");
    Oz3::BuildWindowTitleText();
    Oz3::BuildGLContextMutex();
    Oz3::BuildImageLibraryMutex();
    Oz3::BuildWindowMap();
    Oz3::BuildTextureCache();
    Oz3::BuildRenderFacade();
    Oz3::SetVirtualScreenSize(1024, 768);
    Oz3::SetVideoMode(kWidth, kHeight, false);
    Oz3::SetDisplayMode(kWidth, -kHeight);
    Oz3::GetRender().Init();
    foreground = ozbench::WaitForForegroundWindow();
    Quiet quiet;
    backgrounds.Load("Data/data_pc/W1_backgrounds.3DN", 0);
    elements.Load("Data/data_pc/W1_elements.3DN", 0);
    boards.Load("Data/data_pc/W1_boards.3DN", 0);
    backgrounds.IsReady(), elements.IsReady(), boards.IsReady();

    auto map = std::make_unique<MapInfo>();
    for (int i = 0; i < 1000; ++i) {
      float x = -7.0f + 0.5f * static_cast<float>(i % 29), y = -7.25f + 0.36f * static_cast<float>(i / 29);
      auto b = makeMapBrick(i % 75, x, y);
      b->shape = std::make_unique<SegmentShape>(BoxF{x - 0.2f, y - 0.15f, 0.4f, 0.3f});
      map->bricks.push_back(std::move(b));
    }
    installBoard(game, std::move(map));
    game.worldAssets[0].backgrounds = &backgrounds;
    game.worldAssets[0].elements = &elements;
    game.worldAssets[0].boards = &boards;
    game.reset();
    game.introProgress = 100.0f;
  }
  ~DrawSetup() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

DrawSetup& Setup() {
  static DrawSetup* setup = new DrawSetup;  // the device lives to the end of the process
  return *setup;
}

void BM_GameFrame1000Bricks(benchmark::State& state) {
  DrawSetup& s = Setup();
  Oz3::Render& render = Oz3::GetRender();
  Quiet quiet;
  for (auto _ : state) {
    render.BeginScreenFrame();
    s.game.draw();
    render.FinishFrame(true, true, 1, false);
  }
  state.counters["draws"] = s.game.view.drawCalls;
  if (!s.foreground) state.SetLabel("window in the background");
}
BENCHMARK(BM_GameFrame1000Bricks)->Unit(benchmark::kMillisecond);

// The baseline: the camera, the backgrounds and every brick's mesh drawn by hand.
void BM_PlainLoop1000Bricks(benchmark::State& state) {
  DrawSetup& s = Setup();
  Oz3::Render& render = Oz3::GetRender();
  const CameraView& c = s.game.view.game;
  Quiet quiet;
  for (auto _ : state) {
    render.BeginScreenFrame();
    render.SetCameraLookAt(c.eye, c.target, c.up, c.fov, 0.15f, 0.1f, 3000.0f);
    s.backgrounds.DrawAt(0, 0, -0.01f, 0, 0, 0, 0, s.game.boardMask.layers(), 1, 1, 1, 1, 1);
    for (const Brick* b : s.game.liveBricks) {
      if (b->nonTarget) continue;
      Vec2fx p = b->shape->center();
      s.elements.DrawAt(toFloat(p.x), -toFloat(p.y), b->z, 0, 0, b->angle, 0, b->mask.layers(), 1, 1, 1, 1, 1);
    }
    render.FinishFrame(true, true, 1, false);
  }
}
BENCHMARK(BM_PlainLoop1000Bricks)->Unit(benchmark::kMillisecond);

}  // namespace
