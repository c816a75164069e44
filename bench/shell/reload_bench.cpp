// The demo tree's menu set rebuilt by GuiManager::ReloadAllScreens (as after a resolution
// change: every screen deleted, loaded again, the current one's pictures loaded) beside the
// first load of the same screens into a fresh manager, on the render facade over a recording
// device that records nothing (the settings and their fonts stay out of the first load's
// time). The two should cost about the same, the reload a little more for deleting the
// screens it replaces: a reload that costs much more loads something twice.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/menu_set.h"
#include "bench/support/recording_facade.h"
#include "gui/gui_manager.h"
#include "shell/super_project.h"
#include "tools/menu_tree_writer.h"

namespace {

// The tree written once into a folder of its own, which becomes the working folder (the
// shell's folders are relative to it).
struct Tree {
  Tree() {
    root = std::filesystem::temp_directory_path() / ("oz_bench_reload_" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    written = tools::WriteMenuTree(root.string());
    std::filesystem::current_path(root);
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::current_path(root.parent_path(), ignored);
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
  bool written = false;
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

void BM_FirstLoadOfTheMenus(benchmark::State& state) {
  if (!TheTree().written) {
    state.SkipWithError("the menu tree was not written");
    return;
  }
  ozbench::RecordingFacade facade;
  size_t screens = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto gui = std::make_unique<GuiManager>();
    gui->LoadGlobalSettings(SuperProject_PC::kSettingsFolder);
    state.ResumeTiming();
    ozbench::LoadMenuSet(*gui);
    benchmark::DoNotOptimize(gui->Screens().size());
    state.PauseTiming();
    screens = gui->Screens().size();
    gui.reset();
    facade.Forget();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(screens) + " screens");
}
BENCHMARK(BM_FirstLoadOfTheMenus)->Unit(benchmark::kMillisecond);

void BM_ReloadAllScreens(benchmark::State& state) {
  if (!TheTree().written) {
    state.SkipWithError("the menu tree was not written");
    return;
  }
  ozbench::RecordingFacade facade;
  GuiManager gui;
  gui.LoadGlobalSettings(SuperProject_PC::kSettingsFolder);
  ozbench::LoadMenuSet(gui);
  for (auto _ : state) {
    gui.ReloadAllScreens();
    benchmark::DoNotOptimize(gui.Screens().size());
    state.PauseTiming();
    facade.Forget();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(gui.Screens().size()) + " screens");
}
BENCHMARK(BM_ReloadAllScreens)->Unit(benchmark::kMillisecond);

}  // namespace
