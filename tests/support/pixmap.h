// A picture of a window, as the tests read it back: 8-bit channels, rows from the top.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace oztest {

struct Pixmap {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
  // Outside the picture: a value no 24-bit colour has.
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? rgb[static_cast<size_t>(y) * width + x]
                                                       : 0xFFFFFFFFu;
  }
  // The colours of the rectangle of half sizes hw, hh around (x, y).
  std::vector<uint32_t> Area(int x, int y, int hw, int hh) const {
    std::vector<uint32_t> out;
    for (int py = y - hh; py <= y + hh; ++py)
      for (int px = x - hw; px <= x + hw; ++px) out.push_back(At(px, py));
    return out;
  }
};

// A binary portable pixmap ("P6", 8 or 16 bits a sample); nothing when it is not one.
inline std::optional<Pixmap> ReadPixmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Pixmap p;
  in >> magic >> p.width >> p.height >> maxValue;
  if (!in || magic != "P6" || p.width <= 0 || p.height <= 0 || maxValue <= 0 || maxValue > 65535)
    return std::nullopt;
  in.get();
  const int bytes = maxValue > 255 ? 2 : 1;
  std::vector<unsigned char> data(static_cast<size_t>(p.width) * p.height * 3 * bytes);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
    return std::nullopt;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height);
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    uint32_t c = 0;
    for (int k = 0; k < 3; ++k) {
      const size_t at = (i * 3 + k) * bytes;
      const uint32_t v = bytes == 2 ? (data[at] << 8 | data[at + 1]) : data[at];
      c = c << 8 | (v * 255 + maxValue / 2) / maxValue;
    }
    p.rgb[i] = c;
  }
  return p;
}

// The window's picture as the X server of $DISPLAY holds it, kept as a binary pixmap in
// `file` (the file is removed first, so a failed grab leaves no older picture); nothing
// when the window is gone, not shown, or the picture cannot be written.
std::optional<Pixmap> GrabWindow(uint64_t window, const std::string& file);
// One pixel of the window (0xFFFFFFFF outside it), read as GrabWindow reads the whole.
std::optional<uint32_t> GrabPixel(uint64_t window, int x, int y);
// The whole screen, for pictures of several windows (a message box over the program's).
uint64_t RootWindowId();
// The first shown top-level window whose title is name; 0 when none.
uint64_t FindShownWindowNamed(const std::string& name);

}  // namespace oztest
