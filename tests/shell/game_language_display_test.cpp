// The program Game on the demo tree in each of the five languages, with one player, driven by
// real input on the test display: the main menu, the help with its goal, bonuses and
// controls pages, the options, a random game in play and its pause popup, each kept as a
// screenshot in the build folder ("language_<code>_<screen>.ppm") for a look at every
// language's words in their controls. German runs at 1280x720 as well, and the help of every
// other language. Each screen is told by its own colour; a help page by the capsule icons
// it shows, or by its text; the game by the main menu's colour gone and the HUD's backdrops
// drawn in the corners.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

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

// The help's pages in turn, each kept as a screenshot once it shows: the bonuses page with
// the 20 capsules' icons, the goal page with the end-of-map capsule's and none of the
// others, the controls page with its text. An icon shows when the middle of its control has
// the colour of the middle of the HUD's picture. A click a slow frame swallowed is repeated.
bool ShowHelpPages(oztest::DemoTreeGame& game) {
  tools::GameScreen places;
  tools::GameScreenWriter(places);
  const auto shows = [&](const oztest::Pixmap& p, const std::string& icon, int type) {
    const std::pair<int, int> at = game.Centre("menu_help", "help_tabs/" + icon);
    return oztest::NearColour(p.At(at.first, at.second), places.icons[static_cast<size_t>(type - 1)].rgba >> 8);
  };
  const auto page = [&](const std::string& tab, const std::string& shot,
                        const std::function<bool(const oztest::Pixmap&)>& shown) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      game.Click("menu_help", "help_tabs/" + tab);
      game.MoveAway();
      if (game.WaitForPicture(shot, shown, 10)) return true;
      if (game.Ended()) return false;
    }
    return false;
  };
  const bool bonuses = page("bonuses", "help_bonuses", [&](const oztest::Pixmap& p) {
    for (size_t i = 0; i < places.icons.size(); ++i)
      if (!shows(p, "bonuses/" + places.icons[i].bonus + "_icon", static_cast<int>(i) + 1)) return false;
    return true;
  });
  EXPECT_TRUE(bonuses) << "the bonuses page shows not every icon";
  const bool goal = page("objectives", "help_goal", [&](const oztest::Pixmap& p) {
    return shows(p, "objectives/end_icon", 19) && !shows(p, "bonuses/three_balls_icon", 1);
  });
  EXPECT_TRUE(goal) << "the goal page shows not the end-of-map capsule alone";
  // The controls page: its text, and no capsule's icon.
  const bool controls = page("controls", "help_controls", [&](const oztest::Pixmap& p) {
    const std::pair<int, int> at = game.Centre("menu_help", "help_tabs/controls/text");
    const uint32_t back = oztest::ScreenColour("menu_help").rgb;
    int ink = 0;
    for (uint32_t pixel : p.Area(at.first, at.second, 400, 220)) ink += !oztest::NearColour(pixel, back);
    return ink > 500 && !shows(p, "objectives/end_icon", 19) && !shows(p, "bonuses/three_balls_icon", 1);
  });
  EXPECT_TRUE(controls) << "the controls page shows no text";
  return bonuses && goal && controls;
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
  ShowHelpPages(game);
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

// The help alone at 1280x720 in the languages the run above keeps at 1024x768 only.
class HelpLanguageDisplay : public GameLanguageDisplay {};

TEST_P(HelpLanguageDisplay, TheHelpPagesInTheLanguage) {
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120)) << game.Hex();
  ASSERT_TRUE(game.Focus());
  game.MoveAway();
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Help", "menu_help", true, "help")) << game.Hex();
  ShowHelpPages(game);
}

INSTANTIATE_TEST_SUITE_P(Wide, HelpLanguageDisplay,
                         testing::Values(Run{"en", true}, Run{"es", true}, Run{"fr", true},
                                         Run{"it", true}),
                         RunName);

}  // namespace
