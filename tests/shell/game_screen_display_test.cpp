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
#include "tests/support/temp_dir.h"
#include "tools/menu_tree_writer.h"
#include "tools/save_image_writer.h"

namespace {

const std::string kBrixelData = std::string(OZ_BINARY_DIR) + "/bin/brixel-data";
const std::string kShots = std::string(OZ_BINARY_DIR) + "/tests/shell/game_screen_";

struct Pixmap {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? rgb[static_cast<size_t>(y) * width + x]
                                                       : 0xFFFFFFFFu;
  }
};

// The portable pixmap ImageMagick's import writes with -depth 8.
std::optional<Pixmap> ReadPixmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Pixmap p;
  in >> magic >> p.width >> p.height >> maxValue;
  if (!in || magic != "P6" || p.width <= 0 || p.height <= 0 || maxValue != 255)
    return std::nullopt;
  in.get();
  std::vector<unsigned char> data(static_cast<size_t>(p.width) * p.height * 3);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
    return std::nullopt;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height);
  for (size_t i = 0; i < p.rgb.size(); ++i)
    p.rgb[i] = data[i * 3] << 16 | data[i * 3 + 1] << 8 | data[i * 3 + 2];
  return p;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

const tools::MenuScreenColour& Colour(const std::string& screen) {
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
    if (c.screen == screen) return c;
  ADD_FAILURE() << "no colour for " << screen;
  static const tools::MenuScreenColour none{};
  return none;
}

tools::MenuControlCentre Centre(const std::string& screen, const std::string& control) {
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
    if (c.screen == screen && c.control == control) return c;
  ADD_FAILURE() << "no centre for " << screen << "/" << control;
  return {};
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
      oztest::Run("import -depth 8 -window " + std::to_string(window) + " " + file);
      if (const std::optional<Pixmap> picture = ReadPixmap(file)) {
        last = picture->At(colour.x, colour.y);
        if (Near(last, colour.rgb) == shown) return true;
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
