// The game screen in a GUI manager on the test display: whether what it shows has arrived.
#pragma once

#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "gui/canvas.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/text_style.h"

namespace game_test {

// Every style's font and every shown canvas's picture is loaded, so a frame drawn now shows
// the whole HUD.
inline bool HudScreenReady(const GuiManager& gui) {
  if (gui.globalStyles.empty() || !gui.CurrentScreen()) return false;
  for (const TextStyle* style : gui.globalStyles)
    if (!style->font || !style->font->IsReady()) return false;
  for (const Super_Control* control : gui.CurrentScreen()->controls) {
    auto* canvas = dynamic_cast<Sub_Canvas*>(control->implementation);
    if (canvas && !control->hidden && (!canvas->image.bitmap || !canvas->image.bitmap->IsReady()))
      return false;
  }
  return true;
}

}  // namespace game_test
