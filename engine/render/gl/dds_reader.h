// Our reader of DirectDraw Surface files held in memory: uncompressed 8, 24 and 32-bit
// pixels, DXT1, DXT3 and DXT5 (of any size: a level holds ceil(w/4) x ceil(h/4) blocks),
// mipmap chains and cube maps. It checks the whole layout before anything is copied, and
// hands the surfaces over with their rows bottom first, OpenGL's order (DDS stores them
// top first), so the texture is marked flipped; a compressed image with a level that
// cannot be turned over exactly keeps its rows top first instead.
// No graphics API here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Oz3 {

enum class DdsFormat {
  kBgr,        // 24-bit
  kRgb,        // 24-bit
  kBgra,       // 32-bit with alpha
  kBgrx,       // 32-bit, the fourth byte unused
  kRgba,
  kRgbx,
  kLuminance,  // 8-bit
  kDxt1,
  kDxt3,
  kDxt5,
};

bool IsCompressed(DdsFormat format);
// Bytes per pixel of an uncompressed format, bytes per 4x4 block of a compressed one.
int DdsUnitBytes(DdsFormat format);
// Bytes of one surface of that size.
uint64_t DdsSurfaceBytes(DdsFormat format, uint32_t width, uint32_t height);

struct DdsSurface {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t offset = 0;  // in DdsImage::pixels
  size_t size = 0;
};

struct DdsImage {
  DdsFormat format = DdsFormat::kBgra;
  uint32_t width = 0;   // of the first surface
  uint32_t height = 0;
  bool cubeMap = false;
  int levels = 1;
  // The surfaces' rows are bottom first (turned over); false: top first as stored.
  bool rowsBottomFirst = true;
  // Faces (six for a cube map: +X, -X, +Y, -Y, +Z, -Z) of levels each, largest level first.
  std::vector<DdsSurface> surfaces;
  std::vector<uint8_t> pixels;  // every surface, rows bottom first

  int Faces() const { return cubeMap ? 6 : 1; }
  const DdsSurface& Surface(int face, int level) const { return surfaces[face * levels + level]; }
};

// True when the block starts with the DDS magic.
bool LooksLikeDds(const void* data, size_t size);

// Reads a DDS file whose dimensions must not exceed maxDimension. False, with the reason,
// when the block is not a DDS file this reader takes: a wrong magic or header size, a zero
// or too large dimension, a mip count beyond the chain, a format it does not know, a
// partial cube map or a volume, or surfaces that run past the end of the block.
bool ReadDds(const void* data, size_t size, uint32_t maxDimension, DdsImage& image,
             std::string& reason);

// Turns one surface of data (rows top first) upside down into out: rows of pixels, or for
// compressed formats rows of blocks and the rows inside each block.
void FlipDdsSurface(DdsFormat format, uint32_t width, uint32_t height, const uint8_t* data,
                    uint8_t* out);

}  // namespace Oz3
