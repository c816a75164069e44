// Ways through the demo tree's menus for the tests that drive the whole program from
// outside (DemoTreeGame): a map choice page's pictures, a map played from it, the way out
// of a game and out of the program, and what the save keeps of a run left in a game.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/map_writer.h"

namespace oztest {

// The canvases' colour until the shell gives them a picture.
constexpr uint32_t kPlaceholder = 0x0C0C14;

// The area shows a picture: several colours, and mostly not the placeholder.
inline bool ShowsPicture(const std::vector<uint32_t>& area) {
  std::set<uint32_t> colours(area.begin(), area.end());
  size_t placeholder = 0;
  for (uint32_t c : area) placeholder += NearColour(c, kPlaceholder) ? 1 : 0;
  return colours.size() >= 4 && placeholder < area.size() * 9 / 10;
}

// The map choice's first and last cells show pictures: thumbnails come one per step, so
// the page is done.
inline bool ThumbnailsShown(const DemoTreeGame& game, const Pixmap& p) {
  const std::pair<int, int> first = game.Centre("menu_chooseGame", "map_view1");
  const std::pair<int, int> last25 = game.Centre("menu_chooseGame", "map_view25");
  return ShowsPicture(p.Area(first.first, first.second, 44, 32)) &&
         ShowsPicture(p.Area(last25.first, last25.second, 44, 32));
}

// A cell of the map choice, then Play, until the map choice is gone (the game screen
// covers nothing of its own): a swallowed click on the cell leaves Play disabled.
inline bool PlayCell(DemoTreeGame& game, int cell, const std::string& shot) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    game.Click("menu_chooseGame", "map" + std::to_string(cell));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.Click("menu_chooseGame", "Play");
    if (game.WaitForScreen("menu_chooseGame", shot, 10, false)) return true;
    if (game.Ended()) return false;
  }
  return false;
}

// From the game screen: Esc, Exit, Yes, back on the main menu.
// The save image's bytes once slot's name reads name, or after ten seconds whatever they
// are then.
inline std::vector<uint8_t> WaitForStoredName(const std::string& file, int slot,
                                              const std::u16string& name) {
  std::vector<uint8_t> image;
  for (int i = 0; i < 100; ++i) {
    image = ReadBytes(file);
    if (StoredName(image, slot) == name) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return image;
}

inline bool LeaveGame(DemoTreeGame& game, const std::string& prefix) {
  return game.EscUntil("menu_popupIngame", prefix + "pause") &&
         game.ClickUntil("menu_popupIngame", "Exit", "menu_popup", true, prefix + "quit") &&
         game.ClickUntil("menu_popup", "Yes", "menu_mainMenu", true, prefix + "main_menu");
}

// From the main menu: Profiles, a free slot, New, the name typed and Next. True once the
// name box is gone; the save that follows is the caller's to watch.
inline bool MakeProfile(DemoTreeGame& game, int slot, const std::string& name,
                        const std::string& prefix) {
  if (!game.Focus() ||
      !game.ClickUntil("menu_mainMenu", "Profiles", "menu_changeProfile", true, prefix + "profiles"))
    return false;
  // A free slot, then New: the popup with its text box in focus.
  bool popup = false;
  for (int attempt = 0; attempt < 5 && !popup && !game.Ended(); ++attempt) {
    game.Click("menu_changeProfile", "player" + std::to_string(slot));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.Click("menu_changeProfile", "NewProfile");
    popup = game.WaitForScreen("menu_popupProfile", prefix + "new_profile", 5);
  }
  if (!popup) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Run("xdotool type --delay 120 " + name);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return game.ClickUntil("menu_popupProfile", "Next", "menu_popupProfile", false, prefix + "named");
}

// From the main menu: Exit, Yes, a click on the credits. The status, or nothing when the
// program did not end.
inline std::optional<int> ExitThroughCredits(DemoTreeGame& game, const std::string& prefix = "") {
  if (!game.Focus()) return std::nullopt;
  if (!game.ClickUntil("menu_mainMenu", "Exit", "menu_popup", true, prefix + "exit_question"))
    return game.process().WaitForExit(0);
  if (!game.ClickUntil("menu_popup", "Yes", "menu_credits", true, prefix + "credits"))
    return game.process().WaitForExit(0);
  std::optional<int> status;
  for (int attempt = 0; attempt < 5 && !status; ++attempt) {
    game.Click("menu_credits", "text");
    status = game.process().WaitForExit(10000);
  }
  return status;
}

// A rank of the high scores that the last lost run took: its row's canvas.
constexpr uint32_t kHighScoreHighlight = 0x6A4A90;

// In play with the last life: the pointer at the window's left edge, a click that launches
// the ball from there, the pointer at the right edge. The paddle waits where a ball launched
// from the left never comes down, so the run ends in the game-over popup. The board's
// opening takes no click, and a swallowed one leaves the ball on the paddle for the next
// attempt.
inline bool LoseTheBall(DemoTreeGame& game, const std::string& shot) {
  std::this_thread::sleep_for(std::chrono::seconds(4));
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int width = game.WindowSize().first > 0 ? game.WindowSize().first : 1024;
    const std::string w = game.Window();
    Run("xdotool mousemove --window " + w + " 2 650");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Run("xdotool mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Run("xdotool mousemove --window " + w + " " + std::to_string(width - 4) + " 650");
    if (game.WaitForScreen("menu_popupAfterGame", shot, 20)) return true;
    if (game.Ended()) return false;
  }
  return false;
}

// Waits until the program's shown window has width x height; false when time runs out.
inline bool WaitForWindowSize(DemoTreeGame& game, int width, int height, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    game.FindWindowAgain();
    if (game.WindowSize() == std::make_pair(width, height)) return true;
    if (game.Ended()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// The menus' 1024x768 layout stretched over a window of another size, as a full screen
// without a display mode of that size shows it: the same ways through as DemoTreeGame's,
// with every point moved to where the stretch puts it.
struct StretchedMenus {
  DemoTreeGame& game;
  int width, height;

  std::pair<int, int> At(int x, int y) const {
    return {x * width / tools::kMenuWidth, y * height / tools::kMenuHeight};
  }
  bool WaitForScreen(const std::string& screen, const std::string& shot, int seconds = 60,
                     bool shown = true) const {
    const tools::MenuScreenColour& colour = ScreenColour(screen);
    const std::pair<int, int> at = At(colour.x, colour.y);
    return game.WaitForPixel(at.first, at.second, colour.rgb, shot, seconds, shown);
  }
  void Click(const std::string& screen, const std::string& control) const {
    const std::pair<int, int> c = game.Centre(screen, control);
    const std::pair<int, int> at = At(c.first, c.second);
    game.ClickAt(at.first, at.second);
  }
  bool ClickUntil(const std::string& screen, const std::string& control,
                  const std::string& awaited, bool shown, const std::string& shot) const {
    for (int attempt = 0; attempt < 5; ++attempt) {
      Click(screen, control);
      if (WaitForScreen(awaited, shot, 10, shown)) return true;
      if (game.Ended()) return false;
    }
    return false;
  }
  bool EscUntil(const std::string& awaited, const std::string& shot) const {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int attempt = 0; attempt < 5; ++attempt) {
      Run("xdotool keydown Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Run("xdotool keyup Escape");
      if (WaitForScreen(awaited, shot, 15)) return true;
      if (game.Ended()) return false;
    }
    return false;
  }
  // From the main menu: Exit, Yes, a click on the credits; the status, or nothing when the
  // program did not end.
  std::optional<int> ExitThroughCredits(const std::string& prefix) const {
    if (!game.Focus()) return std::nullopt;
    if (!ClickUntil("menu_mainMenu", "Exit", "menu_popup", true, prefix + "exit_question"))
      return game.process().WaitForExit(0);
    if (!ClickUntil("menu_popup", "Yes", "menu_credits", true, prefix + "credits"))
      return game.process().WaitForExit(0);
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
      Click("menu_credits", "text");
      status = game.process().WaitForExit(10000);
    }
    return status;
  }
};

// A run left in the middle of world-map with its score and lives: a valid snapshot of the
// bricks gone and the map's score so far (none gone, none scored).
inline void ExpectRunLeftAt(const SavedRun& run, int world, int map, int32_t score,
                            int32_t lives) {
  EXPECT_EQ(run.snapshotValid, 1u);
  EXPECT_LE(run.snapshotCount, 2048u);
  EXPECT_EQ(run.snapshotCount == 0, run.snapshotScore == 0)
      << run.snapshotCount << " " << run.snapshotScore;
  EXPECT_EQ(run.levelLives, lives);
  EXPECT_EQ(run.levelScore, score);
  EXPECT_EQ(run.levelWorld, world);
  EXPECT_EQ(run.levelMap, map);
}

// Map file n of the demo tree ("NNNN.map", 250 a world, 251 in world 4) replaced by a board
// of one square at (x, y), in its world and variant.
inline bool WriteOneBrickMap(const DemoTreeGame& game, int n, float x, float y, float sink = 0) {
  BrixelData::MapContent board;
  board.world = static_cast<uint8_t>(std::min((n - 1) / 250, 3));
  board.variant = static_cast<uint8_t>(n % 4);
  BrixelData::MapRecord square;
  square.id = 0;
  square.x = x;
  square.y = y;
  square.sink = sink;
  board.records.push_back(square);
  char name[16];
  std::snprintf(name, sizeof name, "%04d.map", n);
  return BrixelData::writeMapFile(game.File(std::string("Data/maps_pc/") + name), board);
}

}  // namespace oztest
