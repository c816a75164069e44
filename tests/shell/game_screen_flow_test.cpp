// The program Game on the demo tree with a save of one player, driven by real input on the
// test display: the logos lead to the main menu, a click on Exit opens the quit question,
// No closes it, Yes leads to the credits and a click there ends the program with status 0.
// Each screen is told by a pixel of its own background colour; the screenshots stay in the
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
const std::string kShots = std::string(OZ_BINARY_DIR) + "/tests/shell/screen_flow_";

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

class GameScreenFlow : public testing::Test {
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

  // Waits until the pixel of `screen`'s colour shows, keeping the last screenshot as
  // `shot`; false when the program ended or the time ran out.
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
      if (WaitForScreen(game, awaited, shot, 10, shown)) return true;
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

TEST_F(GameScreenFlow, LogosMainMenuQuitQuestionCreditsAndTheEndWithStatus0) {
  oztest::GameProcess game(dir.path().string(), true);
  window = game.WaitForWindow();
  ASSERT_NE(window, 0u) << game.Stderr();
  EXPECT_TRUE(WaitForScreen(game, "logo1", "logo1")) << Hex();
  EXPECT_TRUE(WaitForScreen(game, "logo2", "logo2")) << Hex();
  ASSERT_TRUE(WaitForScreen(game, "menu_mainMenu", "main_menu", 120)) << Hex() << game.Stdout();
  bool focused = false;
  for (int i = 0; i < 100 && !focused; ++i) {
    oztest::Run("xdotool windowfocus --sync " + std::to_string(window));
    focused = oztest::Run("xdotool getwindowfocus") == std::to_string(window);
    if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(focused);

  // The popup's panel covers the middle only: the main menu's corner shows around it.
  ASSERT_TRUE(ClickUntil(game, "menu_mainMenu", "Exit", "menu_popup", true, "quit_question"))
      << Hex();
  ASSERT_TRUE(ClickUntil(game, "menu_popup", "No", "menu_popup", false, "quit_question_no"))
      << Hex();
  EXPECT_TRUE(WaitForScreen(game, "menu_mainMenu", "quit_question_no")) << Hex();

  ASSERT_TRUE(ClickUntil(game, "menu_mainMenu", "Exit", "menu_popup", true, "quit_question_again"))
      << Hex();
  ASSERT_TRUE(ClickUntil(game, "menu_popup", "Yes", "menu_credits", true, "credits")) << Hex();
  // Any release ends the program: clicked again only while it still runs.
  std::optional<int> status;
  for (int attempt = 0; attempt < 5 && !status; ++attempt) {
    Click("menu_credits", "text");
    status = game.WaitForExit(10000);
  }
  EXPECT_EQ(status, std::optional<int>(0)) << game.Stderr();
  EXPECT_EQ(game.Stdout().find("FIRST START"), std::string::npos) << game.Stdout();
}

}  // namespace
