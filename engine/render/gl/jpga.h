// The two-image "jpga" container: the four bytes "jpga", the 32-bit offset of the alpha
// image (0 for none; bit 30 is a marker and not part of it), the colour image from byte 8
// to that offset and the alpha image from there to the end. Each image is in any format
// the image library reads. No graphics API here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Oz3 {

struct JpgaParts {
  const uint8_t* colour = nullptr;
  size_t colourSize = 0;
  const uint8_t* alpha = nullptr;  // null when there is no alpha image
  size_t alphaSize = 0;
};

// True when the block starts with "jpga".
bool LooksLikeJpga(const void* data, size_t size);

// Splits the container. Clears bit 30 of the offset in the block itself, as stored files
// expect. False when the block is shorter than 8 bytes or the offset lies before the
// colour image or past the end.
bool SplitJpga(uint8_t* data, size_t size, JpgaParts& parts);

}  // namespace Oz3
