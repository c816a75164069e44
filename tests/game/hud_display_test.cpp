// The written game screen drawn on the test display with a HUD state and read back: the
// icons of the shown effects in their slots, the panel of their number, empty slots and the
// board's place left clear; the labels' text where they stand, redrawn for a new score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "game/bonus.h"
#include "game/game.h"
#include "game/headless.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/standard_controls.h"
#include "options/config.h"
#include "tests/game/hud_screen.h"
#include "tests/support/display_support.h"
#include "tests/support/frame_readback.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/game_screen_writer.h"
#include "tools/image_writer.h"

namespace {

constexpr int kWidth = tools::GameScreen::kWidth, kHeight = tools::GameScreen::kHeight;
constexpr int kTolerance = 8;

const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(kWidth, kHeight));

oztest::Pixel At(int x, int y) { return oztest::ReadBackPixel(x, kHeight - 1 - y); }

testing::AssertionResult Near(int x, int y, uint32_t rgba) {
  const oztest::Pixel p = At(x, y);
  const int r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
  if (std::abs(p.r - r) <= kTolerance && std::abs(p.g - g) <= kTolerance &&
      std::abs(p.b - b) <= kTolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << x << ", " << y << ") is (" << int(p.r) << ", "
                                     << int(p.g) << ", " << int(p.b) << "), expected (" << r
                                     << ", " << g << ", " << b << ")";
}

uint32_t IconColour(const tools::GameScreen& places, const std::string& bonus) {
  for (const auto& icon : places.icons)
    if (icon.bonus == bonus) return icon.rgba;
  return 0;
}

using Effects = std::vector<std::pair<int, int>>;
using Rect = tools::GameScreen::Rect;

std::pair<int, int> Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Lit pixels of the rectangle, row by row: the labels' text, brighter than the backdrops and
// panels behind it.
std::vector<bool> TextPixels(const Rect& r) {
  std::vector<bool> lit;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      const oztest::Pixel p = At(x, y);
      lit.push_back(std::max({p.r, p.g, p.b}) > 150);
    }
  return lit;
}
long Count(const std::vector<bool>& lit) { return std::count(lit.begin(), lit.end(), true); }

// The written "menu_game" screen with its settings folder in a GUI manager, and a game
// writing its HUD there.
class HudOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    root = dir.file("data_menu");
    ASSERT_TRUE(tools::WriteGameScreenSettings(root + "/options", places));
    ASSERT_TRUE(tools::WriteGameScreen(root + "/menu_game", places));
    RegisterStandardControls(ControlRegistry());
    gui.LoadGlobalSettings(root + "/options");
    gui.LoadScreens(root + "/menu_game", true);
    gui.Update(0, 0, 0);
    ASSERT_NE(gui.CurrentScreen(), nullptr);
    ConfigManager::instance().config().resolution = 1;
    game_ = std::make_unique<game_Brixel_PC>(host);
    game_->hudFolder = root + "/menu_game";
    game_->loadHudIcons();
  }

  // Writes the HUD for the state, waits for its font and icons and draws one frame.
  void Show(int score, int lives, const Effects& effects, const std::wstring& notice = L"") {
    game_->score = score;
    game_->lives = lives;
    game_->activeEffects = effects;
    game_->notice.text = notice;
    game_->updateHud(&gui, 0);
    ASSERT_TRUE(oztest::PumpUntil([&] { return game_test::HudScreenReady(gui); }));
    oztest::DrawKeptFrame([&] { gui.Draw(); });
  }

  // The frame as a picture in the test's build folder, for a look when a test fails.
  void Screenshot(const std::string& name) {
    const std::filesystem::path shots = std::filesystem::current_path() / "hud_screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(tools::WritePicture((shots / name).string(), oztest::ReadBackPicture(kWidth, kHeight)));
  }

  oztest::TempDir dir;
  std::string root;
  tools::GameScreen places;
  GuiManager gui;
  Brixel::ScriptedHost host;
  std::unique_ptr<game_Brixel_PC> game_;
};

TEST_F(HudOnScreen, IconsStandInTheSlotsOfTheShownEffects) {
  Show(1234567, 3, {{Brixel::bonusFromName("laser"), -10}, {Brixel::bonusFromName("super_ball"), 7}});
  const auto [v1x, v1y] = Centre(places.views[0]);
  const auto [v2x, v2y] = Centre(places.views[1]);
  const auto [v3x, v3y] = Centre(places.views[2]);
  // The bonuses' backdrop alone, above the first panel and beside its caption.
  const int backX = places.bonusBack.x + 3, backY = places.bonusBack.y + 3;
  const oztest::Pixel back = At(backX, backY);
  const uint32_t backdrop = (uint32_t(back.r) << 24) | (uint32_t(back.g) << 16) | (uint32_t(back.b) << 8) | 0xFF;
  EXPECT_TRUE(Near(v1x, v1y, IconColour(places, "laser")));
  EXPECT_TRUE(Near(v2x, v2y, IconColour(places, "super_ball")));
  EXPECT_TRUE(Near(v3x, v3y, backdrop)) << "no third effect, no panel 3 or 4";
  EXPECT_TRUE(Near(kWidth / 2, kHeight / 2, 0x000000FF)) << "the board's place stays clear";
  // Panel 2 at its left edge, beside the first slot: half-transparent navy over black.
  const oztest::Pixel panel = At(places.panels[1].x + 2, places.panels[1].y + 2);
  EXPECT_GT(panel.b, panel.r);
  EXPECT_GT(panel.b, 10);

  // Every effect over: slots and panels hidden, only the backdrop drawn there.
  Show(1234567, 3, {});
  EXPECT_TRUE(Near(v1x, v1y, backdrop));
  EXPECT_TRUE(Near(places.panels[1].x + 2, places.panels[1].y + 2, backdrop));
}

TEST_F(HudOnScreen, LabelsDrawTheirTextAndANewScoreRedrawsIt) {
  const Effects effects = {{Brixel::bonusFromName("rocket_launcher"), -10},
                           {Brixel::bonusFromName("magnetic_paddle"), 12}};
  Show(1234567, 3, effects, L"Laser bonus!");
  Screenshot("menu_game.png");
  const std::vector<bool> score = TextPixels(places.score);
  EXPECT_GT(Count(score), 30) << "\"1 234 567\" drawn in Score_value";
  struct Area {
    const char* name;
    Rect rect;
    bool drawn;
  };
  const Area areas[] = {
      {"Lives_value", places.lives, true},        {"Heading", places.heading, true},
      {"bonus1_counter", places.counters[0], true}, {"bonus2_counter", places.counters[1], true},
      {"bonus3_counter", places.counters[2], false}, {"bonus4_counter", places.counters[3], false},
  };
  for (const Area& area : areas)
    EXPECT_EQ(Count(TextPixels(area.rect)) > 0, area.drawn) << area.name;

  // A new score changes the label's pixels; the same score again draws the same text.
  Show(5, 3, effects, L"Laser bonus!");
  const std::vector<bool> five = TextPixels(places.score);
  EXPECT_GT(Count(five), 0);
  EXPECT_LT(Count(five), Count(score));
  EXPECT_NE(five, score);
  Show(1234567, 3, effects, L"Laser bonus!");
  EXPECT_EQ(TextPixels(places.score), score);

  // No notice, a blank heading; one life left shows 0, still drawn.
  Show(1234567, 1, effects);
  EXPECT_EQ(Count(TextPixels(places.heading)), 0);
  EXPECT_GT(Count(TextPixels(places.lives)), 0);
}

}  // namespace
