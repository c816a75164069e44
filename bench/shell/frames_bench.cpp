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

#include "engine/core/clock.h"
#include "engine/core/cpu_features.h"
#include "engine/core/process.h"
#include "engine/render/debug_settings.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/gl/indexed_draw.h"
#include "engine/render/render.h"
#include "engine/render/texture_cache.h"
#include "engine/sound/sound.h"
#include "engine/sound/voice_table.h"
#include "engine/sound/xm/xm_player.h"
#include "engine/window/window.h"
#include "engine/window/window_events.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "options/config.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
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

// The program's process-wide objects, in its order.
constexpr Oz3::ProcessObject kProcessObjects[] = {
    {"debug settings block", &Oz3::BuildDebugSettingsBlock, nullptr},
    {"clock counter frequency", &Oz3::InitClock, nullptr},
    {"voice records", &Oz3::ClearVoiceRecords, nullptr},
    {"render facade", &Oz3::BuildRenderFacade, &Oz3::DestroyRenderFacade},
    {"sound mutex", &Oz3::BuildSoundMutex, &Oz3::DestroySoundMutex},
    {"module player's driver table", &Oz3::BuildXmVoiceDriver, nullptr},
    {"texture cache", &Oz3::BuildTextureCache, &Oz3::DestroyTextureCache},
    {"window title text", &Oz3::BuildWindowTitleText, &Oz3::DestroyWindowTitleText},
    {"window-event queue", &Oz3::ClearWindowEvents, &Oz3::ReleaseWindowEventQueue},
    {"OpenGL context mutex", &Oz3::BuildGLContextMutex, &Oz3::DestroyGLContextMutex},
    {"image-library mutex", &Oz3::BuildImageLibraryMutex, &Oz3::DestroyImageLibraryMutex},
    {"vertex-stream binding cache", &Oz3::ClearStreamCache, nullptr},
    {"window map", &Oz3::BuildWindowMap, &Oz3::DestroyWindowMap},
    {"processor probe", &Oz3::DetectSse, nullptr},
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
    Oz3::BuildProcessObjects(kProcessObjects);
    loadStartupConfig();
    Oz3::InitSound();
    // At exit as in the program: the sound engine's threads stop before the process-wide
    // objects go.
    std::atexit(&Oz3::RunShutdownSteps);
    Oz3::GetRender().Init();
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

void Fps(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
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
  Shell* shell = Ready(state);
  if (!shell) return;
  if (!shell->GoTo(SuperProject_PC::kMainMenuScreen)) {
    state.SkipWithError("the main menu did not show");
    return;
  }
  Quiet quiet;
  for (auto _ : state) shell->Pass();
  Fps(state);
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
  if (!shell->GoTo(SuperProject_PC::kGameScreen)) {
    state.SkipWithError("the game screen did not show");
    return;
  }
  Quiet quiet;
  for (auto _ : state) shell->Pass();
  Fps(state);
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
  state.counters["thumbnails_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
  state.counters["thumbnails_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * SuperProject_PC::kMapsPerPage),
      benchmark::Counter::kIsRate);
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
  state.counters["boards_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole menu set as the menu start-up loads it, into a GUI manager of its own: the
// settings, the first logo, the four popup folders and the twelve screen folders, and the
// current screen's resources.
std::unique_ptr<GuiManager> LoadMenuSet() {
  auto gui = std::make_unique<GuiManager>();
  gui->LoadGlobalSettings(SuperProject_PC::kSettingsFolder);
  gui->LoadScreens(SuperProject_PC::kFirstScreen, false);
  for (const std::string& folder : SuperProject_PC::popupFolders()) gui->RegisterPopupFolder(folder);
  for (const std::string& folder : SuperProject_PC::menuFolders()) gui->LoadScreens(folder, true);
  // The reload ends with the current screen's pictures and fonts loaded: so does this.
  if (GuiScreen* current = gui->CurrentScreen()) current->LoadResources();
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
