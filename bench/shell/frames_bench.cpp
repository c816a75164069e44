// The shell's frames under Mesa's software OpenGL (needs a display, run under Xvfb), with the
// application object started in-process on the demo tree as the program starts it and led
// through the logos and the menu start-up to the main menu:
// - frames per second of one pass of the main loop (one update step and one frame) in the
//   main menu and in play on the game screen, beside a bare frame (clear and present);
// - the map choice's thumbnail (renderMapImage, thumbnail mode) one at a time and a page of
//   25, beside the same board loaded and drawn once to the screen;
// - ReloadAllScreens of the whole demo menu set beside its first load.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/menu_set.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "options/config.h"
#include "shell/main_loop.h"
#include "shell/program_start.h"
#include "shell/super_project.h"
#include "tools/demo_tree.h"
#include "tools/save_image_writer.h"

namespace {

// Standard output (the loaders' lines) goes nowhere while the object lives; the benchmark's
// own report comes after.
class Quiet {
 public:
  Quiet() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int fd = open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    close(fd);
  }
  ~Quiet() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  int saved_;
};

// The tree goes at exit; the application object stays, as in the program.
std::filesystem::path gTreeRoot;

void RemoveTree() {
  std::error_code ignored;
  if (!gTreeRoot.empty()) std::filesystem::remove_all(gTreeRoot, ignored);
}

// The demo tree with a save of one chosen player, the program's start-up steps in this
// process, and the application object on the main menu. Built on first use; the process
// ends without tearing it down, as the program does.
struct Shell {
  Shell() {
    if (!std::getenv("DISPLAY")) {
      error = "no DISPLAY: run under Xvfb";
      return;
    }
    setenv("ALSOFT_DRIVERS", "null", 0);
    root = std::filesystem::temp_directory_path() / ("oz-frames-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    gTreeRoot = root;
    std::atexit(&RemoveTree);
    if (!tools::WriteDemoTree(root.string())) {
      error = "the demo tree could not be written";
      return;
    }
    tools::SaveImageContent save;
    save.profiles[0].name = u"Ada";
    ConfigManager options;
    options.config().profileSlot = 1;
    if (!tools::WriteSaveImage((root / "Oz3_Backup_Save.dat").string(), save) ||
        !options.save((root / "config.bin").string())) {
      error = "the save could not be written";
      return;
    }
    std::filesystem::current_path(root);
    Quiet quiet;
    Oz3::BuildProcessObjects(programProcessObjects());
    startProgram();
    // At exit as in the program: the sound engine's threads stop before the process-wide
    // objects go.
    std::atexit(&Oz3::RunShutdownSteps);
    app = std::make_unique<SuperProject_PC>(host);
    app->init();
    app->createRenderTargets();
    if (!Settle(SuperProject_PC::kMainMenuScreen, 20000)) {
      error = "the main menu did not show";
      return;
    }
    if (!gGame) error = "the menu start-up made no game";
  }

  // One pass of the main loop: one update step, one frame.
  void Pass() {
    app->updateStep();
    host.beginFrame();
    app->draw();
    host.finishFrame();
  }

  // Passes until the screen is current and fully shown; false after `passes`.
  bool Settle(const std::string& screen, int passes = 2000) {
    for (int i = 0; i < passes; ++i) {
      if (app->gui->GetCurrentScreenPath() == screen &&
          app->gui->GetCurrentScreenState() == GuiScreen::kShown)
        return true;
      Pass();
    }
    return false;
  }

  bool GoTo(const std::string& screen) {
    if (app->gui->GetCurrentScreenPath() != screen) app->gui->GoToScreen(screen, true);
    Quiet quiet;
    return Settle(screen);
  }

  game_Brixel_Base& Game() const { return *static_cast<game_Brixel_Base*>(gGame); }

  std::filesystem::path root;
  std::string error;
  MainLoopHost& host = MainLoopHost::engine();
  std::unique_ptr<SuperProject_PC> app;
};

Shell& TheShell() {
  static Shell* shell = new Shell;
  return *shell;
}

// The shell, or a skipped benchmark.
Shell* Ready(benchmark::State& state) {
  Shell& shell = TheShell();
  if (shell.error.empty()) return &shell;
  state.SkipWithError(shell.error.c_str());
  return nullptr;
}

// `count` things done in each iteration, as a rate.
void Rate(benchmark::State& state, const char* name, int count = 1) {
  state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                            benchmark::Counter::kIsRate);
}
void Fps(benchmark::State& state) { Rate(state, "fps"); }

// The shell with `screen` current and fully shown, or a skipped benchmark.
Shell* ReadyOn(benchmark::State& state, const std::string& screen, const char* missing) {
  Shell* shell = Ready(state);
  if (!shell || shell->GoTo(screen)) return shell;
  state.SkipWithError(missing);
  return nullptr;
}

// Main-loop passes on the current screen, as frames per second.
void Passes(benchmark::State& state, Shell& shell) {
  Quiet quiet;
  for (auto _ : state) shell.Pass();
  Fps(state);
}

void BM_BareFrame(benchmark::State& state) {
  Shell* shell = Ready(state);
  if (!shell) return;
  Quiet quiet;
  for (auto _ : state) {
    shell->host.beginFrame();
    shell->host.finishFrame();
  }
  Fps(state);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainMenuPass(benchmark::State& state) {
  if (Shell* shell = ReadyOn(state, SuperProject_PC::kMainMenuScreen, "the main menu did not show"))
    Passes(state, *shell);
}
BENCHMARK(BM_MainMenuPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game screen over map 1 of world 1: each frame advances the play and draws the board
// under the HUD.
void BM_PlayPass(benchmark::State& state) {
  Shell* shell = Ready(state);
  if (!shell) return;
  {
    Quiet quiet;
    shell->app->levelMode = 0;
    shell->app->world = 1;
    shell->app->map = 1;
    shell->Game().setMap(1, 1, true);
  }
  if (ReadyOn(state, SuperProject_PC::kGameScreen, "the game screen did not show")) Passes(state, *shell);
}
BENCHMARK(BM_PlayPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thumbnail: the map loaded and reset, its scene rendered and scaled into the cell's
// target; the maps of world 1 in turn.
void BM_MapThumbnail(benchmark::State& state) {
  Shell* shell = Ready(state);
  if (!shell) return;
  Quiet quiet;
  int map = 0;
  for (auto _ : state) {
    map = map % 250 + 1;
    if (!shell->app->renderMapImage(1, map, SuperProject_PC::kMapThumbnail, nullptr)) {
      state.SkipWithError("no thumbnail");
      break;
    }
  }
  Rate(state, "thumbnails_per_s");
}
BENCHMARK(BM_MapThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page of the grid: 25 thumbnails, the pages of world 1 in turn.
void BM_MapPageOf25(benchmark::State& state) {
  Shell* shell = Ready(state);
  if (!shell) return;
  Quiet quiet;
  int page = 0;
  for (auto _ : state) {
    for (int n = 1; n <= SuperProject_PC::kMapsPerPage; ++n)
      if (!shell->app->renderMapImage(1, page * 25 + n, SuperProject_PC::kMapThumbnail, nullptr))
        state.SkipWithError("no thumbnail");
    page = (page + 1) % SuperProject_PC::kWorldPages;
  }
  Rate(state, "thumbnails_per_s", SuperProject_PC::kMapsPerPage);
}
BENCHMARK(BM_MapPageOf25)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work drawn once to the screen instead: the map loaded and reset, one frame of
// its scene presented.
void BM_BoardToScreen(benchmark::State& state) {
  Shell* shell = Ready(state);
  if (!shell) return;
  Quiet quiet;
  int map = 0;
  for (auto _ : state) {
    map = map % 250 + 1;
    shell->Game().setMap(1, map, true);
    shell->host.beginFrame();
    gGame->advanceAndDraw();
    shell->host.finishFrame();
  }
  Rate(state, "boards_per_s");
}
BENCHMARK(BM_BoardToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole menu set as the menu start-up loads it, into a GUI manager of its own, with
// the settings.
std::unique_ptr<GuiManager> LoadMenuSet() {
  auto gui = std::make_unique<GuiManager>();
  gui->LoadGlobalSettings(SuperProject_PC::kSettingsFolder);
  ozbench::LoadMenuSet(*gui);
  return gui;
}

void BM_MenuSetFirstLoad(benchmark::State& state) {
  if (!Ready(state)) return;
  Quiet quiet;
  for (auto _ : state) {
    std::unique_ptr<GuiManager> gui = LoadMenuSet();
    benchmark::DoNotOptimize(gui->Screens().size());
    state.PauseTiming();
    gui.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MenuSetFirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// ReloadAllScreens of the same set, as the options screen calls it after a video mode change.
void BM_MenuSetReloadAllScreens(benchmark::State& state) {
  if (!Ready(state)) return;
  Quiet quiet;
  std::unique_ptr<GuiManager> gui = LoadMenuSet();
  for (auto _ : state) {
    gui->ReloadAllScreens();
    benchmark::DoNotOptimize(gui->Screens().size());
  }
  state.counters["screens"] = static_cast<double>(gui->Screens().size());
}
BENCHMARK(BM_MenuSetReloadAllScreens)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
