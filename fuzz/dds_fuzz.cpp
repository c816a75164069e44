// Our DDS reader over the file's bytes, and the surface flip the upload makes after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/gl/dds_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Oz3::LooksLikeDds(data, size);
  Oz3::DdsImage image;
  std::string reason;
  if (!Oz3::ReadDds(data, size, 4096, image, reason)) return 0;
  std::vector<uint8_t> flipped;
  for (const Oz3::DdsSurface& s : image.surfaces) {
    if (s.offset + s.size > image.pixels.size()) __builtin_trap();
    flipped.resize(s.size);
    Oz3::FlipDdsSurface(image.format, s.width, s.height, image.pixels.data() + s.offset,
                        flipped.data());
  }
  return 0;
}
