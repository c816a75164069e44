// The window layer: the recorded display mode, the game window's geometry and the unit
// cursor, the cursor's visibility, the window procedure's engine part that turns system
// messages into window events, and the once-per-step message pump. Main thread only.
// The window itself belongs to the rendering device, which creates it when it sets a mode.
#pragma once

#include <cstdint>
#include <string>

#include "engine/window/window_platform.h"

namespace Oz3 {

// ---- Display mode -------------------------------------------------------------------

enum DisplayModeKind : int { kFullScreen = 0, kFixedWindow = 1, kSizeableWindow = 2 };

struct DisplayMode {
  int width = 640;
  int height = 480;
  int mode = kSizeableWindow;
};

// What the window layer asks of the rendering device once one exists.
class WindowDevice {
 public:
  virtual ~WindowDevice() = default;
  // Sets the recorded mode at once (the window is made again).
  virtual void ChangeMode(const DisplayMode& mode) = 0;
  // The client size of the window's render target.
  virtual void GetViewportSize(int& width, int& height) = 0;
};
// The render facade registers its device after start-up; null before.
void SetWindowDevice(WindowDevice* device);

// Records the mode from the signs: a negative width is full screen (and the height's
// sign is then ignored), else a negative height a fixed-size window, else a sizeable one.
// Sizes are stored positive. With a device registered the mode is set at once.
void SetDisplayMode(int width, int height);
// SetDisplayMode with both sizes negated for full screen; then the virtual screen size
// becomes width by height if its width is still 0. The fourth word is ignored.
void SetVideoMode(int width, int height, bool fullscreen, int ignored = 0);
const DisplayMode& GetDisplayMode();

// The full-screen display settings in force; fields is 0 while none are.
struct FullScreenSettings {
  uint32_t fields = 0;
  int width = 0, height = 0, refreshRate = 0;
};
void SetFullScreenSettings(const FullScreenSettings& settings);
const FullScreenSettings& GetFullScreenSettings();

// The window title text: a wide string that nothing assigns. Built by the start-up table.
const std::wstring& GetWindowTitleText();
void BuildWindowTitleText();
void DestroyWindowTitleText();

// The game window: the first window a device creates. Null while there is none.
void SetGameWindow(WindowHandle window);
WindowHandle GetGameWindow();

// ---- Geometry and the unit cursor ---------------------------------------------------

// Stores the client width W when width is not 0, the height H when height is not 0 and
// the pixel aspect A when aspect is not 0; the horizontal scale is S = W / H / A.
void SetScreenGeometry(int width, int height, float aspect);
int GetClientWidth();
int GetClientHeight();
float GetHorizontalScale();
// Screen units: y from 0 at the top to 1 at the bottom; x is centred on 0.5 and scaled by
// S, so it runs from 0.5 - S/2 to 0.5 + S/2. With no client size yet they give 0.
float PixelXToUnit(float x);
int UnitXToPixel(float u);
float PixelYToUnit(float y);
int UnitYToPixel(float v);
float PixelDXToUnit(float dx);

// Reads the system cursor and moves the unit cursor: to the cursor's client position
// while it is visible, by its motion while it is hidden; then clamps it to the screen.
// dx and dy (either may be null) get the motion in units.
void ReadMouseMotion(float* dx, float* dy);
float GetUnitCursorX();
float GetUnitCursorY();

// The game's wish for a visible cursor; applied at once while the window is active.
void SetCursorVisible(bool visible);
// Visible releases the cursor; hidden confines it to the client area. The system cursor
// is shown or hidden only when the flag changes.
void ApplyCursorVisibility(bool visible);
bool IsCursorShown();
bool IsWindowActive();

// ---- Messages and the pump ----------------------------------------------------------

// The engine's part of the window procedure: queues the window events of a message.
// Returns whether the message was consumed (no default handling follows).
bool HandleWindowMessage(WindowHandle window, const WindowMessage& message);

// Returns the quit request (set by a close message) and clears it.
bool TakeQuitRequest();

// Empties the event queue first when clear is set; dispatches every waiting message; a
// quit message, or a signal CatchEndSignals noted, is a request to end (below). While the
// cursor is hidden it is then put back at the window's centre.
void PumpWindowMessages(bool clear);
// Once per update step: latches the render target's client size for the input state,
// pumps the messages, updates the input state, and takes the window's close as a request
// to end.
void PumpEvents();

// ---- Requests to end ------------------------------------------------------------------

// What a request to end does: the window's close (its close box, Alt+F4), a quit message,
// and the signals CatchEndSignals catches. The pump runs the handler once, on the main
// thread; it may end the process itself with a status of its own, and when it returns the
// process ends with status 0. Requests that come while it runs are dropped. Without a
// handler (null, the default) the process ends at once with status 0.
using EndRequestHandler = void (*)(void* context);
void SetEndRequestHandler(EndRequestHandler handler, void* context);
// SIGTERM, SIGINT and SIGHUP become requests to end: the signal is only noted, and the
// next pump acts on it as on a quit message.
void CatchEndSignals();

// ---- Stopping ------------------------------------------------------------------------

// Ends the process with status 1 when the game cannot go on: the text on standard error,
// the shutdown steps, and, while the game window stands, the text in a message box over it
// until the player closes the box.
[[noreturn]] void StopWithMessage(const std::string& text);

// Forgets the window layer's state: for tests.
void ResetWindowLayerForTesting();

}  // namespace Oz3
