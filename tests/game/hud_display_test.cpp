// The written game screen drawn on the test display with a HUD state and read back: the
// icons of the shown effects in their slots, the panel of their number, empty slots and the
// board's place left clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "game/bonus.h"
#include "game/game.h"
#include "game/headless.h"
#include "gui/canvas.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/standard_controls.h"
#include "gui/text_style.h"
#include "options/config.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/game_screen_writer.h"

namespace {

constexpr int kWidth = tools::GameScreen::kWidth, kHeight = tools::GameScreen::kHeight;
constexpr int kTolerance = 8;

class StartedFacade : public oztest::DeviceObjects {
 public:
  void SetUp() override {
    DeviceObjects::SetUp();
    Oz3::BuildRenderFacade();
    Oz3::SetVirtualScreenSize(kWidth, kHeight);
    Oz3::SetVideoMode(kWidth, kHeight, false);
    Oz3::SetDisplayMode(kWidth, -kHeight);
    Oz3::GetRender().Init();
  }
  void TearDown() override {
    Oz3::DestroyRenderFacade();
    DeviceObjects::TearDown();
  }
};
const testing::Environment* const kFacade = testing::AddGlobalTestEnvironment(new StartedFacade);

}  // namespace

// The software OpenGL driver's threads outlive the tests; see the render display tests.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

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

TEST(HudDisplay, TheWrittenScreenShowsTheHudWhereItStands) {
  oztest::TempDir dir;
  const std::string root = dir.file("data_menu");
  tools::GameScreen places;
  ASSERT_TRUE(tools::WriteGameScreenSettings(root + "/options", places));
  ASSERT_TRUE(tools::WriteGameScreen(root + "/menu_game", places));
  RegisterStandardControls(ControlRegistry());

  GuiManager gui;
  gui.LoadGlobalSettings(root + "/options");
  gui.LoadScreens(root + "/menu_game", true);
  gui.Update(0, 0, 0);
  ASSERT_NE(gui.CurrentScreen(), nullptr);

  Brixel::ScriptedHost host;
  ConfigManager::instance().config().resolution = 1;
  game_Brixel_PC game(host);
  game.hudFolder = root + "/menu_game";
  game.loadHudIcons();
  game.score = 1234567;
  game.lives = 3;
  game.activeEffects = {{Brixel::bonusFromName("laser"), -10},
                        {Brixel::bonusFromName("super_ball"), 7}};
  game.updateHud(&gui, 0);

  const auto ready = [&] {
    if (gui.globalStyles.empty() || !gui.globalStyles[0]->font ||
        !gui.globalStyles[0]->font->IsReady())
      return false;
    for (Super_Control* control : gui.CurrentScreen()->controls) {
      auto* canvas = dynamic_cast<Sub_Canvas*>(control->implementation);
      if (canvas && !control->hidden && (!canvas->image.bitmap || !canvas->image.bitmap->IsReady()))
        return false;
    }
    return true;
  };
  ASSERT_TRUE(oztest::PumpUntil(ready));

  Oz3::Render& render = Oz3::GetRender();
  const auto drawFrame = [&] {
    render.BeginScreenFrame();
    render.FinishFrame(false, true, 1, false);
    render.BeginScreenFrame();
    gui.Draw();
    render.FinishFrame(false, false, 1, false);
    oztest::Finish();
  };
  drawFrame();

  const auto centre = [](const tools::GameScreen::Rect& r) {
    return std::pair<int, int>{r.x + r.width / 2, r.y + r.height / 2};
  };
  const auto [v1x, v1y] = centre(places.views[0]);
  const auto [v2x, v2y] = centre(places.views[1]);
  const auto [v3x, v3y] = centre(places.views[2]);
  EXPECT_TRUE(Near(v1x, v1y, IconColour(places, "laser")));
  EXPECT_TRUE(Near(v2x, v2y, IconColour(places, "super_ball")));
  EXPECT_TRUE(Near(v3x, v3y, 0x000000FF)) << "no third effect, no panel 3 or 4";
  EXPECT_TRUE(Near(kWidth / 2, kHeight / 2, 0x000000FF)) << "the board's place stays clear";
  // Panel 2 at its left edge, beside the first slot: half-transparent navy over black.
  const oztest::Pixel panel = At(places.panels[1].x + 2, places.panels[1].y + 2);
  EXPECT_GT(panel.b, panel.r);
  EXPECT_GT(panel.b, 10);

  // Every effect over: slots and panels hidden, nothing drawn there.
  game.activeEffects.clear();
  game.updateHud(&gui, 0);
  drawFrame();
  EXPECT_TRUE(Near(v1x, v1y, 0x000000FF));
  EXPECT_TRUE(Near(places.panels[1].x + 2, places.panels[1].y + 2, 0x000000FF));
}

}  // namespace
