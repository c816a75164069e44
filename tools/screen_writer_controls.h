// Layer groups of the standard controls for the screen writer, and a screen holding one
// control of each kind with its font, for tests and the demo tree.
#pragma once

#include <string>
#include <vector>

#include "tools/screen_writer.h"

namespace tools {

// A layer without a picture: labels, areas, markers.
ScreenLayer MarkLayer(const std::string& name, int x, int y, int width, int height);
// A layer of one colour (RGBA).
ScreenLayer FlatLayer(const std::string& name, int x, int y, int width, int height,
                      uint32_t rgba);

// The places and colours the one-of-each screen draws, in design pixels.
struct ControlsScreen {
  static constexpr int kWidth = 640, kHeight = 480;
  // Where each control draws a known colour (RGBA), for reading a drawn frame back.
  struct Probe {
    std::string what;
    int x, y;
    uint32_t rgba;
  };
  std::vector<Probe> probes;
  std::string fontImage, glyphTable;  // relative to the folder's parent, as styles name them
};

// The screen's groups: background ("res" 640x480, 1024x768, 1280x720 and "other"), label,
// button, checkbox, two radios, slider, progress bar, list with two item layers, canvas,
// inventory, text box and cursor, and the style "normal".
ScreenWriter ControlsScreenWriter(ControlsScreen& places);
// Writes the screen into the folder and its font beside it ("fonts/menu.png" and
// "fonts/menu.data" in the folder's parent).
bool WriteControlsScreen(const std::string& folder, ControlsScreen& places);

}  // namespace tools
