// The program Game started again and again on a demo tree shared by the runs (each run's
// folder links to it) and driven from outside through DemoTreeGame: the shared tree, the
// way out through the credits, the sanitizer's report in its output.
#pragma once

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

#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tests/shell/game_routes.h"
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

using oztest::SharedDemoTree;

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
                           "runtime error:", "WARNING: ThreadSanitizer",
                           "LeakSanitizer has encountered a fatal error", "SUMMARY: "}) {
    const size_t at = err.find(mark);
    if (at == std::string::npos) continue;
    const size_t begin = err.rfind('\n', at);
    const size_t start = begin == std::string::npos ? 0 : begin + 1;
    return err.substr(start, err.find('\n', at) - start);
  }
  return "";
}

// Screenshot names of this process's own: lanes side by side keep theirs apart.
inline std::string ShotPrefix(const std::string& name) {
  return name + "_" + std::to_string(getpid()) + "_";
}

// Waits while the program runs, up to the time; false when it ended.
inline bool Linger(oztest::DemoTreeGame& game, int milliseconds) {
  return !game.process().WaitForExit(milliseconds);
}

// A key held for about 100 ms, so that one update step sees it down.
inline void Key(const std::string& key) {
  oztest::Run("xdotool keydown " + key);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  oztest::Run("xdotool keyup " + key);
}

using oztest::ExitThroughCredits;

}  // namespace soak
