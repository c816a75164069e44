// Ways through the demo tree's menus for the tests that drive the whole program from
// outside (DemoTreeGame): a map choice page's pictures, a map played from it, the way out
// of a game and out of the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/game_screen.h"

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
inline bool LeaveGame(DemoTreeGame& game, const std::string& prefix) {
  return game.EscUntil("menu_popupIngame", prefix + "pause") &&
         game.ClickUntil("menu_popupIngame", "Exit", "menu_popup", true, prefix + "quit") &&
         game.ClickUntil("menu_popup", "Yes", "menu_mainMenu", true, prefix + "main_menu");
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

}  // namespace oztest
