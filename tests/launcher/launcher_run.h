// One run of a launcher program for the display tests: a copy of it under a chosen name
// in a folder whose path has spaces, an optional stand-in game beside it that records
// each start, and the launcher's process with its output kept in files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/launcher/stand_in_game.h"
#include "tests/support/temp_dir.h"

namespace oztest {

class LauncherRun {
 public:
  // Copies program into the launcher folder as name; with a game, writes the stand-in
  // "Game" beside it, which records its start and then runs on for half a minute.
  LauncherRun(const std::string& program, const std::string& name, bool withGame);
  LauncherRun(const LauncherRun&) = delete;
  LauncherRun& operator=(const LauncherRun&) = delete;
  // Kills what is still running: the launcher and every recorded game.
  ~LauncherRun();

  // Starts the launcher in the working folder, with WebKit set up for a headless X server.
  bool Start();
  pid_t pid() const { return pid_; }
  bool Running() const;

  // The launcher's exit status once it has ended within timeout; empty otherwise.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

  std::vector<GameStart> GameStarts() const;
  // Waits until at least one start is recorded; false after timeout.
  bool WaitForGameStart(std::chrono::milliseconds timeout) const;

  const std::filesystem::path& launcherFolder() const { return launcherFolder_; }
  const std::filesystem::path& workingDir() const { return workingDir_; }
  // The launcher's standard output and error, for failure messages.
  std::string Output() const;

 private:
  TempDir temp_;
  std::filesystem::path launcherFolder_;
  std::filesystem::path workingDir_;
  std::filesystem::path launcher_;
  pid_t pid_ = 0;
  bool reaped_ = false;
};

// Polls until done() holds or timeout passes; returns done() at the end.
template <typename F>
bool WaitUntil(std::chrono::milliseconds timeout, F done) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace oztest
