// The debug switches and their popup menu. The switches are shown and toggled only; what
// they might change is up to whoever reads them.
#pragma once

#include "engine/window/window_platform.h"

namespace Oz3 {

// Process-wide message settings; the rendering device passes them to its log lines.
struct MessageSettings {
  bool ignoreAsserts = false;
  bool ignoreErrors = false;
  bool ignoreWarnings = false;
};

// The render facade's debug settings.
struct DebugSettings {
  bool flags[3] = {};
  bool changed = false;
  bool showStatusLine = false;
  bool freeCameraOverride = false;

  // The debug menu owned by the window; toggles the chosen switch.
  void ShowMenu(WindowHandle window);
};

MessageSettings& GetMessageSettings();
DebugSettings& GetDebugSettings();

enum DebugMenuCommand : int {
  kMenuIgnoreAsserts = 1,
  kMenuIgnoreErrors = 2,
  kMenuIgnoreWarnings = 3,
  kMenuShowStatusLine = 5,
  kMenuFreeCamera = 6,
};
constexpr int kDebugMenuItemCount = 6;

// The menu's items in order, with their check marks from the settings.
void BuildDebugMenu(const MessageSettings& messages, const DebugSettings& debug,
                    MenuItem (&items)[kDebugMenuItemCount]);
// Toggles the switch of a chosen command; the status line also marks the settings
// changed. 0 and unknown commands change nothing.
void ApplyDebugMenuCommand(int command, MessageSettings& messages, DebugSettings& debug);

// The debug menu at the cursor, owned by the game window.
void ShowDebugMenu();

}  // namespace Oz3
