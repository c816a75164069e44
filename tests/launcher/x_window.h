// What the launcher's display tests do to its window through Xlib: find it by the
// process that owns it, read its title and size, and close it as a user would.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace oztest {

class XSession {
 public:
  // Opens $DISPLAY; ok() is false when there is none.
  XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();
  bool ok() const { return display_ != nullptr; }

  // A viewable top-level window of process pid, or 0.
  unsigned long FindViewableWindow(pid_t pid);

  // The window's title as UTF-8 (_NET_WM_NAME, else WM_NAME).
  std::string Title(unsigned long window);
  // The window's place on the root window and its client size.
  void Geometry(unsigned long window, int* x, int* y, int* width, int* height);
  // Width and height of the first picture in the window's icon (_NET_WM_ICON), 0 for none.
  void IconSize(unsigned long window, int* width, int* height);
  // The root window's size.
  void ScreenSize(int* width, int* height);
  // The colour (0xRRGGBB) the window shows at (x, y) of its client area; empty when the
  // window is gone or the point lies outside it.
  std::optional<uint32_t> Pixel(unsigned long window, int x, int y);

  // Asks the window to close, as the close box of a window manager does.
  void SendDeleteWindow(unsigned long window);
  // Gives the window the focus and presses and releases a key (an X keysym).
  void PressKey(unsigned long window, unsigned long keysym);

 private:
  Display* display_ = nullptr;
};

}  // namespace oztest
