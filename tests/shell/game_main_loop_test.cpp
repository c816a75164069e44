// The program Game on the demo tree, on the test display: its real main loop runs, the save
// store reports its size, the first logo is on the screen (told by a pixel of its own
// background colour, read back from the window), and a close message ends it with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"
#include "tools/menu_tree_writer.h"

namespace {

const std::string kBrixelData = std::string(OZ_BINARY_DIR) + "/bin/brixel-data";

// A picture in the portable pixmap form ImageMagick's import writes (8 or 16 bits a sample).
struct Pixmap {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? rgb[static_cast<size_t>(y) * width + x]
                                                       : 0xFFFFFFFFu;
  }
};

std::optional<Pixmap> ReadPixmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Pixmap p;
  in >> magic >> p.width >> p.height >> maxValue;
  if (!in || magic != "P6" || p.width <= 0 || p.height <= 0 || maxValue <= 0 || maxValue > 65535)
    return std::nullopt;
  in.get();
  const int bytes = maxValue > 255 ? 2 : 1;
  std::vector<unsigned char> data(static_cast<size_t>(p.width) * p.height * 3 * bytes);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
    return std::nullopt;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height);
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    uint32_t c = 0;
    for (int k = 0; k < 3; ++k) {
      const size_t at = (i * 3 + k) * bytes;
      const uint32_t v = bytes == 2 ? (data[at] << 8 | data[at + 1]) : data[at];
      c = c << 8 | (v * 255 + maxValue / 2) / maxValue;
    }
    p.rgb[i] = c;
  }
  return p;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

TEST(GameMainLoop, RunsOnTheDemoTreeShowsTheFirstLogoAndClosesWithStatus0) {
  oztest::TempDir dir;
  ASSERT_EQ(std::system((kBrixelData + " demo " + dir.path().string() + " > /dev/null").c_str()), 0);

  const tools::MenuScreenColour* logo = nullptr;
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
    if (c.screen == "logo1") logo = &c;
  ASSERT_NE(logo, nullptr);
  // No other screen has that colour, so the pixel tells the screens apart.
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours()) {
    if (c.screen != "logo1") {
      EXPECT_FALSE(Near(c.rgb, logo->rgb)) << c.screen;
    }
  }

  oztest::GameProcess game(dir.path().string(), true);
  const uint64_t window = game.WaitForWindow();
  ASSERT_NE(window, 0u) << game.Stderr();

  // The screenshot stays in the build folder.
  const std::string shot = std::string(OZ_BINARY_DIR) + "/tests/shell/game_logo1.ppm";
  std::optional<Pixmap> picture;
  uint32_t seen = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    oztest::Run("import -depth 8 -window " + std::to_string(window) + " " + shot);
    picture = ReadPixmap(shot);
    if (picture) {
      seen = picture->At(logo->x, logo->y);
      if (Near(seen, logo->rgb)) break;
    }
    if (game.WaitForExit(0)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(picture.has_value()) << "no screenshot of the window";
  char hex[16];
  std::snprintf(hex, sizeof hex, "%06X", seen);
  EXPECT_TRUE(Near(seen, logo->rgb)) << "pixel (" << logo->x << ", " << logo->y << ") is " << hex;

  // The window-close path: a focused window closed from the keyboard.
  bool focused = false;
  for (int i = 0; i < 100 && !focused; ++i) {
    oztest::Run("xdotool windowfocus --sync " + std::to_string(window));
    focused = oztest::Run("xdotool getwindowfocus") == std::to_string(window);
    if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(focused);
  oztest::Run("xdotool key --window " + std::to_string(window) + " alt+F4");
  EXPECT_EQ(game.WaitForExit(), std::optional<int>(0)) << game.Stderr();

  const std::string out = game.Stdout();
  EXPECT_NE(out.find("SAVE SIZE = 46980 B\n"), std::string::npos) << out;
}

}  // namespace
