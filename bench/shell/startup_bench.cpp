// Start-up of the real program Game on the demo tree (needs a display, run under Xvfb): the
// wall clock from the process start until the main menu's background shows on its window,
// with the two logos' fixed 120 steps each (4 s at 60 Hz) taken out; beside reading every
// file of the same tree once into memory. The counters keep the stages apart: the window,
// the first logo, the second logo, and the second logo to the main menu less its 2 s.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/x_window_watch.h"
#include "options/config.h"
#include "tests/support/game_process.h"
#include "tools/demo_tree.h"
#include "tools/menu_tree_writer.h"
#include "tools/save_image_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Two logos of 120 steps at 60 Hz.
constexpr double kLogoSeconds = 2 * 120 / 60.0;
constexpr double kTimeoutSeconds = 120;

// The demo tree with a save of one player chosen in "config.bin", as a player who has
// started the game before has it: no first-start screen.
struct Tree {
  Tree() {
    root = std::filesystem::temp_directory_path() / ("oz-startup-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    written = tools::WriteDemoTree(root.string());
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  bool WriteSave() const {
    tools::SaveImageContent save;
    save.profiles[0].name = u"Ada";
    ConfigManager options;
    options.config().profileSlot = 1;
    return tools::WriteSaveImage((root / "Oz3_Backup_Save.dat").string(), save) &&
           options.save((root / "config.bin").string());
  }
  std::filesystem::path root;
  bool written = false;
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

const tools::MenuScreenColour* Colour(const std::string& screen) {
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
    if (c.screen == screen) return &c;
  return nullptr;
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_StartupToMainMenuWithoutLogos(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under Xvfb");
    return;
  }
  if (!std::filesystem::exists(oztest::kGame)) {
    state.SkipWithError(("no program at " + oztest::kGame).c_str());
    return;
  }
  Tree& tree = TheTree();
  const tools::MenuScreenColour* logo1 = Colour("logo1");
  const tools::MenuScreenColour* logo2 = Colour("logo2");
  const tools::MenuScreenColour* menu = Colour("menu_mainMenu");
  if (!tree.written || !logo1 || !logo2 || !menu) {
    state.SkipWithError("the demo tree could not be written");
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("the display cannot be opened");
    return;
  }
  XSetErrorHandler(ozbench::IgnoreXErrors);
  double window = 0, first = 0, second = 0, total = 0, loads = 0;
  for (auto _ : state) {
    if (!tree.WriteSave()) {
      state.SkipWithError("the save could not be written");
      break;
    }
    const Clock::time_point start = Clock::now();
    oztest::GameProcess game(tree.root.string(), true, {}, {"ALSOFT_DRIVERS=null"});
    const Window id = static_cast<Window>(game.WaitForWindow());
    if (!id) {
      state.SkipWithError(("no window: " + game.Stderr()).c_str());
      break;
    }
    const double windowAt = Since(start);
    double logo1At = -1, logo2At = -1, menuAt = -1;
    while (menuAt < 0 && Since(start) < kTimeoutSeconds) {
      const auto shows = [&](const tools::MenuScreenColour& c) {
        return ozbench::NearRgb(ozbench::WindowPixel(display, id, c.x, c.y), c.rgb);
      };
      if (logo1At < 0 && shows(*logo1)) logo1At = Since(start);
      if (logo2At < 0 && shows(*logo2)) logo2At = Since(start);
      if (shows(*menu)) menuAt = Since(start);
      if (menuAt < 0) {
        if (game.WaitForExit(0)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    if (menuAt < 0) {
      state.SkipWithError(("the main menu did not show: " + game.Stderr()).c_str());
      break;
    }
    state.SetIterationTime(menuAt - kLogoSeconds);
    window += windowAt;
    first += logo1At;
    second += logo2At;
    total += menuAt;
    // From the second logo's first pixel: its 2 s, the save load, the menu start-up behind
    // the loading screen and the fades.
    if (logo2At >= 0) loads += menuAt - logo2At - kLogoSeconds / 2;
  }
  XCloseDisplay(display);
  using C = benchmark::Counter;
  state.counters["window_s"] = C(window, C::kAvgIterations);
  state.counters["logo1_s"] = C(first, C::kAvgIterations);
  state.counters["logo2_s"] = C(second, C::kAvgIterations);
  state.counters["menu_s"] = C(total, C::kAvgIterations);
  state.counters["logo2_to_menu_less_2s"] = C(loads, C::kAvgIterations);
}
BENCHMARK(BM_StartupToMainMenuWithoutLogos)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Every file of the demo tree read once into memory, as the program's loaders could do at
// best.
void BM_ReadDemoTreeRaw(benchmark::State& state) {
  Tree& tree = TheTree();
  if (!tree.written) {
    state.SkipWithError("the demo tree could not be written");
    return;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root))
    // Not the program's own output of the start-up runs.
    if (entry.is_regular_file() && entry.path() != tree.root / "stdout.txt" &&
        entry.path() != tree.root / "stderr.txt")
      files.push_back(entry.path());
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::filesystem::path& file : files) {
      std::ifstream in(file, std::ios::binary | std::ios::ate);
      std::string data(static_cast<size_t>(in.tellg()), '\0');
      in.seekg(0);
      in.read(data.data(), static_cast<std::streamsize>(data.size()));
      bytes += static_cast<int64_t>(in.gcount());
      benchmark::DoNotOptimize(data.data());
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["tree_bytes"] = static_cast<double>(bytes / std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ReadDemoTreeRaw)->Unit(benchmark::kMillisecond);

}  // namespace
