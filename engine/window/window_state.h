// The window layer's process-wide state, shared by its geometry and message halves.
// Local to engine/window_*.cpp.
#pragma once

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
};

WindowLayerState& State();

// ReadMouseMotion with the pointer at (x, y) in screen coordinates.
void ReadMouseMotionAt(int x, int y, float* dx, float* dy);

}  // namespace Oz3::window_detail
