// The program Game on the demo tree in each of the five languages, with one player, driven by
// real input on the test display: the main menu, the help, the options, a random game in
// play and its pause popup, each kept as a screenshot in the build folder
// ("language_<code>_<screen>.ppm") for a look at every language's words in their controls.
// German runs at 1280x720 as well. Each screen is told by its own colour; the game by the
// main menu's colour gone and the HUD's backdrops drawn in the corners.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "options/config.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/game_screen_writer.h"

namespace {

struct Run {
  const char* code;
  bool wide;
};

void PrintTo(const Run& run, std::ostream* out) { *out << run.code << (run.wide ? " at 1280x720" : ""); }

std::string RunName(const testing::TestParamInfo<Run>& info) {
  return std::string(info.param.code) + (info.param.wide ? "_1280x720" : "_1024x768");
}

class GameLanguageDisplay : public testing::TestWithParam<Run> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.WriteTree());
    const bool wide = GetParam().wide;
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), oztest::OnePlayer(), [wide](BrixelConfig& c) {
      oztest::Windowed(c);
      c.resolution = wide ? 1 : 0;
    }));
    std::ofstream(game.File("Data/localization/emu_lang.txt")) << GetParam().code << "\n";
    game.SetWide(wide);
  }

  oztest::DemoTreeGame game{std::string("language_") + GetParam().code + (GetParam().wide ? "_wide_" : "_")};
};

TEST_P(GameLanguageDisplay, TheMenusAndTheGameInTheLanguage) {
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << game.Hex() << game.process().Stdout();
  EXPECT_NE(game.process().Stdout().find(std::string("language dir: Data/localization/") + GetParam().code),
            std::string::npos)
      << game.process().Stdout();
  ASSERT_TRUE(game.Focus());
  game.MoveAway();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu"));

  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Help", "menu_help", true, "help")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_help", "Back", "menu_mainMenu", true, "main_menu_again")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", "menu_options", true, "options")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_options", "Back", "menu_mainMenu", true, "main_menu_back")) << game.Hex();

  // In play once the intro's flight is over: the HUD's backdrops stand in the top corners.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "game_start"))
      << game.Hex();
  std::this_thread::sleep_for(std::chrono::seconds(6));
  tools::GameScreen places;
  tools::GameScreenWriter(places);
  const int width = GetParam().wide ? 1280 : 1024;
  const auto backdrop = [](uint32_t rgb) {
    const int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return b >= r && b >= g && r + g + b < 160;
  };
  const std::optional<oztest::Pixmap> play = game.WaitForPicture("game", [&](const oztest::Pixmap& p) {
    return backdrop(p.At(places.leftBack.x + 2, places.leftBack.y + 2)) &&
           backdrop(p.At(width - tools::GameScreen::kWidth + places.rightBack.x + places.rightBack.width - 3,
                         places.rightBack.y + 2));
  });
  ASSERT_TRUE(play.has_value()) << game.process().Stdout();
  ASSERT_TRUE(game.EscUntil("menu_popupIngame", "pause")) << game.Hex();
  EXPECT_FALSE(game.Ended());
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, GameLanguageDisplay,
                         testing::Values(Run{"en", false}, Run{"de", false}, Run{"es", false},
                                         Run{"fr", false}, Run{"it", false}, Run{"de", true}),
                         RunName);

}  // namespace
