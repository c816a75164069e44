// The game screen "menu_game": the HUD's labels (score, lives, heading) each with a caption
// beside it, one panel per number of active effects, four icon slots with their counters
// and the hidden group of bonus icons (all 20 kinds) the game reads its icon table from.
// Nothing covers the whole screen, so the board drawn before it stays visible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/screen_writer.h"

namespace tools {

struct GameScreen {
  // The menus' design size. At another view size each block keeps to its edge: the left
  // block (score, bonuses) to the top-left corner, the right block (lives, the pause button,
  // the level below them) to the top-right corner and the notice to the middle of the top,
  // all clear of the board, which the game draws in the middle.
  static constexpr int kWidth = 1024, kHeight = 768;
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // Backdrops behind the blocks, so that the texts read over whatever the scene shows.
  Rect leftBack, bonusBack, rightBack, levelBack, headingBack;
  Rect scoreCaption, score, levelCaption, level, bonusCaption;
  Rect livesCaption, lives, menu;
  Rect heading;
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
  // Every control written, in writing order: its tag word, where it stands in design
  // pixels, its snap words, whether it starts hidden and the text it shows until the game
  // writes one (a caption's own text).
  struct Control {
    std::string name, kind;
    Rect rect;
    const char* snap;
    bool hidden;
    std::string text;
  };
  std::vector<Control> controls;
};

// The snap words of the three blocks, as the controls' tags carry them.
inline constexpr const char* kHudLeft = " snap=left,top";
inline constexpr const char* kHudRight = " snap=right,top";
inline constexpr const char* kHudMiddle = " snap=center,top";

// The bonuses that last (a time or ammunition): the ones the HUD shows.
std::vector<std::string> TimedBonusNames();

ScreenWriter GameScreenWriter(GameScreen& places);
// Writes the screen into the folder.
bool WriteGameScreen(const std::string& folder, GameScreen& places);
// A settings folder holding the HUD's styles, with their fonts in the folder's parent
// ("fonts/hud_<style>.png" and ".data"), so that the screen's labels resolve.
bool WriteGameScreenSettings(const std::string& folder, const GameScreen& places);

}  // namespace tools
