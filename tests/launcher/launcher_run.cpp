// Running a launcher copy and reading its stand-in game's records.
#include "tests/launcher/launcher_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Lays out a private folder tree for one launcher process, spawns the launcher in it with a
// controlled environment, and follows the process until it is reaped. The constructor makes the
// folders and the copy that Start runs, and Start sets the process id that the waiting and
// clean-up code works from. The reaped flag stops later calls from signalling or waiting for an id
// the system may have given away.
extern char** environ;

namespace oztest {

namespace {

// A file that cannot be opened gives an empty string, so Output also works before Start has made
// the files.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Picks out the entries that Start replaces or leaves out. The "=" belongs to the compared prefix,
// so "NO_PROXY=localhost" matches and "NO_PROXY_LIST=x" does not.
bool Overridden(const std::string& entry) {
  static const char* const kNames[] = {"WEBKIT_DISABLE_COMPOSITING_MODE",
                                       "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS",
                                       "NO_AT_BRIDGE",
                                       "GDK_BACKEND",
                                       "XDG_CACHE_HOME",
                                       "XDG_DATA_HOME",
                                       "XDG_CONFIG_HOME",
                                       "XDG_RUNTIME_DIR",
                                       "http_proxy",
                                       "https_proxy",
                                       "HTTP_PROXY",
                                       "HTTPS_PROXY",
                                       "all_proxy",
                                       "ALL_PROXY",
                                       "no_proxy",
                                       "NO_PROXY"};
  for (const char* name : kNames) {
    const std::string prefix = std::string(name) + "=";
    if (entry.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace

LauncherRun::LauncherRun(const std::string& program, const std::string& name, bool withGame) {
  launcherFolder_ = temp_.path() / "launcher folder with spaces";
  workingDir_ = temp_.path() / "working dir";
  std::filesystem::create_directories(launcherFolder_);
  std::filesystem::create_directories(workingDir_);
  std::filesystem::create_directories(temp_.path() / "xdg" / "runtime");
  // The XDG rules want the runtime folder open to its owner alone, hence mode 0700 whatever the
  // umask gave.
  std::filesystem::permissions(temp_.path() / "xdg" / "runtime", std::filesystem::perms::owner_all);
  launcher_ = launcherFolder_ / name;
  std::filesystem::copy_file(program, launcher_);
  std::filesystem::permissions(launcher_, std::filesystem::perms::owner_all);
  if (withGame) WriteStandInGame(launcherFolder_ / "Game");
}

LauncherRun::~LauncherRun() {
  // The launcher is killed and reaped first, so it cannot start another game after the records are
  // read below.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (const GameStart& start : GameStarts()) {
    // kill takes 0 and negative numbers as groups of processes, so a record without a positive id
    // is passed over.
    if (start.pid > 0) kill(start.pid, SIGKILL);
  }
}

bool LauncherRun::Start() {
  // WebKit on a headless X server: no GPU compositing, no sandbox (it needs namespaces
  // the test machine may not grant), no accessibility bus; its files stay in the temp
  // folder and nothing goes through a proxy.
  const std::string xdg = (temp_.path() / "xdg").string();
  std::vector<std::string> entries;
  // Inherited values of the overridden names are dropped before the new ones go in, so none of
  // them appears twice; the proxy variables are not put back.
  for (char** e = environ; *e; ++e) {
    if (!Overridden(*e)) entries.emplace_back(*e);
  }
  entries.insert(
      entries.end(),
      {"WEBKIT_DISABLE_COMPOSITING_MODE=1", "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1", "NO_AT_BRIDGE=1",
       "GDK_BACKEND=x11", "XDG_CACHE_HOME=" + xdg + "/cache", "XDG_DATA_HOME=" + xdg + "/data",
       "XDG_CONFIG_HOME=" + xdg + "/config", "XDG_RUNTIME_DIR=" + xdg + "/runtime"});
  std::vector<char*> envp;
  // envp points into the strings of entries, so entries must not change between here and the
  // spawn.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string out = (temp_.path() / "launcher.out").string();
  const std::string err = (temp_.path() / "launcher.err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, workingDir_.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string argument0 = launcher_.string();
  char* argv[] = {argument0.data(), nullptr};
  const int result = posix_spawn(&pid_, launcher_.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number instead of -1, so 0 alone means success.
  return result == 0;
}

bool LauncherRun::Running() const { return pid_ > 0 && !reaped_ && kill(pid_, 0) == 0; }

std::optional<int> LauncherRun::WaitForExit(std::chrono::milliseconds timeout) {
  int status = 0;
  const bool ended = WaitUntil(timeout, [&] {
    if (reaped_) return true;
    // WNOHANG keeps each poll from blocking, so a timeout of 0ms serves as a quick check.
    if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
  });
  if (!ended) return std::nullopt;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // An end by signal gives 128 plus the signal's number, as in a shell: SIGKILL is 9 and gives
  // 137.
  return 128 + WTERMSIG(status);
}

std::vector<GameStart> LauncherRun::GameStarts() const { return ReadGameStarts(launcherFolder_); }

bool LauncherRun::WaitForGameStart(std::chrono::milliseconds timeout) const {
  return WaitUntil(timeout, [&] { return !GameStarts().empty(); });
}

std::string LauncherRun::Output() const {
  return "launcher stdout:\n" + ReadText(temp_.path() / "launcher.out") + "\nlauncher stderr:\n" +
         ReadText(temp_.path() / "launcher.err");
}

}  // namespace oztest
