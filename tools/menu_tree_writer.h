// The menu set of the demo tree: every screen folder below "Data/data_menu" the shell opens,
// shows or links to, the popups it registers, and the GUI settings folder "options" with the
// fonts its styles name.
//
// Each screen draws its own flat background colour (a popup: its panel), so that a drawn
// frame tells which screen is up; the tables below come from the same descriptions that are
// written, for tests and scripted clicks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/screen_writer.h"

namespace tools {

// The design size of the menu screens: the game's default resolution.
constexpr int kMenuWidth = 1024, kMenuHeight = 768;

struct MenuScreenColour {
  std::string screen;  // folder name below "Data/data_menu"
  uint32_t rgb;        // 0xRRGGBB
  int x, y;            // a point, in screen pixels, where only the background shows
};

struct MenuControlCentre {
  std::string screen;   // folder name below "Data/data_menu"
  std::string control;  // the control's path inside its screen ("help_tabs/objectives")
  std::string kind;     // its tag word: "button", "radio", "label", "canvas", ...
  int x, y;             // the centre of its area, in screen pixels at 1024x768
  bool hidden;          // hidden until the shell shows it
  int wideShiftX, wideShiftY;  // how much further it stands at 1280x720 (its snap words)
  std::string text;     // the caption its tag gives (UTF-8), empty for none
  // The text-table key its caption is shown from: its path by default, the key the shell
  // looks up for it, or empty where the shell or the game writes the text (a number, a
  // name, a message).
  std::string key;
};
// At 1280x720 the menu controls stand this much further; the game screen's keep to the
// edges of the view (each centre's own shift).
constexpr int kMenuWideShiftX = 128, kMenuWideShiftY = -24;

// Every screen written with a background of its own, in writing order. "menu_game" is not
// here: it covers nothing, so that the board shows.
const std::vector<MenuScreenColour>& MenuScreenColours();
// The controls of every written screen, "menu_game" included.
std::vector<MenuControlCentre> MenuControlCentres();
// Every screen folder the tree writes (the table's screens and "menu_game").
std::vector<std::string> MenuScreenNames();

// One screen's layer list and pictures; an empty writer for an unknown name.
ScreenWriter MenuScreenWriter(const std::string& screen);

// The settings folder "<dataMenu>/options": global fades, the interface sound, the styles,
// with their fonts in "<dataMenu>/fonts".
bool WriteMenuSettings(const std::string& dataMenu);
// Every screen and the settings below root + "/Data/data_menu".
bool WriteMenuTree(const std::string& root);

}  // namespace tools
