// A popup menu without a menu toolkit: SDL's message box with one button per item, the
// checked ones marked, and a cancel button.
#include <string>
#include <vector>

#include "engine/window/sdl/sdl_platform.h"

namespace Oz3::Platform {

int ShowMenuBox(WindowHandle owner, const MenuItem* items, int count) {
  std::vector<std::string> labels;
  std::vector<SDL_MessageBoxButtonData> buttons;
  labels.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (items[i].id == 0) continue;  // separators have no button
    labels.push_back(std::string(items[i].checked ? "[x] " : "[ ] ") + items[i].text);
  }
  int label = 0;
  for (int i = 0; i < count; ++i) {
    if (items[i].id == 0) continue;
    buttons.push_back({0, items[i].id, labels[label++].c_str()});
  }
  buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"});
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = owner ? owner->window : nullptr;
  box.title = "Debug";
  box.message = "Debug switches";
  box.numbuttons = static_cast<int>(buttons.size());
  box.buttons = buttons.data();
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return 0;
  return chosen;
}

}  // namespace Oz3::Platform
