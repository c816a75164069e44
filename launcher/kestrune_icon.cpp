// Draws the launcher's icon pixel by pixel.
#include "launcher/kestrune_icon.h"

namespace {

constexpr int kSize = 64;

struct Rgba {
  guchar r, g, b, a;
};

// Covers x0 to x1 - 1 and y0 to y1 - 1, replacing alpha instead of blending it. Nothing is
// clipped, so callers must stay inside the picture.
void Fill(guchar* pixels, int stride, int x0, int y0, int x1, int y1, Rgba colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      guchar* p = pixels + y * stride + x * 4;
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
      p[3] = colour.a;
    }
  }
}

}  // namespace

GdkPixbuf* CreateKestruneIcon() {
  GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize);
  if (!icon) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(icon);
  const int stride = gdk_pixbuf_get_rowstride(icon);

  // A new pixbuf's memory is not cleared, so every pixel is set first; the two-pixel rim stays
  // transparent.
  Fill(pixels, stride, 0, 0, kSize, kSize, {0, 0, 0, 0});
  Fill(pixels, stride, 2, 2, kSize - 2, kSize - 2, {18, 24, 64, 255});
  // Three rows of bricks, each row its own colour.
  const Rgba rows[] = {{220, 60, 50, 255}, {240, 180, 40, 255}, {60, 170, 230, 255}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      // Columns start at 6, 19, 32 and 45, so the last brick ends before 57, inside the panel's
      // edge at 62.
      const int x = 6 + col * 13;
      const int y = 7 + row * 8;
      Fill(pixels, stride, x, y, x + 12, y + 6, rows[row]);
    }
  }
  // The ball, a small disc.
  const int cx = 36, cy = 44, radius = 4;
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      // Squared distances keep this in integers: offset (2, 3) gives 13 and is drawn, (3, 3) gives
      // 18, above 16, and is not.
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
        Fill(pixels, stride, x, y, x + 1, y + 1, {245, 245, 245, 255});
      }
    }
  }
  // The paddle.
  Fill(pixels, stride, 20, 54, 44, 58, {200, 200, 210, 255});
  return icon;
}
