// The program Game on the demo tree with a save of one player, driven by real input on the
// test display: from the main menu a random game starts, Esc pauses it, Exit asks and Yes
// leads back to the main menu. The game screen covers nothing of its own, so it shows as the
// main menu's colour gone; the popups show by their panels. The screenshots stay in the
// build folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"

namespace {

class GameScreenDisplay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.WriteTree());
    ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  }

  oztest::DemoTreeGame game{"game_screen_"};
};

TEST_F(GameScreenDisplay, ARandomGamePausedWithEscAndLeftByExit) {
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << game.Hex() << game.process().Stdout();
  ASSERT_TRUE(game.Focus());

  // The game screen draws the board where the main menu had its own colour.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "game"))
      << game.Hex() << game.process().Stdout();
  ASSERT_TRUE(game.EscUntil("menu_popupIngame", "pause")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popupIngame", "Exit", "menu_popup", true, "quit_question"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popup", "Yes", "menu_mainMenu", true, "back_in_main_menu"))
      << game.Hex();
  // Still running, on the main menu.
  EXPECT_FALSE(game.Ended());
  EXPECT_EQ(game.process().Stdout().find("FIRST START"), std::string::npos)
      << game.process().Stdout();
}

}  // namespace
