// The program Game on a written demo tree, watched and driven from outside: screenshots of
// its window read back as pixmaps, a screen told by a pixel of its own background colour,
// real clicks at the controls' centres, keys typed into the focused window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/demo_tree.h"
#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tests/support/pixmap.h"
#include "tests/support/temp_dir.h"
#include "tools/menu_tree_writer.h"

namespace oztest {

// Equal but for what dithering and rounding leave in each channel.
inline bool NearColour(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

// The colour b on its way in from black: every channel of a is the same share of b's
// (between a sixth and all of it). A screen that is shown only briefly, such as the first
// logo on a slow machine, may never be seen at full strength.
inline bool FadingColour(uint32_t a, uint32_t b) {
  int top = 0, topShift = 0;
  for (int shift : {0, 8, 16})
    if (static_cast<int>((b >> shift) & 0xFF) > top) top = (b >> shift) & 0xFF, topShift = shift;
  if (top == 0) return a == b;
  const double share = static_cast<double>((a >> topShift) & 0xFF) / top;
  if (share < 1.0 / 6 || share > 1.02) return false;
  for (int shift : {0, 8, 16}) {
    const double want = share * static_cast<double>((b >> shift) & 0xFF);
    const double d = static_cast<double>((a >> shift) & 0xFF) - want;
    if (d < -4 || d > 4) return false;
  }
  return true;
}

// How many pixels of the rectangle differ between two pictures (beyond rounding).
inline int DifferingPixels(const Pixmap& a, const Pixmap& b, int x, int y, int width, int height) {
  int count = 0;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column)
      if (!NearColour(a.At(column, row), b.At(column, row))) ++count;
  return count;
}

inline std::string HexColour(uint32_t rgb) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%06X", rgb);
  return hex;
}

inline const tools::MenuScreenColour& ScreenColour(const std::string& screen) {
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours())
    if (c.screen == screen) return c;
  ADD_FAILURE() << "no colour for " << screen;
  static const tools::MenuScreenColour none{};
  return none;
}

inline tools::MenuControlCentre ControlCentre(const std::string& screen, const std::string& control) {
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
    if (c.screen == screen && c.control == control) return c;
  ADD_FAILURE() << "no centre for " << screen << "/" << control;
  return {};
}

// The label's rectangle: the pixels that are not the screen's background there.
inline int TextPixels(const Pixmap& p, const std::string& screen, const std::string& label,
                      int halfWidth, int halfHeight) {
  const tools::MenuControlCentre c = ControlCentre(screen, label);
  const uint32_t back = ScreenColour(screen).rgb;
  int n = 0;
  for (uint32_t pixel : p.Area(c.x, c.y, halfWidth, halfHeight)) n += !NearColour(pixel, back);
  return n;
}

// Text lines of a label: runs of rows with text in its rectangle.
inline int TextLines(const Pixmap& p, const std::string& screen, const std::string& label,
                     int halfWidth, int halfHeight) {
  const tools::MenuControlCentre c = ControlCentre(screen, label);
  const uint32_t back = ScreenColour(screen).rgb;
  int lines = 0;
  bool inLine = false;
  for (int y = c.y - halfHeight; y < c.y + halfHeight; ++y) {
    int text = 0;
    for (int x = c.x - halfWidth; x < c.x + halfWidth; ++x) text += !NearColour(p.At(x, y), back);
    if (text > 2 && !inLine) ++lines;
    inLine = text > 2;
  }
  return lines;
}

// Game started in a folder of its own that holds the demo tree; screenshots named
// shotPrefix + name + ".ppm" stay in the build folder.
class DemoTreeGame {
 public:
  explicit DemoTreeGame(std::string shotPrefix)
      : shots_(std::string(OZ_BINARY_DIR) + "/tests/shell/" + std::move(shotPrefix)) {}

  // The demo tree, before anything the test adds.
  bool WriteTree() const { return CopyDemoTree(folder()); }
  std::string folder() const { return dir_.path().string(); }
  std::string File(const std::string& name) const { return folder() + "/" + name; }

  // Starts the program (with environment entries "NAME=value" added) and waits for its
  // window; false when none shows up.
  bool Start(std::vector<std::string> environment = {}) {
    process_ = std::make_unique<GameProcess>(folder(), true, std::vector<std::string>{},
                                             std::move(environment));
    window_ = process_->WaitForWindow();
    return window_ != 0;
  }
  GameProcess& process() { return *process_; }
  uint64_t window() const { return window_; }
  std::string Window() const { return std::to_string(window_); }
  bool Ended() { return process_->WaitForExit(0).has_value(); }
  // The program's shown window found again: a new video mode may bring a new one, and
  // leave others of its class unmapped.
  uint64_t FindWindowAgain() {
    const std::string found = Run("xdotool search --all --onlyvisible --pid " +
                                  std::to_string(process_->pid()) + " --class OZ2LINUX");
    if (!found.empty()) window_ = std::stoull(found.substr(0, found.find('\n')));
    return window_;
  }
  // The window's size as the window system has it; (0, 0) when it cannot tell.
  std::pair<int, int> WindowSize() const {
    const std::string out = Run("xdotool getwindowgeometry --shell " + Window());
    int width = 0, height = 0;
    for (size_t at = 0; at < out.size();) {
      const size_t end = std::min(out.find('\n', at), out.size());
      const std::string line = out.substr(at, end - at);
      if (line.rfind("WIDTH=", 0) == 0) width = std::atoi(line.c_str() + 6);
      if (line.rfind("HEIGHT=", 0) == 0) height = std::atoi(line.c_str() + 7);
      at = end + 1;
    }
    return {width, height};
  }

  // A screenshot of the window kept as `shot`; nothing when it could not be taken or read.
  std::optional<Pixmap> Screenshot(const std::string& shot) {
    return GrabWindow(window_, shots_ + shot + ".ppm");
  }

  // Waits until the pixel at (x, y) shows rgb (or, with shown false, no longer shows it),
  // then keeps a screenshot as `shot` (also when the wait fails); false when the program
  // ended or time ran out. Only the pixel is read while waiting.
  bool WaitForPixel(int x, int y, uint32_t rgb, const std::string& shot, int seconds = 60,
                    bool shown = true, bool fading = false) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool found = false;
    while (!found && std::chrono::steady_clock::now() < end) {
      if (const std::optional<uint32_t> pixel = GrabPixel(window_, x, y)) {
        screenshots_ = true;
        last_ = *pixel;
        const bool seen = fading ? FadingColour(last_, rgb) : NearColour(last_, rgb);
        found = seen == shown;
        if (found) break;
      } else {
        FindWindowAgain();
      }
      // A stop's message box: the screen will not come.
      if (Ended() || MessageBoxShown()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    Screenshot(shot);
    return found;
  }
  // The same with the screen's own background colour at its probe point.
  bool WaitForScreen(const std::string& screen, const std::string& shot, int seconds = 60,
                     bool shown = true) {
    const tools::MenuScreenColour& colour = ScreenColour(screen);
    const std::pair<int, int> at = Probe(colour);
    return WaitForPixel(at.first, at.second, colour.rgb, shot, seconds, shown);
  }
  // The same for a screen that may still be fading in when it is left.
  bool WaitForFadingScreen(const std::string& screen, const std::string& shot, int seconds = 60) {
    const tools::MenuScreenColour& colour = ScreenColour(screen);
    const std::pair<int, int> at = Probe(colour);
    return WaitForPixel(at.first, at.second, colour.rgb, shot, seconds, true, true);
  }
  // Screenshots kept as `shot` until `test` holds for one; that picture, or nothing when
  // the program ended or time ran out.
  std::optional<Pixmap> WaitForPicture(const std::string& shot,
                                       const std::function<bool(const Pixmap&)>& test,
                                       int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (std::optional<Pixmap> p = Screenshot(shot)) {
        screenshots_ = true;
        if (test(*p)) return p;
      }
      if (Ended()) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
  }

  // At 1280x720 the menus stand further right and up (clicks and panel probes move with
  // them); a probe in the bottom-right corner keeps its distance from the corner.
  void SetWide(bool wide) { wide_ = wide; }
  std::pair<int, int> Probe(const tools::MenuScreenColour& c) const {
    if (!wide_) return {c.x, c.y};
    if (c.x >= tools::kMenuWidth - 40 && c.y >= tools::kMenuHeight - 40)
      return {c.x + kWideWidth - tools::kMenuWidth, c.y + kWideHeight - tools::kMenuHeight};
    return {c.x + tools::kMenuWideShiftX, c.y + tools::kMenuWideShiftY};
  }
  static constexpr int kWideWidth = 1280, kWideHeight = 720;
  // Whether any screenshot was read, and the last pixel seen, for messages.
  bool SawScreenshots() const { return screenshots_; }
  uint32_t LastPixel() const { return last_; }
  std::string Hex() const { return HexColour(last_); }

  // Keyboard focus on the window, for typing and for its keys.
  bool Focus() {
    for (int i = 0; i < 100; ++i) {
      Run("xdotool windowfocus --sync " + Window());
      if (Run("xdotool getwindowfocus") == Window()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Typed as keys into the window that has the focus (letters and digits only).
  void Type(const std::string& text) { Run("xdotool type --delay 150 " + text); }
  // The pointer out of the way, so that no control shows its hover face.
  void MoveAway() { Run("xdotool mousemove --window " + Window() + " 4 4"); }

  // Mouse down, about 100 ms, mouse up, at a point of the window.
  void ClickAt(int x, int y) {
    Run("xdotool mousemove --window " + Window() + " " + std::to_string(x) + " " +
        std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Run("xdotool mouseup 1");
  }
  // At a control's centre, moved by (dx, dy) (the menus' shift at another resolution).
  void Click(const std::string& screen, const std::string& control, int dx = 0, int dy = 0) {
    const std::pair<int, int> at = Centre(screen, control);
    ClickAt(at.first + dx, at.second + dy);
  }
  // A control's centre at the window's present resolution.
  std::pair<int, int> Centre(const std::string& screen, const std::string& control) const {
    const tools::MenuControlCentre c = ControlCentre(screen, control);
    if (!wide_) return {c.x, c.y};
    return {c.x + c.wideShiftX, c.y + c.wideShiftY};
  }

  // Pressed at one point, moved to another in small steps, released there.
  void Drag(int x0, int y0, int x1, int y1) {
    const std::string w = Window();
    Run("xdotool mousemove --window " + w + " " + std::to_string(x0) + " " + std::to_string(y0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 1; i <= 10; ++i) {
      const int x = x0 + (x1 - x0) * i / 10, y = y0 + (y1 - y0) * i / 10;
      Run("xdotool mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Run("xdotool mouseup 1");
  }

  // A control clicked again while the window keeps its size (a video mode change); true once
  // the window has width x height.
  bool ClickUntilWindowSize(const std::string& screen, const std::string& control, int width,
                            int height) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      Click(screen, control);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < end) {
        FindWindowAgain();
        if (WindowSize() == std::make_pair(width, height)) return true;
        if (Ended()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    return false;
  }

  // A slow frame can take a press and its release in one step, and the GUI then sees no
  // click: the click is repeated while the screen it should change stays as it was.
  bool ClickUntil(const std::string& screen, const std::string& control,
                  const std::string& awaited, bool shown, const std::string& shot, int dx = 0,
                  int dy = 0) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      Click(screen, control, dx, dy);
      if (WaitForScreen(awaited, shot, 10, shown)) return true;
      if (Ended()) return false;
    }
    return false;
  }

  // Esc held for about 100 ms, so that one update step sees it down; again while `awaited`
  // does not show. A key pressed and released while a screen is still loading is lost: the
  // first press waits a moment.
  bool EscUntil(const std::string& awaited, const std::string& shot, int seconds = 15) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int attempt = 0; attempt < 5; ++attempt) {
      Run("xdotool keydown Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Run("xdotool keyup Escape");
      if (WaitForScreen(awaited, shot, seconds)) return true;
      if (Ended()) return false;
    }
    return false;
  }

  // A click at (x, y) that should change the rectangle (left, top, width, height), such as
  // a list's arrow its cell, repeated while the rectangle stays as it was; each click is
  // given 1.5 s to move and settle. The pictures before and after are kept as `shot` +
  // "_before" and `shot`.
  bool ClickAtUntilChanged(int x, int y, int left, int top, int width, int height,
                           const std::string& shot) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::optional<Pixmap> before = Screenshot(shot + "_before");
    if (!before) return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
      ClickAt(x, y);
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      const std::optional<Pixmap> after = Screenshot(shot);
      if (after && DifferingPixels(*before, *after, left, top, width, height) > 20) return true;
      if (Ended()) return false;
    }
    return false;
  }
  // From the main menu: the options, the resolution list one step to `side` (its arrows
  // stand 126 pixels from its centre; a click a slow frame swallowed leaves its text as it
  // was, and OK would keep the mode), then OK until the window has the new size.
  bool ChangeResolution(int side, int width, int height, const std::string& shot) {
    if (!ClickUntil("menu_mainMenu", "Options", "menu_options", true, shot)) return false;
    const std::pair<int, int> list = Centre("menu_options", "res_list");
    if (!ClickAtUntilChanged(list.first + side * 126, list.second, list.first - 90,
                             list.second - 16, 180, 32, shot + "_moved"))
      return false;
    return ClickUntilWindowSize("menu_options", "OK", width, height);
  }

  // Starts the program as Start does, with its standard output and error in files below
  // output (GameProcess); false when no window shows up.
  bool StartWithOutput(const std::string& output, std::vector<std::string> environment = {}) {
    process_ = std::make_unique<GameProcess>(folder(), output, true, std::vector<std::string>{},
                                             std::move(environment));
    window_ = process_->WaitForWindow();
    return window_ != 0;
  }
  // Starts the program in another game's folder (a second copy over the same files), with
  // its standard output and error in this one's; false when no window shows up.
  bool StartIn(const std::string& gameFolder, uid_t user = 0) {
    process_ = std::make_unique<GameProcess>(gameFolder, folder(), true,
                                             std::vector<std::string>{},
                                             std::vector<std::string>{}, user);
    window_ = process_->WaitForWindow();
    return window_ != 0;
  }
  // A close request to the window, as a window manager's close box sends it.
  bool RequestClose() const { return GameProcess::RequestClose(window_); }

  // The box the program stops with ("Game", over its window) is up.
  static bool MessageBoxShown() { return FindShownWindowNamed(kMessageBoxTitle) != 0; }
  // Waits for that box, keeps a picture of the whole screen as `shot` and presses its OK
  // with Return; false when no box came before the time ran out or the program ended.
  bool CloseMessageBox(const std::string& shot, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
      if (const uint64_t box = FindShownWindowNamed(kMessageBoxTitle)) {
        // Mapped is not yet drawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        GrabWindow(RootWindowId(), shots_ + shot + ".ppm");
        Run("xdotool key --window " + std::to_string(box) + " Return");
        return true;
      }
      if (Ended() || std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  static constexpr const char* kMessageBoxTitle = "Game";

 private:
  TempDir dir_;
  std::string shots_;
  std::unique_ptr<GameProcess> process_;
  uint64_t window_ = 0;
  uint32_t last_ = 0;
  bool screenshots_ = false;
  bool wide_ = false;
};

}  // namespace oztest
