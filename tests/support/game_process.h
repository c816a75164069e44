// The program Game run as a child process in a folder of its own, for the tests that
// start the whole program: its window as outside tools find it, its output, its status.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/window/sdl/platform.h"

namespace oztest {

// A shell command's standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline const std::string kGame = std::string(OZ_BINARY_DIR) + "/bin/Game";

class GameProcess {
 public:
  // Starts Game in the folder; standard output and error go to files there.
  // env: "NAME=value" settings for the program only.
  GameProcess(const std::string& folder, bool display, std::vector<std::string> args = {},
              std::vector<std::string> env = {})
      : GameProcess(folder, folder, display, std::move(args), std::move(env)) {}
  ~GameProcess() {
    if (pid_ > 0 && !status_) {
      // The whole group: a message box SDL shows from a child of the program's goes too.
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status, or nothing when the program still runs after the time.
  std::optional<int> WaitForExit(int milliseconds = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Asked at least once: with no time to wait, an end that came already is still seen.
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
  }

  // The program's window, as outside tools find it by its class and the program's process
  // (both: xdotool takes either by default, and two programs may share the display); 0
  // when none shows up.
  uint64_t WaitForWindow() {
    for (int i = 0; i < 1500; ++i) {
      const std::string found =
          CommandOutput("xdotool search --all --pid " + std::to_string(pid_) + " --class OZ2LINUX");
      if (!found.empty()) return std::stoull(found.substr(0, found.find('\n')));
      if (WaitForExit(0)) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }

  pid_t pid() const { return pid_; }
  std::string Stdout() const { return ReadText(folder_ + "/stdout.txt"); }
  std::string Stderr() const { return ReadText(folder_ + "/stderr.txt"); }

  // The same with standard output and error in files below output, a folder of the test's
  // choosing: a game folder on a full or read-only disk still leaves a record there.
  // With user other than 0, the program runs as that user (and group), as a player who
  // is not root: permission bits then count.
  GameProcess(const std::string& folder, const std::string& output, bool display,
              std::vector<std::string> args = {}, std::vector<std::string> env = {},
              uid_t user = 0)
      : folder_(output) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      // Opened before the change of folder: output may be relative to this one.
      const int out = open((output + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((output + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (chdir(folder.c_str()) != 0) _exit(127);
      if (!display) unsetenv("DISPLAY");
      for (std::string& e : env) putenv(e.data());
      dup2(out, 1);
      dup2(err, 2);
      if (user != 0 && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                        setresuid(user, user, user) != 0))
        _exit(126);
      std::vector<char*> argv = {const_cast<char*>(kGame.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(kGame.c_str(), argv.data());
      _exit(127);
    }
  }

  // WM_DELETE_WINDOW to a window, as a window manager's close box sends it (Xvfb has none).
  static bool RequestClose(uint64_t window) {
    return window != 0 && Oz3::Platform::SendCloseRequest(window);
  }

 private:
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string folder_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace oztest
