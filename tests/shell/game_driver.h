// The program Game started again and again on a demo tree and driven from outside as a
// player would: its window found by class, screens told apart by a pixel of their own
// background colour, clicks at the controls' centres, close requests the way a window
// manager sends them. Its output goes to a folder of the test's choosing, so that a game
// folder on a full disk still leaves a record.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/window/sdl/platform.h"
#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tests/support/game_screen.h"
#include "tools/menu_tree_writer.h"

namespace soak {

using oztest::kBrixelData;

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo tree, written once for each build of the writer and shared by the runs and by
// the tests running beside them; "" when it cannot be written.
inline std::string SharedDemoTree() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto stamp = fs::last_write_time(kBrixelData, ec).time_since_epoch().count();
  const std::string tree =
      std::string(OZ_BINARY_DIR) + "/tests/shell/soak-demo-" + std::to_string(stamp);
  if (fs::exists(tree + "/.complete", ec)) return tree;
  const std::string temp = tree + ".tmp" + std::to_string(getpid());
  fs::remove_all(temp, ec);
  if (std::system((kBrixelData + " demo " + temp + " > /dev/null").c_str()) != 0) return "";
  std::ofstream(temp + "/.complete").put('\n');
  // Another test may have been first: its tree is as good.
  fs::rename(temp, tree, ec);
  if (ec) {
    fs::remove_all(temp, ec);
  } else {
    // Trees of an earlier writer are of no more use.
    const fs::path folder = fs::path(tree).parent_path();
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("soak-demo-", 0) == 0 && name.find(".tmp") == std::string::npos &&
          e.path() != fs::path(tree))
        fs::remove_all(e.path(), ec);
    }
  }
  return fs::exists(tree + "/.complete", ec) ? tree : "";
}

// A game folder over the shared tree: its folders, and links to its files, which the game
// only reads (it replaces its own files by a rename, never writing into one).
inline bool LinkTree(const std::string& tree, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (auto it = fs::recursive_directory_iterator(tree, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path target = folder / fs::relative(it->path(), tree);
    if (it->is_directory()) {
      fs::create_directories(target, ec);
    } else if (it->path().filename() != ".complete") {
      fs::create_symlink(it->path(), target, ec);
    }
  }
  return !ec;
}

// The first line of a sanitizer's report in a program's standard error, "" when none.
inline std::string SanitizerReport(const std::string& err) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                           "runtime error:", "WARNING: ThreadSanitizer", "SUMMARY: "}) {
    const size_t at = err.find(mark);
    if (at == std::string::npos) continue;
    const size_t begin = err.rfind('\n', at);
    const size_t start = begin == std::string::npos ? 0 : begin + 1;
    return err.substr(start, err.find('\n', at) - start);
  }
  return "";
}

using oztest::NearColour;
using oztest::Pixmap;
using oztest::ReadPixmap;

inline std::optional<tools::MenuScreenColour> Colour(const std::string& screen) {
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
    if (c.screen == screen) return c;
  return std::nullopt;
}

inline std::optional<tools::MenuControlCentre> Centre(const std::string& screen,
                                                      const std::string& control) {
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
    if (c.screen == screen && c.control == control) return c;
  return std::nullopt;
}

// One run of Game in folder, its standard output and error in files below output.
class GameRun {
 public:
  GameRun(const std::string& folder, const std::string& output) : output_(output) {
    const std::string out = output + "/stdout.txt", err = output + "/stderr.txt";
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      execl(oztest::kGame.c_str(), oztest::kGame.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~GameRun() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // The exit status (128 + signal for a signal), or nothing while it still runs.
  std::optional<int> WaitForExit(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      int status = 0;
      if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (status_ || std::chrono::steady_clock::now() >= end) return status_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool Running() { return !WaitForExit(0); }

  // The program's window by its class; 0 when none shows up in the time or it ended.
  uint64_t WaitForWindow(int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      const std::string found = oztest::CommandOutput(
          "xdotool search --pid " + std::to_string(pid_) + " --class OZ2LINUX 2>/dev/null");
      if (!found.empty()) return window_ = std::stoull(found.substr(0, found.find('\n')));
      if (!Running()) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }
  uint64_t window() const { return window_; }

  // WM_DELETE_WINDOW, as a window manager's close box sends it.
  bool RequestClose() { return window_ && Oz3::Platform::SendCloseRequest(window_); }

  bool Focus() {
    const std::string w = std::to_string(window_);
    for (int i = 0; i < 100; ++i) {
      oztest::Run("xdotool windowfocus --sync " + w);
      if (oztest::Run("xdotool getwindowfocus") == w) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The pixel of screen's colour, from a screenshot in shot; nothing when none was taken.
  std::optional<uint32_t> Pixel(const std::string& screen, const std::string& shot) {
    const std::optional<tools::MenuScreenColour> colour = Colour(screen);
    if (!colour || !window_) return std::nullopt;
    // A failed screenshot must not leave an earlier picture to be read.
    std::remove(shot.c_str());
    oztest::Run("import -depth 8 -window " + std::to_string(window_) + " " + shot);
    const std::optional<Pixmap> picture = ReadPixmap(shot);
    if (!picture) return std::nullopt;
    return picture->At(colour->x, colour->y);
  }

  // Waits until screen's colour shows (or, shown false, no longer shows); false when the
  // program ended or the time ran out.
  bool WaitForScreen(const std::string& screen, int seconds, bool shown = true) {
    const std::optional<tools::MenuScreenColour> colour = Colour(screen);
    if (!colour) return false;
    const std::string shot = output_ + "/shot.ppm";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (const std::optional<uint32_t> pixel = Pixel(screen, shot))
        if (NearColour(*pixel, colour->rgb) == shown) return true;
      if (!Running()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
  }

  // Mouse down, about 100 ms, mouse up, at a control's centre.
  bool Click(const std::string& screen, const std::string& control) {
    const std::optional<tools::MenuControlCentre> c = Centre(screen, control);
    if (!c) return false;
    oztest::Run("xdotool mousemove --window " + std::to_string(window_) + " " +
                std::to_string(c->x) + " " + std::to_string(c->y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mouseup 1");
    return true;
  }

  // Mouse down, about 100 ms, mouse up, at a point of the window.
  void ClickAt(int x, int y) {
    oztest::Run("xdotool mousemove --window " + std::to_string(window_) + " " +
                std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mouseup 1");
  }

  // A key held for about 100 ms, so that one update step sees it down.
  void Key(const std::string& key) {
    oztest::Run("xdotool keydown " + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool keyup " + key);
  }

  // Waits while the program runs, up to the time; false when it ended.
  bool Linger(int milliseconds) { return !WaitForExit(milliseconds); }

  // A slow frame can take a press and its release in one step and the GUI then sees no
  // click: the click is repeated while the awaited screen change does not come.
  bool ClickUntil(const std::string& screen, const std::string& control,
                  const std::string& awaited, bool shown) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!Click(screen, control)) return false;
      if (WaitForScreen(awaited, 10, shown)) return true;
      if (!Running()) return false;
    }
    return false;
  }

  // Exit, Yes, a click on the credits: the way out of the main menu. The status, or
  // nothing when the program did not end.
  std::optional<int> ExitThroughCredits() {
    if (!Focus()) return std::nullopt;
    if (!ClickUntil("menu_mainMenu", "Exit", "menu_popup", true)) return WaitForExit(0);
    if (!ClickUntil("menu_popup", "Yes", "menu_credits", true)) return WaitForExit(0);
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
      Click("menu_credits", "text");
      status = WaitForExit(10000);
    }
    return status;
  }

  std::string Stdout() const { return FileText(output_ + "/stdout.txt"); }
  std::string Stderr() const { return FileText(output_ + "/stderr.txt"); }
  pid_t pid() const { return pid_; }

 private:
  std::string output_;
  pid_t pid_ = -1;
  uint64_t window_ = 0;
  std::optional<int> status_;
};

}  // namespace soak
