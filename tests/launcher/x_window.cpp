// Xlib and XTest calls of the launcher's display tests.
#include "tests/launcher/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace oztest {

namespace {

// Windows come and go under the tests' feet; a failed query only means "not found".
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Asks for a single 32-bit item, so a longer list passes with its first value. A missing property
// or one of another type still returns Success but with a count of 0, which is why format and
// count are checked too. On failure *value is left as it was.
bool ReadCardinal(Display* display, Window window, Atom property, unsigned long* value) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool ok = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                                     &count, &after, &data) == Success &&
                  data && format == 32 && count == 1;
  // Xlib hands out format 32 data as an array of long, 8 bytes an item on 64-bit Linux, so the
  // cast must be to unsigned long and not to a 32-bit type.
  if (ok) *value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return ok;
}

}  // namespace

XSession::XSession() {
  // Xlib's default handler ends the process on an error such as BadWindow, which a window closing
  // between two calls would raise.
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(nullptr);
}

XSession::~XSession() {
  if (display_) XCloseDisplay(display_);
}

// Looks at the direct children of the root window, from the bottom of the stacking order up, and
// stops at the first match. The pid is the one the window itself carries in _NET_WM_PID.
unsigned long XSession::FindViewableWindow(pid_t pid) {
  const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    unsigned long owner = 0;
    XWindowAttributes attributes;
    // The order matters: owner and attributes hold something meaningful only after their query has
    // succeeded.
    if (ReadCardinal(display_, children[i], pidAtom, &owner) && owner == static_cast<unsigned long>(pid) &&
        XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

std::string XSession::Title(unsigned long window) {
  const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length is in 32-bit units, so up to 4096 bytes of title are read. A missing or differently
  // typed property leaves type unequal to utf8 and leads to WM_NAME.
  if (XGetWindowProperty(display_, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == utf8) {
    title.assign(reinterpret_cast<char*>(data), count);
  } else {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) title = name;
    if (name) XFree(name);
  }
  if (data) XFree(data);
  return title;
}

void XSession::Geometry(unsigned long window, int* x, int* y, int* width, int* height) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  Window child = 0;
  // The window's own origin is translated to the root, because attributes.x and y count from the
  // parent, which may be a window manager's frame.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, x, y, &child);
  *width = attributes.width;
  *height = attributes.height;
}

void XSession::IconSize(unsigned long window, int* width, int* height) {
  const Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  *width = *height = 0;
  // The property starts with width and height, followed by the pixels; two items are enough and
  // spare the transfer of the picture.
  if (XGetWindowProperty(display_, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32 && count == 2) {
    const unsigned long* values = reinterpret_cast<unsigned long*>(data);
    *width = static_cast<int>(values[0]);
    *height = static_cast<int>(values[1]);
  }
  if (data) XFree(data);
}

void XSession::ScreenSize(int* width, int* height) {
  *width = DisplayWidth(display_, DefaultScreen(display_));
  *height = DisplayHeight(display_, DefaultScreen(display_));
}

std::optional<uint32_t> XSession::Pixel(unsigned long window, int x, int y) {
  XWindowAttributes attributes{};
  // XGetImage raises BadMatch for a window that is not viewable or a point outside it, so both are
  // ruled out first.
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable ||
      x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) {
    return std::nullopt;
  }
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  // Each channel scaled from its mask to 8 bits, whatever the visual's depth.
  auto channel = [pixel](unsigned long mask) -> uint32_t {
    // An empty mask has no lowest bit, and the loop below would not end on it.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    // Adding max / 2 rounds to the nearest value. With a red mask of 0xF800 the shift is 11 and
    // max is 31, so a stored 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
    return static_cast<uint32_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
  };
  const uint32_t rgb = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
  XDestroyImage(image);
  return rgb;
}

void XSession::SendDeleteWindow(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XSession::PressKey(unsigned long window, unsigned long keysym) {
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  // The fake key goes to whatever holds the focus, so the server must have handled the focus
  // change before the key is sent.
  XSync(display_, False);
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XFlush(display_);
}

}  // namespace oztest
