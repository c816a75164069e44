/*
 * Recognises the container and splits it in place: the parts point into the caller's block, so
 * they are valid only as long as it is.
 */
#include "engine/render/gl/jpga.h"

#include <cstring>

namespace Oz3 {

bool LooksLikeJpga(const void* data, size_t size) {
  return size >= 4 && std::memcmp(data, "jpga", 4) == 0;
}

bool SplitJpga(uint8_t* data, size_t size, JpgaParts& parts) {
  parts = JpgaParts();
  if (!LooksLikeJpga(data, size) || size < 8) return false;
  data[7] &= 0xBF;  // bit 30 of the little-endian offset
  uint64_t offset = uint64_t(data[4]) | uint64_t(data[5]) << 8 | uint64_t(data[6]) << 16 |
                    uint64_t(data[7]) << 24;
  // With size 300, an offset of 100 gives 92 colour bytes and 200 alpha bytes; 0 gives 292 colour
  // bytes and no alpha.
  if (offset == 0) offset = size;
  if (offset < 8 || offset > size) return false;
  parts.colour = data + 8;
  parts.colourSize = static_cast<size_t>(offset) - 8;
  if (offset < size) {
    parts.alpha = data + offset;
    parts.alphaSize = size - static_cast<size_t>(offset);
  }
  return true;
}

}  // namespace Oz3
