// The game screen "menu_game": the HUD's labels (score, lives, heading), one panel per
// number of active effects, four icon slots with their counters and the hidden group of
// bonus icons (all 20 kinds) the game reads its icon table from. Nothing covers the whole
// screen, so the board drawn before it stays visible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/screen_writer.h"

namespace tools {

struct GameScreen {
  static constexpr int kWidth = 640, kHeight = 480;
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Rect score, lives, heading;
  Rect panels[4];  // panel n - 1 holds n slots
  Rect views[4], counters[4];
  // The icon of each bonus (1-20 in type order): its name, its picture and the colour
  // (RGBA) of the picture's centre.
  static constexpr int kIconSize = 48;
  struct Icon {
    std::string bonus;
    std::string imageFile;
    Picture picture;
    uint32_t rgba = 0;
  };
  std::vector<Icon> icons;
  // The "normal" style's font, relative to the folder's parent as styles name it.
  std::string fontImage = "fonts/hud.png", glyphTable = "fonts/hud.data";
};

// The bonuses that last (a time or ammunition): the ones the HUD shows.
std::vector<std::string> TimedBonusNames();

ScreenWriter GameScreenWriter(GameScreen& places);
// Writes the screen into the folder.
bool WriteGameScreen(const std::string& folder, GameScreen& places);
// A settings folder holding the "normal" style, with its font in the folder's parent
// ("fonts/hud.png", "fonts/hud.data"), so that the screen's labels resolve.
bool WriteGameScreenSettings(const std::string& folder, const GameScreen& places);

}  // namespace tools
