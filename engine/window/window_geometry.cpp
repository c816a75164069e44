// The window layer's records: display mode, full-screen settings, title text, the game
// window, the client geometry with its unit conversions, the unit cursor and the cursor's
// visibility.
#include <algorithm>

#include "engine/core/process.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"
#include "engine/window/window_state.h"

namespace Oz3 {
namespace window_detail {

// Built on the first call, so it is ready however early another file's start-up code asks for it.
WindowLayerState& State() {
  static WindowLayerState state;
  return state;
}

}  // namespace window_detail

using window_detail::State;

namespace {
ProcessGlobal<std::wstring> gTitleText;
// The title getter returns a reference, so its fallback needs storage that outlives the call.
const std::wstring kNoTitle;
}  // namespace

void SetWindowPlatform(WindowPlatform* platform) { State().platform = platform; }
WindowPlatform* GetWindowPlatform() { return State().platform; }

// Only stores the pointer: a mode recorded earlier is not applied here, and the device must stay
// alive while registered.
void SetWindowDevice(WindowDevice* device) { State().device = device; }

// The sign of the width is tested first: (-800, -600) is full screen, (800, -600) a fixed window,
// (800, 600) a sizeable one. A zero counts as not negative.
void SetDisplayMode(int width, int height) {
  DisplayMode& m = State().displayMode;
  if (width < 0) {
    m.mode = kFullScreen;
    m.width = -width;
    m.height = height < 0 ? -height : height;
  } else if (height < 0) {
    m.mode = kFixedWindow;
    m.width = width;
    m.height = -height;
  } else {
    m.mode = kSizeableWindow;
    m.width = width;
    m.height = height;
  }
  if (State().device) State().device->ChangeMode(m);
}

// Expects positive sizes, since the signs passed on carry the mode.
void SetVideoMode(int width, int height, bool fullscreen, int) {
  if (fullscreen) {
    SetDisplayMode(-width, -height);
  } else {
    SetDisplayMode(width, height);
  }
  if (GetVirtualScreenWidth() == 0) SetVirtualScreenSize(width, height);
}

const DisplayMode& GetDisplayMode() { return State().displayMode; }

void SetFullScreenSettings(const FullScreenSettings& settings) { State().fullScreen = settings; }
const FullScreenSettings& GetFullScreenSettings() { return State().fullScreen; }

const std::wstring& GetWindowTitleText() { return gTitleText ? *gTitleText : kNoTitle; }
void BuildWindowTitleText() { gTitleText.Build(); }
void DestroyWindowTitleText() { gTitleText.Destroy(); }

void SetGameWindow(WindowHandle window) { State().gameWindow = window; }
WindowHandle GetGameWindow() { return State().gameWindow; }

// A zero leaves the earlier value, which lets a size message pass aspect 0 and keep the pixel
// aspect. For 1280 by 720 at aspect 1 the scale is about 1.778, and x runs from about -0.389 to
// 1.389.
void SetScreenGeometry(int width, int height, float aspect) {
  auto& s = State();
  if (width != 0) s.clientWidth = width;
  if (height != 0) s.clientHeight = height;
  if (aspect != 0) s.pixelAspect = aspect;
  s.scale = s.clientHeight != 0 ? static_cast<float>(s.clientWidth) /
                                      static_cast<float>(s.clientHeight) / s.pixelAspect
                                : 0;
  s.xLow = 0.5f - s.scale / 2;
  s.xHigh = 0.5f + s.scale / 2;
}

int GetClientWidth() { return State().clientWidth; }
int GetClientHeight() { return State().clientHeight; }
float GetHorizontalScale() { return State().scale; }

// Before the first size message there is no client area to measure against.
float PixelXToUnit(float x) {
  const auto& s = State();
  if (s.clientWidth == 0) return 0;
  // At 1280 by 720, pixel 960 is 0.75 of the width, giving 0.25 * 1.778 + 0.5, about 0.944.
  return (x / static_cast<float>(s.clientWidth) - 0.5f) * s.scale + 0.5f;
}

// Inverse of PixelXToUnit, cut toward zero to a whole pixel. The zero test guards the division;
// the right edge maps to the client width itself, one past the last pixel.
int UnitXToPixel(float u) {
  const auto& s = State();
  if (s.scale == 0) return 0;
  return static_cast<int>(((u - 0.5f) / s.scale + 0.5f) * static_cast<float>(s.clientWidth));
}

float PixelYToUnit(float y) {
  const auto& s = State();
  if (s.clientHeight == 0) return 0;
  return y / static_cast<float>(s.clientHeight);
}

int UnitYToPixel(float v) {
  return static_cast<int>(static_cast<float>(State().clientHeight) * v);
}

// A difference has no centre, so the 0.5 offsets drop out. At aspect 1, 72 pixels of 1280 by 720
// give 0.1 across, the same as 72 pixels down.
float PixelDXToUnit(float dx) {
  const auto& s = State();
  if (s.clientWidth == 0) return 0;
  return dx / static_cast<float>(s.clientWidth) * s.scale;
}

void ReadMouseMotion(float* dx, float* dy) {
  const auto& s = State();
  // Starting from the last position means that without a platform the motion is zero.
  int x = s.lastCursorX, y = s.lastCursorY;
  if (s.platform) s.platform->GetCursorPosition(x, y);
  window_detail::ReadMouseMotionAt(x, y, dx, dy);
}

void window_detail::ReadMouseMotionAt(int x, int y, float* dx, float* dy) {
  auto& s = State();
  // Motion is taken before the last position is overwritten below, and is handed out unclamped
  // even when the unit cursor stops at an edge.
  const float motionX = PixelDXToUnit(static_cast<float>(x - s.lastCursorX));
  const float motionY = PixelYToUnit(static_cast<float>(y - s.lastCursorY));
  if (dx) *dx = motionX;
  if (dy) *dy = motionY;
  int originX = 0, originY = 0;
  if (s.platform && s.gameWindow) s.platform->GetClientOrigin(s.gameWindow, originX, originY);
  if (s.cursorShown) {
    s.unitX = PixelXToUnit(static_cast<float>(x - originX));
    s.unitY = PixelYToUnit(static_cast<float>(y - originY));
  } else {
    // The pump keeps putting a hidden cursor back at the window's centre, so its position says
    // nothing; only the summed motion does.
    s.unitX += motionX;
    s.unitY += motionY;
  }
  s.lastCursorX = x;
  s.lastCursorY = y;
  s.unitX = std::clamp(s.unitX, s.xLow, s.xHigh);
  s.unitY = std::clamp(s.unitY, 0.0f, 1.0f);
}

float GetUnitCursorX() { return State().unitX; }
float GetUnitCursorY() { return State().unitY; }

void SetCursorVisible(bool visible) {
  // Kept even while the window is inactive, when the cursor stays visible; activation applies it
  // later.
  State().cursorWish = visible;
  if (State().windowActive) ApplyCursorVisibility(visible);
}

void ApplyCursorVisibility(bool visible) {
  auto& s = State();
  // Done before the early return, so confinement is renewed even when the visibility is unchanged.
  // With no game window yet, hiding passes null and confines nothing.
  if (s.platform) s.platform->ConfineCursor(visible ? nullptr : s.gameWindow);
  if (visible == s.cursorShown) return;
  if (s.platform) s.platform->ShowSystemCursor(visible);
  s.cursorShown = visible;
}

bool IsCursorShown() { return State().cursorShown; }
bool IsWindowActive() { return State().windowActive; }

// The platform survives, but the device and the end handler are dropped and must be set again. The
// title text and the event queue live outside this state and are untouched.
void ResetWindowLayerForTesting() {
  WindowPlatform* platform = State().platform;
  State() = window_detail::WindowLayerState();
  State().platform = platform;
}

}  // namespace Oz3
