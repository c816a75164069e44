// The platform layer: windows, their OpenGL contexts, display modes, the message queue
// and the cursor, over SDL2 with its X11 driver. The only code that includes SDL; this
// header does not, so that its callers need not either.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/window/window_platform.h"

namespace Oz3::Platform {

// ---- Video system -------------------------------------------------------------------

// Opens the video system on first use and registers the window layer's platform. False,
// with the reason in GetLastError, when there is no display.
bool InitVideo();
// The last failure's text, as the system put it.
std::string GetLastError();
void SetLastError(const std::string& text);

// ---- Window classes and windows -----------------------------------------------------

// False when a class of that name exists already.
bool RegisterWindowClass(const std::string& name, WindowProcedure procedure);

enum class WindowStyle {
  kPopup,     // no frame: full screen
  kFixed,     // a frame that cannot be resized
  kSizeable,  // a frame that can be resized and maximised
};

struct WindowParams {
  std::string className;
  std::string title;
  WindowStyle style = WindowStyle::kFixed;
  bool defaultPosition = true;
  int x = 0, y = 0;            // screen position of the client area
  int width = 0, height = 0;   // client size
  void* creationParam = nullptr;
};

// Creates a hidden window of a registered class with an OpenGL-capable surface of the
// pixel format set last; its procedure gets the create message before this returns.
// Null on failure.
WindowHandle CreateWindow(const WindowParams& params);
// The procedure gets the destroy message, then the window goes.
void DestroyWindow(WindowHandle window);
// Maps the window, raises it and gives it the input focus (there may be no window
// manager to do so).
void ShowWindow(WindowHandle window);
void SetWindowTitle(WindowHandle window, const std::string& title);
std::string GetWindowTitle(WindowHandle window);
void GetClientSize(WindowHandle window, int& width, int& height);
void SetClientSize(WindowHandle window, int width, int height);
void MoveWindow(WindowHandle window, int x, int y);
// The frame's widths around the client area; all 0 without a frame or window manager.
void GetFrameSize(WindowHandle window, int& left, int& top, int& right, int& bottom);
// Whether the window has the input focus.
bool IsForegroundWindow(WindowHandle window);
// The window's id in the windowing system (an X11 window), 0 for none.
uint64_t GetSystemWindowId(WindowHandle window);
// The default answer to a message no procedure consumed: Alt+F4 asks the window to close.
intptr_t DefaultWindowProc(WindowHandle window, const WindowMessage& message);

// ---- Display modes ------------------------------------------------------------------

struct DisplayModeInfo {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
  int refreshRate = 0;  // Hz, 0 when unknown
};

bool GetDesktopDisplayMode(DisplayModeInfo& mode);
std::vector<DisplayModeInfo> GetDisplayModes();
// Switches the display to the mode for the window, which then covers it. False when the
// system refuses.
bool EnterFullScreen(WindowHandle window, const DisplayModeInfo& mode);
// The desktop's own mode again.
void LeaveFullScreen(WindowHandle window);
void MinimiseWindow(WindowHandle window);
void RestoreWindow(WindowHandle window);
std::vector<ScreenRect> GetMonitorRects();

// ---- OpenGL contexts ----------------------------------------------------------------

using GLContext = void*;

struct PixelFormat {
  int colourBits = 24;
  int depthBits = 24;
  bool doubleBuffer = true;
};
// Applies to windows created after it.
void SetPixelFormat(const PixelFormat& format);
// A compatibility-profile context on the window sharing its objects with share (which
// may be null), current on the calling thread afterwards. Null on failure.
GLContext CreateGLContext(WindowHandle window, GLContext share);
bool MakeCurrent(WindowHandle window, GLContext context);
GLContext GetCurrentGLContext();
void DeleteGLContext(GLContext context);
void SwapBuffers(WindowHandle window);

// ---- Other windows and the cursor ---------------------------------------------------

// Top-level windows of the windowing system whose class is name, ours or another
// program's, in stacking order.
std::vector<uint64_t> FindWindowsByClass(const std::string& name);
// The first of them, 0 when none.
uint64_t FindWindowByClass(const std::string& name);
// The client area in screen coordinates.
bool GetSystemWindowRect(uint64_t window, ScreenRect& rect);
std::string GetSystemWindowClass(uint64_t window);
// Asks a window to close, as its frame's close button does.
bool SendCloseRequest(uint64_t window);
// Screen coordinates.
bool GetCursorScreenPosition(int& x, int& y);

// ---- Keyboard -----------------------------------------------------------------------

// The virtual-key code of an SDL key name ("A", "Return", "F4", "Left Alt"); 0 for a key
// the game has no code for. Lets code that does not include SDL name keys.
int32_t VirtualKeyFromKeyName(const std::string& name);

// One key press or release as the system reports it, by SDL key name.
struct KeyStroke {
  std::string keyName;
  bool down = true;
  bool repeat = false;  // the system's auto-repeat while the key is held
  bool alt = false;     // an Alt key is held
};
// The window messages a keystroke becomes, in order: the key message (a system key one
// for Alt, F10 and keys pressed with Alt) and the characters that text input does not
// deliver (8 for backspace, 13 for return). At most two.
int TranslateKeyStroke(const KeyStroke& stroke, WindowMessage (&out)[2]);

// One mouse button press or release by SDL's button number (1 left, 2 middle, 3 right).
struct ButtonStroke {
  int button = 1;
  bool down = true;
  bool leftShift = false;  // the left Shift key is held
};
// The window message of a button stroke; false when there is none. The middle button
// pressed with the left Shift key is the click on the window frame that opens the debug
// menu (the frame itself has none here); its release then gives no message. menuHeld
// carries that between the press and the release.
bool TranslateButtonStroke(const ButtonStroke& stroke, bool& menuHeld, WindowMessage& out);

}  // namespace Oz3::Platform
