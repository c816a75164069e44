// The program Game on the test display: it opens the window its options file asks for,
// shows the frame statistics, and ends with status 0 when its window is closed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/window/sdl/platform.h"
#include "tests/support/demo_tree.h"
#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace Platform = Oz3::Platform;

using oztest::GameProcess;

// Both arguments are narrowed to their low byte, so a value above 255 would be cut. The tests
// compare the file with this whole vector of 20 bytes, so one differing byte anywhere fails them.
std::vector<unsigned char> Config(uint32_t resolution, uint32_t fullscreen) {
  return {static_cast<unsigned char>(resolution), 0, 0, 0, static_cast<unsigned char>(fullscreen),
          0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F};
}

// The condition is tested before the clock, so it runs at least once, and one that already holds
// returns without sleeping. The limit is only looked at between calls: a slow condition can
// overrun it.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string TitleOf(uint64_t window) {
  return oztest::Run("xdotool getwindowname " + std::to_string(window));
}

TEST(GameWindow, OpensTheRecordedModePresentsAndClosesWithStatus0) {
  Platform::DisplayModeInfo desktop;
  ASSERT_TRUE(Platform::GetDesktopDisplayMode(desktop)) << Platform::GetLastError();
  struct Case {
    uint32_t resolution, fullscreen;
    int width, height;  // 0: the desktop's, when no display mode has the size
  } cases[] = {{0, 0, 1024, 768}, {1, 0, 1280, 720}, {0, 1, 0, 0}, {1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "resolution " << c.resolution << " full screen "
                                    << c.fullscreen);
    // Each case gets its own directory, so no options file carries over to the next one.
    oztest::TempDir dir;
    ASSERT_TRUE(oztest::CopyDemoTree(dir.path().string()));
    // The options have to be in place before the process below starts.
    oztest::WriteBytes(dir.file("config.bin"), Config(c.resolution, c.fullscreen));
    GameProcess game(dir.path().string(), true);
    const uint64_t window = game.WaitForWindow();
    ASSERT_NE(window, 0u) << game.Stderr();
    // A zero takes the desktop's size: on a 1920 by 1080 desktop the case {1, 1, 0, 0} expects
    // 1920 by 1080, while {1, 0, 1280, 720} keeps its own numbers.
    const int width = c.width ? c.width : desktop.width;
    const int height = c.height ? c.height : desktop.height;
    // Declared outside the wait so that a failure can print the last size measured.
    Oz3::ScreenRect rect;
    EXPECT_TRUE(WaitFor([&] {
      return Platform::GetSystemWindowRect(window, rect) && rect.Width() == width &&
             rect.Height() == height;
    })) << rect.Width() << "x" << rect.Height();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the title free.
    EXPECT_TRUE(WaitFor([&] { return TitleOf(window).rfind("oz2l - ", 0) == 0; }))
        << TitleOf(window);
    // Closing comes last because the size and title checks need the window open.
    ASSERT_TRUE(Platform::SendCloseRequest(window));
    EXPECT_EQ(game.WaitForExit(), std::optional<int>(0)) << game.Stderr();
    // The options file is only read.
    EXPECT_EQ(oztest::ReadBytes(dir.file("config.bin")), Config(c.resolution, c.fullscreen));
  }
}

TEST(GameWindow, FirstStartWritesTheDefaultsAndAltF4Closes) {
  oztest::TempDir dir;
  ASSERT_TRUE(oztest::CopyDemoTree(dir.path().string()));
  // Arguments change nothing.
  GameProcess game(dir.path().string(), true, {"-fullscreen", "1280"});
  const uint64_t window = game.WaitForWindow();
  ASSERT_NE(window, 0u) << game.Stderr();
  // The defaults are written once the menus have loaded.
  EXPECT_TRUE(WaitFor(
      [&] { return oztest::ReadBytes(dir.file("config.bin")) == Config(0, 0); }, 60000))
      << game.Stderr();
  Oz3::ScreenRect rect;
  EXPECT_TRUE(WaitFor([&] {
    return Platform::GetSystemWindowRect(window, rect) && rect.Width() == 1024 &&
           rect.Height() == 768;
  }));
  // The key press below names no window and goes to whichever has the focus, so the test stops
  // here if the game never gets it.
  ASSERT_TRUE(WaitFor([&] {
    return oztest::Run("xdotool getwindowfocus") == std::to_string(window);
  }));
  oztest::Run("xdotool key alt+F4");
  EXPECT_EQ(game.WaitForExit(), std::optional<int>(0)) << game.Stderr();
}

TEST(GameWindow, WithoutADisplayItSaysSoAndFails) {
  oztest::TempDir dir;
  // Its data are there: only the display is missing.
  ASSERT_TRUE(oztest::CopyDemoTree(dir.path().string()));
  GameProcess game(dir.path().string(), false);
  const std::optional<int> status = game.WaitForExit();
  // An empty status must stop the test before it is dereferenced below.
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_NE(game.Stderr().find("no rendering device could be started"), std::string::npos)
      << game.Stderr();
}

}  // namespace
