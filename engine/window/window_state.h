// The window layer's process-wide state, shared by its geometry and message halves.
// Local to engine/window_*.cpp.
#pragma once

#include <signal.h>

#include "engine/window/window.h"

namespace Oz3::window_detail {

struct WindowLayerState {
  DisplayMode displayMode;
  FullScreenSettings fullScreen;
  WindowHandle gameWindow = nullptr;
  WindowPlatform* platform = nullptr;
  WindowDevice* device = nullptr;

  int clientWidth = 0;
  int clientHeight = 0;
  float pixelAspect = 1.0f;
  float scale = 0;
  float xLow = 0, xHigh = 0;

  float unitX = 0, unitY = 0;
  int lastCursorX = 0, lastCursorY = 0;
  bool cursorShown = true;
  bool windowActive = true;
  bool cursorWish = true;
  bool quitRequested = false;

  EndRequestHandler endHandler = nullptr;
  void* endContext = nullptr;
  // The handler runs: further requests are on their way out already.
  bool ending = false;
};

// The signals by which the system asks the program to end (a shutdown, a logout, Ctrl+C).
inline constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

WindowLayerState& State();

// ReadMouseMotion with the pointer at (x, y) in screen coordinates.
void ReadMouseMotionAt(int x, int y, float* dx, float* dy);

}  // namespace Oz3::window_detail
