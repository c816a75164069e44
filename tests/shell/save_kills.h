// The frame of the kill-while-saving runs: the number of kills, and one saving child
// forked with a pipe back to the test, killed and reaped.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/save_data.h"

namespace shell_test {

// OZ_SAVE_KILLS (the soak script's full count), else a short run.
inline int SaveKillCount() {
  const char* env = std::getenv("OZ_SAVE_KILLS");
  return env ? std::atoi(env) : 50;
}

struct SavingChild {
  pid_t pid = -1;
  int pipe = -1;  // the read end; the child holds the write end
};

// A child that runs body(write end) and never comes back; pid -1 when none could start.
template <class Body>
SavingChild ForkSaving(Body&& body) {
  std::fflush(nullptr);
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    body(ends[1]);
    _exit(6);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return {};
  }
  return {pid, ends[0]};
}

// SIGKILL and reap: "" when the kill ended the child, else how it had ended by itself.
inline std::string KillAndReap(pid_t child) {
  if (kill(child, SIGKILL) != 0) return "the kill failed";
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "the child could not be reaped";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "";
  if (WIFEXITED(status))
    return "the child stopped by itself, status " + std::to_string(WEXITSTATUS(status));
  return "the child ended by signal " + std::to_string(WTERMSIG(status));
}

// A temporary file left behind shows the kill landed inside a write.
inline bool KillLandedInAWrite() {
  std::error_code ec;
  return std::filesystem::exists(std::string(SaveData::kFileName) + ".tmp", ec);
}

}  // namespace shell_test
