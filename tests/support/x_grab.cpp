// Screenshots read straight from the X server, in the test's own process: a screen is
// polled several times a second, and a program started for each picture (plus the
// conversion of its file) took a good part of a whole-program test's time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/pixmap.h"

namespace oztest {
namespace {

int gErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++gErrors;
  return 0;
}

// One connection for the whole test program, to the display it was given.
Display* Connection() {
  static Display* const display = XOpenDisplay(nullptr);
  return display;
}

// A channel's value scaled to 8 bits from its mask.
struct Channel {
  explicit Channel(unsigned long mask) : mask(mask) {
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    top = static_cast<uint32_t>(mask);
  }
  uint32_t Of(unsigned long pixel) const {
    if (top == 0) return 0;
    const uint32_t v = static_cast<uint32_t>((pixel & mask) >> shift);
    return top == 255 ? v : (v * 255 + top / 2) / top;
  }
  unsigned long mask;
  int shift = 0;
  uint32_t top = 0;
};

// The rectangle of the window clipped to it (a pixmap of no size when nothing is left);
// nothing when the window is gone or not shown.
std::optional<Pixmap> Grab(uint64_t window, int x, int y, int width, int height) {
  Display* display = Connection();
  if (!display || window == 0) return std::nullopt;
  // A window that has just gone answers with an error, which is counted, not fatal.
  XSync(display, False);
  gErrors = 0;
  const auto previous = XSetErrorHandler(CountError);
  XWindowAttributes attributes{};
  XImage* image = nullptr;
  bool shown = false;
  if (XGetWindowAttributes(display, window, &attributes) && gErrors == 0 &&
      attributes.map_state == IsViewable) {
    shown = true;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, attributes.width);
    const int bottom = std::min(y + height, attributes.height);
    if (right > left && bottom > top)
      image = XGetImage(display, window, left, top, static_cast<unsigned>(right - left),
                        static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image) {
    if (shown && gErrors == 0) return Pixmap{};
    return std::nullopt;
  }
  // XDestroyImage is a macro over the image's own function.
  const auto destroy = [](XImage* i) { XDestroyImage(i); };
  const std::unique_ptr<XImage, decltype(destroy)> hold(image, destroy);

  Pixmap p;
  p.width = image->width;
  p.height = image->height;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height);
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int row = 0; row < p.height; ++row) {
    uint32_t* out = p.rgb.data() + static_cast<size_t>(row) * p.width;
    const auto* in = reinterpret_cast<const unsigned char*>(image->data) +
                     static_cast<size_t>(row) * image->bytes_per_line;
    for (int column = 0; column < p.width; ++column) {
      unsigned long pixel;
      if (direct) {
        const unsigned char* at = in + 4 * static_cast<size_t>(column);
        pixel = at[0] | at[1] << 8 | at[2] << 16 | static_cast<unsigned long>(at[3]) << 24;
      } else {
        pixel = XGetPixel(image, column, row);
      }
      out[column] = red.Of(pixel) << 16 | green.Of(pixel) << 8 | blue.Of(pixel);
    }
  }
  return p;
}

}  // namespace

std::optional<uint32_t> GrabPixel(uint64_t window, int x, int y) {
  const std::optional<Pixmap> p = Grab(window, x, y, 1, 1);
  if (!p) return std::nullopt;
  return p->rgb.empty() ? 0xFFFFFFFFu : p->rgb[0];
}

std::optional<Pixmap> GrabWindow(uint64_t window, const std::string& file) {
  if (!file.empty()) std::remove(file.c_str());
  std::optional<Pixmap> grabbed = Grab(window, 0, 0, 1 << 16, 1 << 16);
  if (!grabbed || grabbed->rgb.empty()) return std::nullopt;
  const Pixmap& p = *grabbed;
  if (!file.empty()) {
    std::vector<unsigned char> bytes(p.rgb.size() * 3);
    for (size_t i = 0; i < p.rgb.size(); ++i) {
      bytes[3 * i] = static_cast<unsigned char>(p.rgb[i] >> 16);
      bytes[3 * i + 1] = static_cast<unsigned char>(p.rgb[i] >> 8);
      bytes[3 * i + 2] = static_cast<unsigned char>(p.rgb[i]);
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return std::nullopt;
    std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
      std::remove(file.c_str());
      return std::nullopt;
    }
  }
  return grabbed;
}

uint64_t RootWindowId() {
  Display* display = Connection();
  return display ? DefaultRootWindow(display) : 0;
}

uint64_t FindShownWindowNamed(const std::string& name) {
  Display* display = Connection();
  if (!display) return 0;
  XSync(display, False);
  gErrors = 0;
  const auto previous = XSetErrorHandler(CountError);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  uint64_t found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes{};
      XTextProperty title{};
      // A window that goes while it is asked about answers with an error, counted. The
      // title's bytes are compared as they are: an ASCII title reads the same in every
      // encoding a window may give it (SDL's boxes do not use XA_STRING).
      if (XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable && XGetWMName(display, children[i], &title) &&
          title.value &&
          name == std::string(reinterpret_cast<const char*>(title.value), title.nitems))
        found = children[i];
      if (title.value) XFree(title.value);
    }
    if (children) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

}  // namespace oztest
