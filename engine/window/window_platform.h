// What the window layer exchanges with the system below it: the window handle, the
// system's window messages in a platform-neutral form, and the services the layer asks of
// the platform (cursor, window rectangles, the message queue). engine/platform/ supplies
// the real platform over SDL; tests supply their own.
#pragma once

#include <cstdint>

namespace Oz3 {

// A window of the platform layer; only engine/platform/ sees inside it.
struct NativeWindow;
using WindowHandle = NativeWindow*;

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

enum class WindowMessageKind : uint32_t {
  kCreate,                // creationParam: what the window's creator passed
  kDestroy,
  kMouseMove,             // buttons: 1 left, 2 right, 4 middle held
  kButtonDown,            // button: 1 left, 2 right, 4 middle
  kButtonUp,
  kDoubleClick,
  kKeyDown,               // key: virtual-key code; repeat: the key is being held
  kKeyUp,
  kSysKeyDown,            // keys while Alt is held, Alt itself and F10
  kSysKeyUp,
  kCharacter,             // character: one UTF-16 unit
  kWheel,                 // wheelDelta: multiples of 120, positive away from the user
  kSize,                  // width, height of the client area; minimised
  kActivate,              // active
  kClose,                 // the window was asked to close (frame button, Alt+F4)
  kNonClientButtonDown,   // leftShift: the left Shift key was held
};

struct WindowMessage {
  WindowMessageKind kind = WindowMessageKind::kCreate;
  int32_t button = 0;
  uint32_t buttons = 0;
  int32_t key = 0;
  bool repeat = false;
  uint32_t character = 0;
  int32_t wheelDelta = 0;
  int32_t width = 0, height = 0;
  bool minimised = false;
  bool active = false;
  bool leftShift = false;
  void* creationParam = nullptr;
  // kMouseMove: the pointer in screen coordinates, when the system's message carries it
  // (without it the layer asks the platform where the pointer is).
  bool hasPointer = false;
  int32_t pointerX = 0, pointerY = 0;
};

// A window procedure: what a window class does with its windows' messages. The result
// is the message's answer; 0 when there is nothing to say.
using WindowProcedure = intptr_t (*)(WindowHandle window, const WindowMessage& message);

struct MenuItem {
  int id = 0;              // 0 for a separator
  const char* text = "";
  bool checked = false;
};

// The services the window layer needs from the system.
class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;
  // Takes every waiting message and hands each to its window's procedure. False when a
  // quit message came (the process is asked to end).
  virtual bool DispatchMessages() = 0;
  // Screen coordinates.
  virtual bool GetCursorPosition(int& x, int& y) = 0;
  virtual void SetCursorPosition(int x, int y) = 0;
  virtual void ShowSystemCursor(bool visible) = 0;
  // Keeps the cursor inside the window's client area; null releases it.
  virtual void ConfineCursor(WindowHandle window) = 0;
  // The outer rectangle, frame included, in screen coordinates.
  virtual bool GetWindowRect(WindowHandle window, ScreenRect& rect) = 0;
  // The client area's top-left corner in screen coordinates.
  virtual bool GetClientOrigin(WindowHandle window, int& x, int& y) = 0;
  // Full screen while the game is in the background: the desktop's display settings come
  // back and the window is minimised; ReturnToFullScreen undoes both.
  virtual void LeaveFullScreen(WindowHandle window) = 0;
  virtual void ReturnToFullScreen(WindowHandle window) = 0;
  // A popup menu at the cursor; the chosen item's id, 0 when none was chosen.
  virtual int TrackPopupMenu(WindowHandle owner, const MenuItem* items, int count) = 0;
  // A message box over the window with one button; returns when the player closes it. A
  // platform without boxes shows nothing.
  virtual void ShowMessageBox(WindowHandle owner, const char* title, const char* text) {
    (void)owner, (void)title, (void)text;
  }
};

// Null until the platform opens its video system; tests set their own and put back null.
void SetWindowPlatform(WindowPlatform* platform);
WindowPlatform* GetWindowPlatform();

}  // namespace Oz3
