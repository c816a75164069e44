// The in-game HUD: score, lives, the heading with the last bonus notice and up to four
// active effects with their icons and counters, written into the game screen's controls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class GuiManager;

namespace Brixel {

// The game screen's folder and the group whose layers are the bonus icons.
inline constexpr const char* kGameScreenFolder = "Data/data_menu/menu_game";
inline constexpr const char* kHudIconGroup = "<canvas name=bonus_icons hide>";
inline constexpr int kHudSlots = 4;
inline constexpr int kNoticeMilliseconds = 3000;

struct HudNotice {
  bool shown = false;
  uint64_t start = 0;  // microseconds on the game's clock
  int duration = 0;    // milliseconds
  std::wstring text;
};

// Bonus type -> icon image path, from the icon group's layers of a screen folder: a layer
// named "...=<bonus name>X" gives the icon of that bonus (X is any one character).
std::map<int, std::string> readHudIcons(const std::string& folder);

// "<bonus text> <header text>" for a caught bonus.
std::wstring bonusNoticeText(int type);

// What the HUD shows, in one place so that tests and benchmarks can write it directly.
struct HudView {
  int score = 0;
  int lives = 0;
  std::wstring heading;
  const std::vector<std::pair<int, int>>* effects = nullptr;  // (type, seconds or -ammunition)
  const std::map<int, std::string>* icons = nullptr;
};
void writeHud(GuiManager& gui, const HudView& view);

}  // namespace Brixel
