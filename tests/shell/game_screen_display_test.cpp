// The program Game on the demo tree with a save of one player, driven by real input on the
// test display: from the main menu a random game starts, Esc pauses it, Exit asks and Yes
// leads back to the main menu. The game screen covers nothing of its own, so it shows as the
// main menu's colour gone; the popups show by their panels. The screenshots stay in the
// build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "options/config.h"
#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tests/support/game_screen.h"
#include "tests/support/temp_dir.h"
#include "tools/menu_tree_writer.h"
#include "tools/save_image_writer.h"

namespace {

const std::string kBrixelData = std::string(OZ_BINARY_DIR) + "/bin/brixel-data";
const std::string kShots = std::string(OZ_BINARY_DIR) + "/tests/shell/game_screen_";

using oztest::NearColour;
using oztest::Pixmap;
using oztest::ReadPixmap;

const tools::MenuScreenColour& Colour(const std::string& screen) {
  return oztest::ScreenColour(screen);
}
tools::MenuControlCentre Centre(const std::string& screen, const std::string& control) {
  return oztest::ControlCentre(screen, control);
}

class GameScreenDisplay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system((kBrixelData + " demo " + dir.path().string() + " > /dev/null").c_str()), 0);
    tools::SaveImageContent save;
    save.profiles[0].name = u"Ada";
    ASSERT_TRUE(tools::WriteSaveImage(dir.path().string() + "/Oz3_Backup_Save.dat", save));
    ConfigManager options;
    options.config().profileSlot = 1;
    ASSERT_TRUE(options.save(dir.path().string() + "/config.bin"));
  }

  // Waits until the pixel of `screen`'s colour shows (or, with shown false, is gone),
  // keeping the last screenshot as `shot`; false when the program ended or time ran out.
  bool WaitForScreen(oztest::GameProcess& game, const std::string& screen, const std::string& shot,
                     int seconds = 60, bool shown = true) {
    const tools::MenuScreenColour& colour = Colour(screen);
    const std::string file = kShots + shot + ".ppm";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      // A failed screenshot must not leave an earlier run's picture to be read.
      std::remove(file.c_str());
      oztest::Run("import -depth 8 -window " + std::to_string(window) + " " + file);
      if (const std::optional<Pixmap> picture = ReadPixmap(file)) {
        last = picture->At(colour.x, colour.y);
        if (NearColour(last, colour.rgb) == shown) return true;
      }
      if (game.WaitForExit(0)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
  }

  void Focus() {
    bool focused = false;
    for (int i = 0; i < 100 && !focused; ++i) {
      oztest::Run("xdotool windowfocus --sync " + std::to_string(window));
      focused = oztest::Run("xdotool getwindowfocus") == std::to_string(window);
      if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(focused);
  }

  // Mouse down, about 100 ms, mouse up, at a control's centre.
  void Click(const std::string& screen, const std::string& control) {
    const tools::MenuControlCentre c = Centre(screen, control);
    const std::string w = std::to_string(window);
    oztest::Run("xdotool mousemove --window " + w + " " + std::to_string(c.x) + " " +
                std::to_string(c.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mouseup 1");
  }

  // A slow frame can take a press and its release in one step, and the GUI then sees no
  // click: the click is repeated while the screen it should change stays as it was.
  bool ClickUntil(oztest::GameProcess& game, const std::string& screen, const std::string& control,
                  const std::string& awaited, bool shown, const std::string& shot) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      Click(screen, control);
      if (WaitForScreen(game, awaited, shot, 15, shown)) return true;
      if (game.WaitForExit(0)) return false;
    }
    return false;
  }

  // Esc held for about 100 ms, so that one update step sees it down.
  bool EscUntil(oztest::GameProcess& game, const std::string& awaited, const std::string& shot) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      oztest::Run("xdotool keydown Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      oztest::Run("xdotool keyup Escape");
      if (WaitForScreen(game, awaited, shot, 15)) return true;
      if (game.WaitForExit(0)) return false;
    }
    return false;
  }

  std::string Hex() const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", last);
    return hex;
  }

  oztest::TempDir dir;
  uint64_t window = 0;
  uint32_t last = 0;
};

TEST_F(GameScreenDisplay, ARandomGamePausedWithEscAndLeftByExit) {
  oztest::GameProcess game(dir.path().string(), true);
  window = game.WaitForWindow();
  ASSERT_NE(window, 0u) << game.Stderr();
  ASSERT_TRUE(WaitForScreen(game, "menu_mainMenu", "main_menu", 120)) << Hex() << game.Stdout();
  Focus();

  // The game screen draws the board where the main menu had its own colour.
  ASSERT_TRUE(ClickUntil(game, "menu_mainMenu", "RandomGame", "menu_mainMenu", false, "game"))
      << Hex() << game.Stdout();
  ASSERT_TRUE(EscUntil(game, "menu_popupIngame", "pause")) << Hex();
  ASSERT_TRUE(ClickUntil(game, "menu_popupIngame", "Exit", "menu_popup", true, "quit_question"))
      << Hex();
  ASSERT_TRUE(ClickUntil(game, "menu_popup", "Yes", "menu_mainMenu", true, "back_in_main_menu"))
      << Hex();
  // Still running, on the main menu.
  EXPECT_FALSE(game.WaitForExit(0));
  EXPECT_EQ(game.Stdout().find("FIRST START"), std::string::npos) << game.Stdout();
}

}  // namespace
