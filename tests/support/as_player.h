// Work done as a player who is not root, for tests of what permission bits refuse: root
// passes them all.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace oztest {

// The user a test runs the game or a check as when it runs as root.
constexpr uid_t kPlayerUser = 65534;

// The user to start the game as so that permission bits count: 0 (no change) when this
// is not root already.
inline uid_t PlayerUser() { return ::geteuid() == 0 ? kPlayerUser : 0; }

// Runs body in a child process as a player who is not root (when this runs as root, whom
// permission bits do not stop), in folder; what body finds wrong comes back as text.
inline std::string AsPlayer(const std::string& folder,
                            const std::function<void(std::string&)>& body) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string wrong;
    if (::geteuid() == 0 && (::chown(folder.c_str(), kPlayerUser, kPlayerUser) != 0 ||
                             ::setgroups(0, nullptr) != 0 ||
                             ::setresgid(kPlayerUser, kPlayerUser, kPlayerUser) != 0 ||
                             ::setresuid(kPlayerUser, kPlayerUser, kPlayerUser) != 0))
      wrong = "could not become a player";
    else if (::chdir(folder.c_str()) != 0)
      wrong = "could not enter the folder";
    else
      body(wrong);
    if (::write(out[1], wrong.data(), wrong.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(out[1]);
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) got += " (the child did not end well)";
  return got;
}

}  // namespace oztest
