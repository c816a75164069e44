// The program Game on the demo tree with one player, its options screen driven by real
// input on the test display: a new resolution chosen with OK really changes the window's
// size and every screen comes back at the new size; Back brings back the stored volumes;
// and the first resolution again. "config.bin" is read after each OK. The screenshots stay
// in the build folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "options/config.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/save_image_writer.h"

namespace {

constexpr const char* kOptions = "menu_options";
// The list's arrows stand 6 pixels beside its 200-pixel cell and are 40 wide.
constexpr int kArrowFromCentre = 126;
// The slider's thumb, 30 pixels wide, moves along the 300-pixel track from its start at 0
// to its end at 1.
constexpr int kTrack = 300, kThumbWidth = 30, kThumbTravel = kTrack - kThumbWidth;

class GameOptionsFlow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.WriteTree());
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), oztest::OnePlayer(), [](BrixelConfig& c) {
      oztest::Windowed(c);
      c.musicVolume = 1.0f;
      c.effectsVolume = 1.0f;
    }));
  }

  BrixelConfig Stored() {
    ConfigManager stored;
    EXPECT_TRUE(stored.load(game.File("config.bin")));
    return stored.config();
  }

  // The music slider's thumb dragged from one value to another.
  void DragMusic(float from, float to) {
    const std::pair<int, int> c = game.Centre(kOptions, "music_vol");
    const int left = c.first - kTrack / 2 + kThumbWidth / 2;
    game.Drag(left + static_cast<int>(kThumbTravel * from), c.second,
              left + static_cast<int>(kThumbTravel * to), c.second);
  }

  // A click on an arrow of the resolution list; the list moves, then settles. A click a slow
  // frame swallowed leaves the cell's text as it was (and OK would keep the mode): it is
  // clicked again.
  bool Arrow(int side, const std::string& shot) {
    const std::pair<int, int> c = game.Centre(kOptions, "res_list");
    return game.ClickAtUntilChanged(c.first + side * kArrowFromCentre, c.second, c.first - 90,
                                    c.second - 16, 180, 32, shot);
  }

  // OK, clicked again while the window keeps its size; true once it has the size.
  bool OkUntilSize(int width, int height) {
    return game.ClickUntilWindowSize(kOptions, "OK", width, height);
  }

  oztest::DemoTreeGame game{"options_flow_"};
};

TEST_F(GameOptionsFlow, ANewResolutionResizesTheWindowAndBackRestoresTheVolumes) {
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << game.Hex() << game.process().Stdout();
  ASSERT_TRUE(game.Focus());
  EXPECT_EQ(game.WindowSize(), std::make_pair(1024, 768));

  // The music moved to a half, 1280x720 chosen, OK.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", kOptions, true, "options")) << game.Hex();
  DragMusic(1.0f, 0.5f);
  ASSERT_TRUE(Arrow(-1, "options_res2")) << "the resolution list did not move";
  ASSERT_TRUE(OkUntilSize(1280, 720)) << game.WindowSize().first << "x" << game.WindowSize().second;
  game.SetWide(true);
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu_wide", 60)) << game.Hex();
  {
    // Every screen was rebuilt at the new size: the background reaches the window's corner.
    const std::optional<oztest::Pixmap> shot = game.Screenshot("main_menu_wide");
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 1280);
    EXPECT_EQ(shot->height, 720);
    EXPECT_TRUE(oztest::NearColour(shot->At(1279, 719), oztest::ScreenColour("menu_mainMenu").rgb))
        << oztest::HexColour(shot->At(1279, 719));
    const BrixelConfig stored = Stored();
    EXPECT_EQ(stored.resolution, 1u);
    EXPECT_EQ(stored.fullscreen, 0u);
    EXPECT_NEAR(stored.musicVolume, 0.5f, 0.051f);
    EXPECT_FLOAT_EQ(stored.effectsVolume, 1.0f);
  }
  const float half = Stored().musicVolume;

  // The music moved up again and Back: OK on the next visit stores the volume as it was.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", kOptions, true, "options_wide"))
      << game.Hex();
  DragMusic(half, 1.0f);
  game.Screenshot("options_wide_moved");
  ASSERT_TRUE(game.ClickUntil(kOptions, "Back", "menu_mainMenu", true, "main_menu_back"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", kOptions, true, "options_after_back"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil(kOptions, "OK", "menu_mainMenu", true, "main_menu_ok")) << game.Hex();
  EXPECT_FLOAT_EQ(Stored().musicVolume, half);
  EXPECT_EQ(Stored().resolution, 1u);
  EXPECT_EQ(game.WindowSize(), std::make_pair(1280, 720));

  // And back to 1024x768.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", kOptions, true, "options_res1"))
      << game.Hex();
  ASSERT_TRUE(Arrow(+1, "options_res1_moved")) << "the resolution list did not move";
  ASSERT_TRUE(OkUntilSize(1024, 768)) << game.WindowSize().first << "x" << game.WindowSize().second;
  game.SetWide(false);
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu_again", 60)) << game.Hex();
  EXPECT_EQ(Stored().resolution, 0u);
  EXPECT_FLOAT_EQ(Stored().musicVolume, half);

  ASSERT_TRUE(game.Focus());
  oztest::Run("xdotool key --window " + game.Window() + " alt+F4");
  EXPECT_EQ(game.process().WaitForExit(), std::optional<int>(0)) << game.process().Stderr();
}

}  // namespace
