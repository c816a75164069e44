// The launcher and the real game together under a headless X server: a launcher copy
// built against a web host on the loopback address sits beside a copy of Game, and is
// started in a written demo tree. When its window goes away (close box, or its timer),
// the game starts once from the launcher's folder in the demo tree, shows its first logo,
// and ends with status 0 when its own window is asked to close.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/launcher/launcher_run.h"
#include "tests/launcher/loopback_server.h"
#include "tests/launcher/x_window.h"
#include "tests/support/demo_tree.h"
#include "tools/menu_tree_writer.h"

namespace {

using namespace std::chrono_literals;
using oztest::LauncherRun;
using oztest::LoopbackServer;
using oztest::WaitUntil;

const std::string kGameProgram = std::string(OZ_BINARY_DIR) + "/bin/Game";
// Starting WebKit, and then the game, under the sanitizers on a busy machine takes a while.
constexpr auto kStartTimeout = 60s;
constexpr auto kExitTimeout = 30s;
const char kSaveSizeLine[] = "SAVE SIZE = 46980 B\n";

std::string ReadLink(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(path, error);
  return error ? std::string() : target.string();
}

// The processes running the program file at path (as /proc tells it).
std::vector<pid_t> ProcessesOf(const std::filesystem::path& path) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ReadLink(entry.path().string() + "/exe") == path.string()) found.push_back(std::stoi(name));
  }
  return found;
}

// A process's parent, 0 when it is gone.
pid_t ParentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // "pid (name) state ppid ...", where the name may hold spaces and parentheses.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

// A process's argument words.
std::vector<std::string> CommandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  return words;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

// How the launcher's window goes away.
enum class Ending { kCloseBox, kTimer };

const char* Name(Ending ending) { return ending == Ending::kCloseBox ? "CloseBox" : "Timer"; }
void PrintTo(Ending ending, std::ostream* os) { *os << Name(ending); }

class LauncherGameChainTest : public ::testing::TestWithParam<Ending> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.ok()) << "no X display";
    // The game outlives the launcher; as the subreaper this test inherits it and reads
    // its exit status.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }

  void TearDown() override {
    // A game left running after a failure is killed, by its process id while that still
    // runs the game.
    const std::vector<pid_t> running = run_ ? ProcessesOf(run_->launcherFolder() / "Game") : std::vector<pid_t>{};
    for (pid_t pid : running) {
      if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
    // Whatever else the launcher left to this process (its browser's helpers) is reaped.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }

  // Records every start of the launcher folder's game; returns how many run now. The game
  // forks a helper of its own at start-up, which runs the same file for a moment; a
  // process whose parent runs the game is not a start.
  size_t PollGames() {
    const std::filesystem::path game = run_->launcherFolder() / "Game";
    const std::vector<pid_t> now = ProcessesOf(game);
    size_t starts = 0;
    for (pid_t pid : now) {
      if (helpers_.count(pid)) continue;
      const pid_t parent = ParentOf(pid);
      if (parent == 0) continue;
      if (!seen_.count(pid) && ReadLink("/proc/" + std::to_string(parent) + "/exe") == game.string()) {
        helpers_.insert(pid);  // kept apart even once its parent has gone
        continue;
      }
      seen_.insert(pid);
      ++starts;
    }
    return starts;
  }

  // Waits for the game's exit status; the game is this process's child once the launcher
  // has ended.
  std::optional<int> WaitForGameExit(pid_t pid, std::chrono::milliseconds timeout) {
    int status = 0;
    bool ended = WaitUntil(timeout, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  oztest::XSession x_;
  LoopbackServer server_;
  std::unique_ptr<LauncherRun> run_;
  std::set<pid_t> seen_;
  std::set<pid_t> helpers_;
};

TEST_P(LauncherGameChainTest, WindowEndsAndTheGameStartsOnceReachesItsFirstLogoAndClosesWithStatus0) {
  const Ending ending = GetParam();
  const tools::MenuScreenColour* logo = nullptr;
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
    if (c.screen == "logo1") logo = &c;
  ASSERT_NE(logo, nullptr);

  ASSERT_TRUE(server_.Start(KESTRUNE_TEST_PORT, ending == Ending::kTimer ? LoopbackServer::Mode::kNeverAnswer
                                                                          : LoopbackServer::Mode::kAnswer))
      << server_.error();
  run_ = std::make_unique<LauncherRun>(KESTRUNE_TEST_PROGRAM, "SpaceFox", false);
  // The player's setup: the game beside the launcher, the demo tree as the working folder.
  const std::filesystem::path game = run_->launcherFolder() / "Game";
  std::filesystem::copy_file(kGameProgram, game);
  std::filesystem::permissions(game, std::filesystem::perms::owner_all);
  const std::filesystem::path tree = run_->workingDir();
  ASSERT_TRUE(oztest::CopyDemoTree(tree.string()));
  ASSERT_TRUE(std::filesystem::exists(tree / "Data/data_menu/logo1"));

  ASSERT_TRUE(run_->Start());
  unsigned long window = 0;
  WaitUntil(kStartTimeout, [&] {
    PollGames();
    window = x_.FindViewableWindow(run_->pid());
    return window != 0 || !run_->Running();
  });
  ASSERT_NE(window, 0u) << "no launcher window\n" << run_->Output();
  const auto shown = std::chrono::steady_clock::now();
  EXPECT_EQ(PollGames(), 0u) << "the game started before the launcher's window went away";

  if (ending == Ending::kCloseBox) {
    x_.SendDeleteWindow(window);
  } else {
    // Nothing is done to the window: its timer ends it while the page still loads.
    WaitUntil(40s, [&] { return PollGames() > 0 || !run_->Running(); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_GE(seconds, 19.0);
    EXPECT_LE(seconds, 22.0);
  }

  std::optional<int> launcherStatus;
  WaitUntil(kExitTimeout, [&] {
    PollGames();
    launcherStatus = run_->WaitForExit(0ms);
    return launcherStatus.has_value();
  });
  ASSERT_TRUE(launcherStatus.has_value()) << "the launcher did not end\n" << run_->Output();
  EXPECT_EQ(*launcherStatus, 0) << run_->Output();

  ASSERT_TRUE(WaitUntil(10s, [&] { return PollGames() > 0; })) << "no game started\n" << run_->Output();
  const pid_t gamePid = *seen_.begin();
  EXPECT_EQ(ReadLink("/proc/" + std::to_string(gamePid) + "/cwd"), tree.string());
  EXPECT_EQ(CommandLine(gamePid), std::vector<std::string>{game.string()});
  // The browser's files stay with the launcher (it keeps its own cgroup file open).
  const std::string launcherProc = "/proc/" + std::to_string(run_->pid()) + "/";
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(gamePid) + "/fd", error)) {
    const std::string target = ReadLink(fd.path().string());
    EXPECT_NE(target.rfind(launcherProc, 0), 0u) << "the game holds " << target;
  }

  // The game's window, on its first logo: a background pixel of the logo's own colour.
  unsigned long gameWindow = 0;
  ASSERT_TRUE(WaitUntil(kStartTimeout, [&] {
    PollGames();
    gameWindow = x_.FindViewableWindow(gamePid);
    return gameWindow != 0 || kill(gamePid, 0) != 0;
  })) << "the game shows no window\n"
      << run_->Output();
  std::optional<uint32_t> seen;
  WaitUntil(30s, [&] {
    PollGames();
    seen = x_.Pixel(gameWindow, logo->x, logo->y);
    return (seen && Near(*seen, logo->rgb)) || kill(gamePid, 0) != 0;
  });
  ASSERT_TRUE(seen.has_value()) << "the game's window could not be read\n" << run_->Output();
  char hex[16];
  std::snprintf(hex, sizeof hex, "%06X", *seen);
  EXPECT_TRUE(Near(*seen, logo->rgb)) << "pixel (" << logo->x << ", " << logo->y << ") is " << hex;

  // Still one game, and no second one on its way.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(PollGames(), 1u);
  EXPECT_EQ(seen_.size(), 1u);

  x_.SendDeleteWindow(gameWindow);
  const std::optional<int> gameStatus = WaitForGameExit(gamePid, kExitTimeout);
  ASSERT_TRUE(gameStatus.has_value()) << "the game did not end\n" << run_->Output();
  EXPECT_EQ(*gameStatus, 0) << run_->Output();
  // Game writes its output to the launcher's: one start prints its save size once.
  EXPECT_EQ(Count(run_->Output(), kSaveSizeLine), 1u) << run_->Output();
  EXPECT_EQ(PollGames(), 0u);
  EXPECT_EQ(seen_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CloseBoxAndTimer, LauncherGameChainTest,
                         ::testing::Values(Ending::kCloseBox, Ending::kTimer),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(Name(info.param)); });

}  // namespace
