// Finding the launcher's folder and starting the game from it.
#include "launcher/process.h"

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

extern char** environ;

std::string LauncherPath() {
  // The link's length is not known beforehand; grow until it fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string GameProgramPath(const std::string& launcherPath) {
  const size_t slash = launcherPath.rfind('/');
  // Without a folder of its own the launcher would pick up a "Game" from wherever it
  // happens to run; it starts nothing then.
  if (slash == std::string::npos) return {};
  return launcherPath.substr(0, slash + 1) + "Game";
}

bool StartProgram(const std::string& path) {
  if (path.empty()) return false;
  std::string argument0 = path;
  char* argv[] = {argument0.data(), nullptr};
  // The game gets the standard streams and nothing else: the browser leaves descriptors
  // of its own open without close-on-exec (memory and cgroup files of the launcher, the
  // random device), and the game would hold them for as long as it runs.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = 0;
  // The child is left to run on; the launcher ends soon after, and init reaps it.
  const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}
