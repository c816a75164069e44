// The one way the game stops on something it cannot go on without.
#include <cstdio>
#include <cstdlib>

#include "engine/core/process.h"
#include "engine/window/window.h"

namespace Oz3 {

void StopWithMessage(const std::string& text) {
  // Standard error first: a box nobody closes must not keep the reason from the log.
  std::fflush(stdout);
  std::fprintf(stderr, "Game: %s\n", text.c_str());
  std::fflush(stderr);
  // The music and effects end before the box, not after the player has read it.
  RunShutdownSteps();
  WindowPlatform* platform = GetWindowPlatform();
  if (const WindowHandle window = GetGameWindow(); window && platform)
    platform->ShowMessageBox(window, "Game", text.c_str());
  std::exit(1);
}

}  // namespace Oz3
