// Writes plain pictures (PNG, JPEG, BMP, TGA by the file's extension) from RGBA pixels,
// rows top first, through the image library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first

  Picture() = default;
  Picture(int w, int h, uint32_t fillRgba = 0);
  // RGBA packed as 0xRRGGBBAA.
  void Set(int x, int y, uint32_t rgba);
  uint32_t Get(int x, int y) const;
};

// False when the format is unknown or the file cannot be written.
bool WritePicture(const std::string& path, const Picture& picture);
// Reads a picture back (for tests of the writers); an empty picture on failure.
Picture ReadPicture(const std::string& path);

}  // namespace tools
