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
  pid_t pid = 0;
  // The child is left to run on; the launcher ends soon after, and init reaps it.
  return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
}
