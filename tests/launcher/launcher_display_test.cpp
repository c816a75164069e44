// The launcher under a headless X server: its title and preloader request, the start of
// the game however the window ends, and the 20-second timer. The launcher copy is built
// against a web host on the loopback address at KESTRUNE_TEST_PORT.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/launcher/launcher_run.h"
#include "tests/launcher/loopback_server.h"
#include "tests/launcher/x_window.h"

namespace {

using namespace std::chrono_literals;
using oztest::GameStart;
using oztest::LauncherRun;
using oztest::LoopbackServer;
using oztest::WaitUntil;

// Starting WebKit under the sanitizers on a busy machine takes a while.
constexpr auto kStartTimeout = 60s;
constexpr auto kExitTimeout = 30s;
const char kSpaceFoxRequest[] = "GET /games/preloader?g=space-fox HTTP/1.1";

class LauncherDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.ok()) << "no X display"; }

  // Serves in mode, starts a launcher copy named name (with the stand-in game beside it
  // or not) and waits until its window is on the screen.
  void Launch(LoopbackServer::Mode mode, const std::string& name, bool withGame) {
    ASSERT_TRUE(server_.Start(KESTRUNE_TEST_PORT, mode)) << server_.error();
    run_ = std::make_unique<LauncherRun>(KESTRUNE_TEST_PROGRAM, name, withGame);
    ASSERT_TRUE(run_->Start());
    WaitUntil(kStartTimeout, [&] {
      window_ = x_.FindViewableWindow(run_->pid());
      return window_ != 0 || !run_->Running();
    });
    ASSERT_NE(window_, 0u) << "no window\n" << run_->Output();
  }

  bool WaitForRequest(const std::string& line) {
    return WaitUntil(kStartTimeout, [&] {
      const auto lines = server_.RequestLines();
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }

  // The launcher has ended cleanly while its game runs on, and the game started once,
  // from the launcher's folder, in the launcher's working folder, with no arguments.
  void ExpectEndedAndGameStartedOnce() {
    LauncherRun& run = *run_;
    const std::optional<int> status = run.WaitForExit(kExitTimeout);
    ASSERT_TRUE(status.has_value()) << "the launcher did not end\n" << run.Output();
    EXPECT_EQ(*status, 0) << run.Output();
    ASSERT_TRUE(run.WaitForGameStart(10s)) << "no game started\n" << run.Output();
    std::this_thread::sleep_for(500ms);  // time for a second start, should there be one
    const std::vector<GameStart> starts = run.GameStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, (run.launcherFolder() / "Game").string());
    EXPECT_EQ(starts[0].workingDir, run.workingDir().string());
    EXPECT_EQ(starts[0].argumentCount, 0);
    EXPECT_EQ(kill(starts[0].pid, 0), 0) << "the game should still be running";
  }

  oztest::XSession x_;
  LoopbackServer server_;
  std::unique_ptr<LauncherRun> run_;
  unsigned long window_ = 0;
};

TEST_F(LauncherDisplayTest, ShowsTitleAndRequestsPreloaderPageOfItsName) {
  ASSERT_NO_FATAL_FAILURE(Launch(LoopbackServer::Mode::kAnswer, "SpaceFox", true));
  EXPECT_EQ(x_.Title(window_), "Space Fox");
  // The dialog's size, centred on the screen, with its own icon.
  int x = 0, y = 0, width = 0, height = 0, screenWidth = 0, screenHeight = 0;
  x_.Geometry(window_, &x, &y, &width, &height);
  x_.ScreenSize(&screenWidth, &screenHeight);
  EXPECT_EQ(width, 704);
  EXPECT_EQ(height, 555);
  EXPECT_NEAR(x, (screenWidth - width) / 2, 1);
  EXPECT_NEAR(y, (screenHeight - height) / 2, 1);
  int iconWidth = 0, iconHeight = 0;
  x_.IconSize(window_, &iconWidth, &iconHeight);
  EXPECT_EQ(iconWidth, 64);
  EXPECT_EQ(iconHeight, 64);
  EXPECT_TRUE(WaitForRequest(kSpaceFoxRequest)) << run_->Output();
  EXPECT_TRUE(run_->GameStarts().empty()) << "the game started before the window went away";

  x_.SendDeleteWindow(window_);
  ExpectEndedAndGameStartedOnce();
}

TEST_F(LauncherDisplayTest, ClosingAtOnceStartsGameOnce) {
  ASSERT_NO_FATAL_FAILURE(Launch(LoopbackServer::Mode::kAnswer, "RedBox2Go", true));
  x_.SendDeleteWindow(window_);
  ExpectEndedAndGameStartedOnce();
}

class LauncherKeyTest : public LauncherDisplayTest, public ::testing::WithParamInterface<unsigned long> {};

TEST_P(LauncherKeyTest, KeyEndsWindowAndStartsGameOnce) {
  ASSERT_NO_FATAL_FAILURE(Launch(LoopbackServer::Mode::kAnswer, "SpaceFox", true));
  ASSERT_TRUE(WaitForRequest(kSpaceFoxRequest)) << run_->Output();
  x_.PressKey(window_, GetParam());
  ExpectEndedAndGameStartedOnce();
}

INSTANTIATE_TEST_SUITE_P(EnterAndEsc, LauncherKeyTest, ::testing::Values(XK_Return, XK_Escape),
                         [](const ::testing::TestParamInfo<unsigned long>& info) {
                           return std::string(info.param == XK_Return ? "Enter" : "Esc");
                         });

TEST_F(LauncherDisplayTest, TimerEndsWindowAfterTwentySecondsWhilePageStillLoads) {
  ASSERT_NO_FATAL_FAILURE(Launch(LoopbackServer::Mode::kNeverAnswer, "SpaceFox", true));
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_->WaitForGameStart(40s)) << run_->Output();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
  EXPECT_GE(seconds, 19.0);
  EXPECT_LE(seconds, 21.0);
  EXPECT_TRUE(WaitForRequest(kSpaceFoxRequest)) << "the page was never requested";
  ExpectEndedAndGameStartedOnce();
}

TEST_F(LauncherDisplayTest, MissingGameEndsQuietly) {
  ASSERT_NO_FATAL_FAILURE(Launch(LoopbackServer::Mode::kAnswer, "SpaceFox", false));
  x_.SendDeleteWindow(window_);
  const std::optional<int> status = run_->WaitForExit(kExitTimeout);
  ASSERT_TRUE(status.has_value()) << run_->Output();
  EXPECT_EQ(*status, 0) << run_->Output();
}

}  // namespace
