// The X11 side of the platform layer: the class hint that names our windows, and the
// queries that find any program's windows by class, as outside tools do.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

#include "engine/window/sdl/sdl_platform.h"

namespace Oz3::Platform {
namespace {

// A connection of our own for the queries: they may run before the video system opens.
Display* QueryDisplay() {
  EnableThreadedDisplay();
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Runs a query during which a window may vanish: X reports that as an error, which by
// default ends the process.
bool WithErrorsIgnored(const std::function<bool(Display*)>& query) {
  Display* display = QueryDisplay();
  if (!display) return false;
  auto previous = XSetErrorHandler(&IgnoreError);
  const bool ok = query(display);
  XSync(display, False);
  XSetErrorHandler(previous);
  return ok;
}

std::string ClassOf(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return "";
  std::string name = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

// A window manager puts each top-level window into a frame of its own: look a few levels
// down for the program's window.
void CollectByClass(Display* display, Window parent, const std::string& name, int depth,
                    std::vector<uint64_t>& found) {
  Window root = 0, ignored = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    if (ClassOf(display, children[i]) == name) {
      found.push_back(children[i]);
    } else if (depth > 0) {
      CollectByClass(display, children[i], name, depth - 1, found);
    }
  }
  if (children) XFree(children);
}

}  // namespace

// Contexts of other threads share the display connection.
void EnableThreadedDisplay() {
  static const bool enabled = XInitThreads() != 0;
  (void)enabled;
}

void SetSystemWindowClass(NativeWindow& window, const std::string& name) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  window.systemId = info.info.x11.window;
  XClassHint hint;
  hint.res_name = const_cast<char*>(name.c_str());
  hint.res_class = const_cast<char*>(name.c_str());
  XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
  XFlush(info.info.x11.display);
}

std::vector<uint64_t> FindWindowsByClass(const std::string& name) {
  std::vector<uint64_t> found;
  WithErrorsIgnored([&](Display* display) {
    CollectByClass(display, DefaultRootWindow(display), name, 2, found);
    return true;
  });
  return found;
}

uint64_t FindWindowByClass(const std::string& name) {
  std::vector<uint64_t> found = FindWindowsByClass(name);
  return found.empty() ? 0 : found.front();
}

bool GetSystemWindowRect(uint64_t window, ScreenRect& rect) {
  return WithErrorsIgnored([&](Display* display) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y,
                               &child))
      return false;
    rect = {x, y, x + attributes.width, y + attributes.height};
    return true;
  });
}

std::string GetSystemWindowClass(uint64_t window) {
  std::string name;
  WithErrorsIgnored([&](Display* display) {
    name = ClassOf(display, window);
    return true;
  });
  return name;
}

// Asked of the server each time: SDL's own answer may be one it kept from earlier. The
// root window cannot vanish, so the query needs no error handler: swapping the process's
// handler would also hide the errors of threads drawing meanwhile.
bool GetCursorScreenPosition(int& x, int& y) {
  x = y = 0;
  Display* display = QueryDisplay();
  if (!display) return false;
  Window root = 0, child = 0;
  int windowX = 0, windowY = 0;
  unsigned int mask = 0;
  return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX,
                       &windowY, &mask) != 0;
}

bool SendCloseRequest(uint64_t window) {
  return WithErrorsIgnored([&](Display* display) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XFlush(display);
    return sent;
  });
}

}  // namespace Oz3::Platform
