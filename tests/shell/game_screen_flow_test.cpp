// The program Game on the demo tree with a save of one player, driven by real input on the
// test display: the logos lead to the main menu, a click on Exit opens the quit question,
// No closes it, Yes leads to the credits and a click there ends the program with status 0.
// Each screen is told by a pixel of its own background colour; the screenshots stay in the
// build folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"

namespace {

class GameScreenFlow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.WriteTree());
    ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  }

  oztest::DemoTreeGame game{"screen_flow_"};
};

TEST_F(GameScreenFlow, LogosMainMenuQuitQuestionCreditsAndTheEndWithStatus0) {
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  EXPECT_TRUE(game.WaitForFadingScreen("logo1", "logo1")) << game.Hex();
  EXPECT_TRUE(game.WaitForScreen("logo2", "logo2")) << game.Hex();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << game.Hex() << game.process().Stdout();
  ASSERT_TRUE(game.Focus());

  // The popup's panel covers the middle only: the main menu's corner shows around it.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Exit", "menu_popup", true, "quit_question"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popup", "No", "menu_popup", false, "quit_question_no"))
      << game.Hex();
  EXPECT_TRUE(game.WaitForScreen("menu_mainMenu", "quit_question_no")) << game.Hex();

  ASSERT_TRUE(
      game.ClickUntil("menu_mainMenu", "Exit", "menu_popup", true, "quit_question_again"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popup", "Yes", "menu_credits", true, "credits"))
      << game.Hex();
  // Any release ends the program: clicked again only while it still runs.
  std::optional<int> status;
  for (int attempt = 0; attempt < 5 && !status; ++attempt) {
    game.Click("menu_credits", "text");
    status = game.process().WaitForExit(10000);
  }
  EXPECT_EQ(status, std::optional<int>(0)) << game.process().Stderr();
  EXPECT_EQ(game.process().Stdout().find("FIRST START"), std::string::npos)
      << game.process().Stdout();
}

}  // namespace
