/*
 * Keeps the two process-wide settings objects and runs the popup that toggles them. ShowMenu
 * builds the items from the current settings, hands them to the window platform and feeds the
 * returned command to ApplyDebugMenuCommand, which flips one switch.
 */
#include "engine/window/debug_menu.h"

#include "engine/window/window.h"

namespace Oz3 {
namespace {
MessageSettings gMessageSettings;
DebugSettings gDebugSettings;
}  // namespace

MessageSettings& GetMessageSettings() { return gMessageSettings; }
DebugSettings& GetDebugSettings() { return gDebugSettings; }

void BuildDebugMenu(const MessageSettings& messages, const DebugSettings& debug,
                    MenuItem (&items)[kDebugMenuItemCount]) {
  items[0] = {kMenuIgnoreAsserts, "Ignore all asserts (dangerous)", messages.ignoreAsserts};
  items[1] = {kMenuIgnoreErrors, "Ignore all errors", messages.ignoreErrors};
  items[2] = {kMenuIgnoreWarnings, "Ignore all warnings", messages.ignoreWarnings};
  // Id 0 matches no case in ApplyDebugMenuCommand, so choosing this entry would toggle nothing; it
  // still counts towards kDebugMenuItemCount.
  items[3] = {0, "", false};
  items[4] = {kMenuShowStatusLine, "Show status line", debug.showStatusLine};
  items[5] = {kMenuFreeCamera, "Free camera override", debug.freeCameraOverride};
}

void ApplyDebugMenuCommand(int command, MessageSettings& messages, DebugSettings& debug) {
  switch (command) {
    case kMenuIgnoreAsserts: messages.ignoreAsserts = !messages.ignoreAsserts; break;
    case kMenuIgnoreErrors: messages.ignoreErrors = !messages.ignoreErrors; break;
    case kMenuIgnoreWarnings: messages.ignoreWarnings = !messages.ignoreWarnings; break;
    case kMenuShowStatusLine:
      debug.showStatusLine = !debug.showStatusLine;
      // Only this switch raises the flag, and nothing here lowers it again.
      debug.changed = true;
      break;
    case kMenuFreeCamera: debug.freeCameraOverride = !debug.freeCameraOverride; break;
    default: break;
  }
}

void DebugSettings::ShowMenu(WindowHandle window) {
  WindowPlatform* platform = GetWindowPlatform();
  if (!platform) return;
  MenuItem items[kDebugMenuItemCount];
  // Rebuilt at each opening so that the check marks show the present state. Message switches come
  // from the global, debug switches from this object.
  BuildDebugMenu(gMessageSettings, *this, items);
  ApplyDebugMenuCommand(platform->TrackPopupMenu(window, items, kDebugMenuItemCount),
                        gMessageSettings, *this);
}

void ShowDebugMenu() { gDebugSettings.ShowMenu(GetGameWindow()); }

}  // namespace Oz3
