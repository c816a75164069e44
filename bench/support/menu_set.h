// The menu set as the shell's menu start-up loads it, for benchmarks that time it or its
// reload.
#pragma once

#include <string>

#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "shell/super_project.h"

namespace ozbench {

// Into a manager whose settings are loaded: the first logo, the four popup folders, the
// twelve screen folders with their links, and the current screen's pictures and fonts (a
// reload ends with them loaded as well).
inline void LoadMenuSet(GuiManager& gui) {
  gui.LoadScreens(SuperProject_PC::kFirstScreen, false);
  for (const std::string& folder : SuperProject_PC::popupFolders()) gui.RegisterPopupFolder(folder);
  for (const std::string& folder : SuperProject_PC::menuFolders()) gui.LoadScreens(folder, true);
  if (GuiScreen* current = gui.CurrentScreen()) current->LoadResources();
}

}  // namespace ozbench
