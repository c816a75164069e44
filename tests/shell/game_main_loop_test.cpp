// The program Game on the demo tree, on the test display: its real main loop runs, the save
// store reports its size, the first logo is on the screen (told by a pixel of its own
// background colour, read back from the window), and a close message ends it with status 0.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/display_support.h"
#include "tests/support/game_screen.h"
#include "tools/menu_tree_writer.h"

namespace {

TEST(GameMainLoop, RunsOnTheDemoTreeShowsTheFirstLogoAndClosesWithStatus0) {
  oztest::DemoTreeGame game("game_");
  ASSERT_TRUE(game.WriteTree());

  const tools::MenuScreenColour& logo = oztest::ScreenColour("logo1");
  // No other screen has that colour, even dimmed, so the pixel tells the screens apart.
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours()) {
    if (c.screen != "logo1") {
      EXPECT_FALSE(oztest::FadingColour(c.rgb, logo.rgb)) << c.screen;
    }
  }

  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  // The screenshot stays in the build folder as game_logo1.ppm.
  const bool shown = game.WaitForFadingScreen("logo1", "logo1", 30);
  ASSERT_TRUE(game.SawScreenshots()) << "no screenshot of the window";
  EXPECT_TRUE(shown) << "pixel (" << logo.x << ", " << logo.y << ") is " << game.Hex();

  // The window-close path: a focused window closed from the keyboard.
  ASSERT_TRUE(game.Focus());
  oztest::Run("xdotool key --window " + game.Window() + " alt+F4");
  EXPECT_EQ(game.process().WaitForExit(), std::optional<int>(0)) << game.process().Stderr();

  const std::string out = game.process().Stdout();
  EXPECT_NE(out.find("SAVE SIZE = 46980 B\n"), std::string::npos) << out;
}

}  // namespace
