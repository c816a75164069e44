// The program Game of this ThreadSanitizer build played once on the demo tree with real
// input, from the logos to the credits: a random game with its ball launched, the pause
// popup, Exit and Yes, the options and back, Exit and Yes, the credits and a click. Every
// thread of the program runs meanwhile (the OpenGL device's, the voice sweeper, the stream
// feeders, the module timer), so the run ends with status 0 and no report of a race.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display_support.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/menu_tree_writer.h"

namespace {

// The game's own sanitizer options: the suppressions for reports wholly inside the
// libraries built without the sanitizer; a longer history, so that a race found late in
// the run still shows both of its stacks; both stacks of a lock-order inversion. A report
// also makes the exit status 66.
std::string SanitizerOptions() {
  return std::string("TSAN_OPTIONS=suppressions=") + OZ_SOURCE_DIR +
         "/tests/shell/tsan.supp history_size=4 second_deadlock_stack=1 exitcode=66";
}

class GameUnderThreadSanitizer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.WriteTree());
    ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  }


  // The output so far, for failure messages.
  std::string Output() { return game.process().Stdout() + game.process().Stderr(); }

  oztest::DemoTreeGame game{"game_tsan_play_"};
};

TEST_F(GameUnderThreadSanitizer, OnePlayThroughFromTheLogosToTheCreditsIsFreeOfRaces) {
  ASSERT_TRUE(game.Start({SanitizerOptions()})) << Output();
  // The main menu comes only after the logos; on a loaded machine the slow start of this
  // build can leave the first logo unseen between two screenshots, so it is not waited for.
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 300)) << game.Hex() << Output();
  ASSERT_TRUE(game.Focus());

  // A random game: the board covers the main menu's colour; a click launches the ball and
  // the board runs for a few seconds with the pointer moving the paddle.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "game"))
      << game.Hex() << Output();
  // The board's intro takes the first 200 update steps, and a click then launches nothing;
  // under the sanitizer a step can outlast a short click, so the button is held for a
  // while. Later presses on a flying ball only fire the paddle's weapons, if it has any.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  for (int step = 0; step < 6; ++step) {
    const int x = tools::kMenuWidth / 2 + (step % 2 ? 150 : -150);
    oztest::Run("xdotool mousemove --window " + game.Window() + " " + std::to_string(x) + " 650");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    if (step < 3) {
      oztest::Run("xdotool mousedown 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(1200));
      oztest::Run("xdotool mouseup 1");
    }
  }
  ASSERT_FALSE(game.Ended()) << Output();
  game.Screenshot("in_play");

  ASSERT_TRUE(game.EscUntil("menu_popupIngame", "pause", 20)) << game.Hex() << Output();
  ASSERT_TRUE(game.ClickUntil("menu_popupIngame", "Exit", "menu_popup", true, "quit_question"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popup", "Yes", "menu_mainMenu", true, "main_menu_again"))
      << game.Hex();

  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", "menu_options", true, "options"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_options", "Back", "menu_mainMenu", true, "options_back"))
      << game.Hex();

  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Exit", "menu_popup", true, "exit_question"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popup", "Yes", "menu_credits", true, "credits")) << game.Hex();
  std::optional<int> status;
  for (int attempt = 0; attempt < 5 && !status; ++attempt) {
    game.Click("menu_credits", "text");
    status = game.process().WaitForExit(20000);
  }
  ASSERT_TRUE(status.has_value()) << "still running after the click on the credits";
  const std::string errors = game.process().Stderr();
  // A race, a lock-order inversion, an unsafe call in a signal handler, a broken
  // suppression file: each names the sanitizer.
  EXPECT_EQ(errors.find("ThreadSanitizer"), std::string::npos) << errors;
  EXPECT_EQ(*status, 0) << errors;
}

}  // namespace
