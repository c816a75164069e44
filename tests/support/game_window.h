// Driving the program's window on the test display from outside, as a player would: its
// screen told by one pixel of a screenshot, clicks with xdotool at the centres the menu
// writer keeps, the keyboard focus.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tools/menu_tree_writer.h"

namespace oztest {

struct Pixmap {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? rgb[static_cast<size_t>(y) * width + x]
                                                       : 0xFFFFFFFFu;
  }
};

// The portable pixmap ImageMagick's import writes with -depth 8.
inline std::optional<Pixmap> ReadPixmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Pixmap p;
  in >> magic >> p.width >> p.height >> maxValue;
  if (!in || magic != "P6" || p.width <= 0 || p.height <= 0 || maxValue != 255) return std::nullopt;
  in.get();
  std::vector<unsigned char> data(static_cast<size_t>(p.width) * p.height * 3);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
    return std::nullopt;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height);
  for (size_t i = 0; i < p.rgb.size(); ++i)
    p.rgb[i] = data[i * 3] << 16 | data[i * 3 + 1] << 8 | data[i * 3 + 2];
  return p;
}

// Within a few steps per channel: software rendering rounds.
inline bool NearColour(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

class GameWindow {
 public:
  // shots: the path prefix of the screenshots kept ("<prefix><name>.ppm").
  GameWindow(GameProcess& game, std::string shots) : game_(game), shots_(std::move(shots)) {}

  bool Open() {
    window_ = game_.WaitForWindow();
    return window_ != 0;
  }
  bool Focus() {
    for (int i = 0; i < 100; ++i) {
      Run("xdotool windowfocus --sync " + std::to_string(window_));
      if (Run("xdotool getwindowfocus") == std::to_string(window_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Waits until the pixel of the screen's colour shows (or, with shown false, no longer
  // shows), keeping the last screenshot; false when the program ended or time ran out.
  bool WaitForScreen(const std::string& screen, const std::string& shot, int seconds = 60,
                     bool shown = true) {
    const tools::MenuScreenColour* colour = Colour(screen);
    if (!colour) return false;
    const std::string file = shots_ + shot + ".ppm";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Run("import -depth 8 -window " + std::to_string(window_) + " " + file);
      if (const std::optional<Pixmap> picture = ReadPixmap(file)) {
        last = picture->At(colour->x, colour->y);
        if (NearColour(last, colour->rgb) == shown) return true;
      }
      if (game_.WaitForExit(0)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
  }

  // Mouse down, about 100 ms, mouse up, at a control's centre.
  void Click(const std::string& screen, const std::string& control) {
    const std::optional<tools::MenuControlCentre> c = Centre(screen, control);
    if (!c) return;
    Run("xdotool mousemove --window " + std::to_string(window_) + " " + std::to_string(c->x) +
        " " + std::to_string(c->y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Run("xdotool mouseup 1");
  }

  // A slow frame can take a press and its release in one step, and the GUI then sees no
  // click: the click is repeated while the awaited screen does not show.
  bool ClickUntil(const std::string& screen, const std::string& control,
                  const std::string& awaited, bool shown, const std::string& shot) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      Click(screen, control);
      if (WaitForScreen(awaited, shot, 10, shown)) return true;
      if (game_.WaitForExit(0)) return false;
    }
    return false;
  }

  // The last pixel read, for messages.
  std::string LastHex() const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", last);
    return hex;
  }

  uint32_t last = 0;

 private:
  static const tools::MenuScreenColour* Colour(const std::string& screen) {
    for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
      if (c.screen == screen) return &c;
    ADD_FAILURE() << "no colour for " << screen;
    return nullptr;
  }
  static std::optional<tools::MenuControlCentre> Centre(const std::string& screen,
                                                        const std::string& control) {
    for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
      if (c.screen == screen && c.control == control) return c;
    ADD_FAILURE() << "no centre for " << screen << "/" << control;
    return std::nullopt;
  }

  GameProcess& game_;
  std::string shots_;
  uint64_t window_ = 0;
};

}  // namespace oztest
