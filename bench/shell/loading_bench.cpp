// The loading bar's cost per step: LoadingProgress::advance (the bar moved on, one update
// and one frame of the loading screen) beside one bare frame of the same screen run by a GUI
// manager of its own, and beside the bar update alone. With a display (run under Xvfb) the
// frames go through the render facade; without one both sides only update the screen.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/foreground.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "shell/loading_progress.h"
#include "tests/shell/loading_screen_fixture.h"

namespace {

constexpr const char* kBar = "menu_loading/progress";

// The screen folders, written once, and the render facade when there is a display.
struct Setting {
  Setting() {
    root = (std::filesystem::temp_directory_path() / ("loading_bench_" + std::to_string(getpid()))).string();
    shelltest::WriteLoadingScreen(root, 0.05f);
    shelltest::WriteLoadingSettings(root + "/options", 0.05f);
    if (!std::getenv("DISPLAY")) return;
    using L = shelltest::LoadingScreenLayout;
    Oz3::BuildWindowTitleText();
    Oz3::BuildGLContextMutex();
    Oz3::BuildImageLibraryMutex();
    Oz3::BuildWindowMap();
    Oz3::BuildRenderFacade();
    Oz3::SetVirtualScreenSize(L::kWidth, L::kHeight);
    Oz3::SetVideoMode(L::kWidth, L::kHeight, false);
    Oz3::SetDisplayMode(L::kWidth, -L::kHeight);
    Oz3::GetRender().Init();
    display = true;
    foreground = ozbench::WaitForForegroundWindow();
  }
  std::string root;
  bool display = false;
  bool foreground = false;
};

Setting& TheSetting() {
  static Setting setting;
  return setting;
}

void Label(benchmark::State& state) {
  const Setting& s = TheSetting();
  state.SetLabel(!s.display ? "headless" : s.foreground ? "drawn" : "drawn, window in the background");
}

void BM_LoadingAdvance(benchmark::State& state) {
  Setting& s = TheSetting();
  LoadingProgress progress(s.root + "/menu_loading", kBar, s.root + "/options");
  progress.begin();
  while (progress.fadeInStep()) {
  }
  int step = 0;
  for (auto _ : state) progress.advance(++step % 100 == 0 ? -99 : 1);
  Label(state);
}
BENCHMARK(BM_LoadingAdvance);

void BM_BareFrameOfTheSameScreen(benchmark::State& state) {
  Setting& s = TheSetting();
  GuiManager gui;
  gui.LoadGlobalSettings(s.root + "/options");
  gui.LoadScreens(s.root + "/menu_loading", true);
  gui.SetControlValue(kBar, 0.5f);
  const auto frame = [&] {
    gui.Update(0.0f, 0.0f, 0);
    if (!Oz3::gRender) {
      gui.Draw();
      return;
    }
    Oz3::gRender->BeginScreenFrame();
    gui.Draw();
    Oz3::gRender->FinishFrame(true, true, 1, false);
  };
  while (gui.GetCurrentScreenState() != GuiScreen::kShown) frame();
  for (auto _ : state) frame();
  Label(state);
}
BENCHMARK(BM_BareFrameOfTheSameScreen);

void BM_BarUpdateAlone(benchmark::State& state) {
  Setting& s = TheSetting();
  GuiManager gui;
  gui.LoadScreens(s.root + "/menu_loading", true);
  int step = 0;
  for (auto _ : state)
    gui.SetControlValue(kBar, gui.GetControlValue(kBar) + (++step % 100 == 0 ? -0.99f : 0.01f));
  benchmark::DoNotOptimize(gui.GetControlValue(kBar));
}
BENCHMARK(BM_BarUpdateAlone);

}  // namespace
