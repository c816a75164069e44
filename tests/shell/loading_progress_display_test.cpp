// The loading bar on the test display: the loading screen fades in through the render
// facade, the bar fills as the menu start-up's steps advance it, and the screen fades out
// to black at the end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "shell/loading_progress.h"
#include "tests/shell/loading_screen_fixture.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"

namespace {

using L = shelltest::LoadingScreenLayout;

const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(L::kWidth, L::kHeight));

struct Rgb {
  int r, g, b;
};
Rgb Of(uint32_t rgba) { return {int(rgba >> 24), int((rgba >> 16) & 0xFF), int((rgba >> 8) & 0xFF)}; }

bool Near(int x, int y, Rgb want) {
  const oztest::Pixel p = oztest::ReadBackPixel(x, L::kHeight - 1 - y);
  return std::abs(p.r - want.r) <= 6 && std::abs(p.g - want.g) <= 6 && std::abs(p.b - want.b) <= 6;
}

// One frame into the back buffer, kept there to be read.
void DrawReadable(GuiManager& gui) {
  oztest::DrawKeptFrame([&] { gui.Draw(); });
}

TEST(LoadingProgressDisplay, FadesInFillsTheBarAndFadesOut) {
  oztest::TempDir dir;
  ASSERT_TRUE(shelltest::WriteLoadingScreen(dir.file("menu")));
  ASSERT_TRUE(shelltest::WriteLoadingSettings(dir.file("menu/options")));
  LoadingProgress progress(dir.file("menu/menu_loading"), "menu_loading/progress", dir.file("menu/options"));
  progress.begin();
  int steps = 0;
  while (progress.fadeInStep()) ASSERT_LT(++steps, 100000);
  EXPECT_EQ(progress.gui()->GetCurrentScreenState(), GuiScreen::kShown);

  const Rgb back = Of(L::kBackground), bar = Of(L::kBar);
  const int y = L::kBarY + L::kBarHeight / 2;
  const int half = L::kBarX + L::kBarWidth / 2;
  // Frames until the pictures have arrived: the bar at 1 % shows only its first cell's edge.
  progress.setFramePresenter(DrawReadable);
  ASSERT_TRUE(oztest::PumpUntil([&] {
    progress.setPercent(1);
    return Near(20, 20, back);
  }));
  EXPECT_TRUE(Near(L::kBarX + 2, y, bar));
  EXPECT_TRUE(Near(L::kBarX + 20, y, back));

  progress.setPercent(20);
  progress.advance(15);
  progress.advance(15);  // 50 %
  EXPECT_TRUE(Near(L::kBarX + 5, y, bar));
  EXPECT_TRUE(Near(half - 5, y, bar));
  EXPECT_TRUE(Near(half + 5, y, back));
  EXPECT_TRUE(Near(L::kBarX + L::kBarWidth - 5, y, back));

  progress.setFramePresenter(LoadingProgress::presentThroughFacade);
  for (int amount : {15, 15, 5, 5, 5, 5}) progress.advance(amount);
  progress.setFramePresenter(DrawReadable);
  progress.setPercent(100);
  EXPECT_TRUE(Near(L::kBarX + L::kBarWidth - 5, y, bar));
  EXPECT_TRUE(Near(L::kBarX + L::kBarWidth + 5, y, back));

  progress.setFramePresenter(LoadingProgress::presentThroughFacade);
  steps = 0;
  while (progress.finishStep()) ASSERT_LT(++steps, 100000);
  EXPECT_EQ(progress.gui()->GetCurrentScreenState(), GuiScreen::kFadedOut);
  // The last frame is all black.
  DrawReadable(*progress.gui());
  EXPECT_TRUE(Near(20, 20, {0, 0, 0}));
  EXPECT_TRUE(Near(L::kBarX + 5, y, {0, 0, 0}));
}

}  // namespace
