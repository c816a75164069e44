// What the game costs a player's machine, beside a bare SDL2 + OpenGL window on the same
// display (needs a display, run under Xvfb): the real program Game on the demo tree, from
// its start to the main menu, then resident memory, processor time and frames per second
// idle in the main menu and in play on a random board; the bare window's the same once it
// shows. Each is one run of a few seconds; the counters are the figures (MiB, percent of
// one processor, frames per second from the window titles).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/support/x_window_watch.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_process.h"
#include "tools/demo_tree.h"
#include "tools/menu_tree_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kWatchSeconds = 6;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The number before " fps" in a title, -1 without one.
double TitleFps(const std::string& title) {
  const size_t at = title.find(" fps");
  if (at == std::string::npos) return -1;
  size_t begin = at;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(title[begin - 1]))) --begin;
  return begin < at ? std::stod(title.substr(begin, at - begin)) : -1;
}

struct Figures {
  double residentMiB = 0, processorPercent = 0, fps = -1;
};

// A process watched for a while: its resident memory at the end, its share of one
// processor over the time, its window's last frame rate.
Figures Watch(pid_t pid, Display* display, Window window) {
  const double cpu0 = ozbench::ProcessorSeconds(pid);
  const Clock::time_point start = Clock::now();
  Figures f;
  while (Since(start) < kWatchSeconds) {
    Pause(0.5);
    const double fps = TitleFps(ozbench::WindowTitle(display, window));
    if (fps >= 0) f.fps = fps;
  }
  f.processorPercent = 100 * (ozbench::ProcessorSeconds(pid) - cpu0) / Since(start);
  f.residentMiB = static_cast<double>(ozbench::ResidentKiB(pid)) / 1024;
  return f;
}

void Report(benchmark::State& state, const std::string& where, const Figures& f) {
  state.counters[where + "_rss_MiB"] = f.residentMiB;
  state.counters[where + "_cpu_percent"] = f.processorPercent;
  state.counters[where + "_fps"] = f.fps;
}

const tools::MenuScreenColour* Colour(const std::string& screen) {
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
    if (c.screen == screen) return &c;
  return nullptr;
}

const tools::MenuControlCentre* Centre(const std::string& screen, const std::string& control) {
  static const std::vector<tools::MenuControlCentre> centres = tools::MenuControlCentres();
  for (const tools::MenuControlCentre& c : centres)
    if (c.screen == screen && c.control == control) return &c;
  return nullptr;
}

// Until the pixel is (or, with `shown` false, is no longer) the colour; false after the time.
bool WaitForColour(Display* display, Window window, const tools::MenuScreenColour& c, bool shown,
                   double seconds) {
  const Clock::time_point start = Clock::now();
  while (Since(start) < seconds) {
    const uint32_t p = ozbench::WindowPixel(display, window, c.x, c.y);
    if (p != 0xFFFFFFFFu && ozbench::NearRgb(p, c.rgb) == shown) return true;
    Pause(0.02);
  }
  return false;
}

void Click(uint64_t window, int x, int y) {
  const std::string w = std::to_string(window);
  oztest::CommandOutput("xdotool mousemove --window " + w + " " + std::to_string(x) + " " +
                        std::to_string(y));
  Pause(0.1);
  oztest::CommandOutput("xdotool mousedown 1");
  Pause(0.1);
  oztest::CommandOutput("xdotool mouseup 1");
}

// Skips the benchmark without a display; the display otherwise.
Display* OpenDisplay(benchmark::State& state) {
  Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  if (!display) state.SkipWithError("no display: run under Xvfb");
  else XSetErrorHandler(ozbench::IgnoreXErrors);
  return display;
}

void BM_GameFootprint(benchmark::State& state) {
  Display* display = OpenDisplay(state);
  if (!display) return;
  const tools::MenuScreenColour* menu = Colour("menu_mainMenu");
  const tools::MenuControlCentre* random = Centre("menu_mainMenu", "RandomGame");
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("oz-footprint-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  if (!menu || !random || !tools::WriteDemoTree(root.string()) || !oztest::WritePlayer(root.string())) {
    state.SkipWithError("the demo tree could not be written");
  } else {
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      oztest::GameProcess game(root.string(), true, {}, {"ALSOFT_DRIVERS=null"});
      const auto window = static_cast<Window>(game.WaitForWindow());
      if (!window || !WaitForColour(display, window, *menu, true, 120)) {
        state.SkipWithError(("the main menu did not show: " + game.Stderr()).c_str());
        break;
      }
      state.SetIterationTime(Since(start));
      state.counters["start_to_menu_s"] = Since(start);
      Pause(2);  // the fade and the first frame statistics
      Report(state, "menu", Watch(game.pid(), display, window));
      Click(window, random->x, random->y);
      if (!WaitForColour(display, window, *menu, false, 30)) {
        state.SkipWithError("the game screen did not show");
        break;
      }
      Pause(4);  // the board's opening
      Report(state, "play", Watch(game.pid(), display, window));
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  XCloseDisplay(display);
}
BENCHMARK(BM_GameFootprint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The window of a process by its name, 0 when none shows up in time.
Window FindWindowOf(pid_t pid, double seconds) {
  const Clock::time_point start = Clock::now();
  while (Since(start) < seconds) {
    const std::string found = oztest::CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(pid));
    if (!found.empty()) return static_cast<Window>(std::stoull(found.substr(0, found.find('\n'))));
    Pause(0.02);
  }
  return 0;
}

void BM_BareGLWindowFootprint(benchmark::State& state) {
  Display* display = OpenDisplay(state);
  if (!display) return;
  const std::string program = std::string(OZ_BENCH_DIR) + "/bare_gl_window";
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const Window window = FindWindowOf(pid, 30);
    if (!window) {
      state.SkipWithError(("no window from " + program).c_str());
    } else {
      state.SetIterationTime(Since(start));
      state.counters["start_to_window_s"] = Since(start);
      Pause(2);
      Report(state, "idle", Watch(pid, display, window));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(display);
}
BENCHMARK(BM_BareGLWindowFootprint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
