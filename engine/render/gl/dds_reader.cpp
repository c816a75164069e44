/*
 * Parses a DDS file held in memory and copies its surfaces, turned upside down or as stored, into
 * one pixel block. ReadDds reads the whole header, matches the pixel format through FormatOf,
 * limits the mip count with FullChainLevels and adds up the surface sizes, and only then writes to
 * the image. The size check and the copy both rely on DdsSurfaceBytes, so offsets stay inside what
 * was checked. FlipDdsSurface mirrors pixel rows, or block rows with FlipBlock mirroring the rows
 * inside each block.
 */
#include "engine/render/gl/dds_reader.h"

#include <cstring>

#include "engine/core/byte_reader.h"

namespace Oz3 {
namespace {

// Header flags, pixel-format flags and capabilities of the DDS layout.
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFlagMipmapCount = 0x20000;
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

// Puts the first character in the lowest byte, as a little-endian read of the file does: "DXT1"
// gives 0x31545844. The casts through uint8_t keep a negative char from spreading its sign bits.
constexpr uint32_t FourCC(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}

struct PixelFormat {
  uint32_t size, flags, fourCC, bits, red, green, blue, alpha;
};

bool Fail(std::string& reason, const std::string& why) {
  reason = why;
  return false;
}

// A four-character code decides alone when its flag is set. The colour masks apply to
// little-endian pixels, so red 0xFF0000 is the third byte in memory and the order is B, G, R. On
// false, format is left unset.
bool FormatOf(const PixelFormat& pf, DdsFormat& format) {
  if (pf.flags & kPfFourCC) {
    if (pf.fourCC == FourCC("DXT1")) format = DdsFormat::kDxt1;
    else if (pf.fourCC == FourCC("DXT3")) format = DdsFormat::kDxt3;
    else if (pf.fourCC == FourCC("DXT5")) format = DdsFormat::kDxt5;
    else return false;
    return true;
  }
  const bool alpha = (pf.flags & kPfAlphaPixels) != 0;
  if (pf.flags & kPfRgb) {
    if (pf.bits == 32 && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF) {
      // Alpha counts only when it is flagged and its mask is the top byte; otherwise the fourth
      // byte is treated as unused.
      format = alpha && pf.alpha == 0xFF000000u ? DdsFormat::kBgra : DdsFormat::kBgrx;
      return true;
    }
    if (pf.bits == 32 && pf.red == 0xFF && pf.green == 0xFF00 && pf.blue == 0xFF0000) {
      format = alpha && pf.alpha == 0xFF000000u ? DdsFormat::kRgba : DdsFormat::kRgbx;
      return true;
    }
    if (pf.bits == 24 && pf.red == 0xFF0000 && pf.green == 0xFF00 && pf.blue == 0xFF) {
      format = DdsFormat::kBgr;
      return true;
    }
    if (pf.bits == 24 && pf.red == 0xFF && pf.green == 0xFF00 && pf.blue == 0xFF0000) {
      format = DdsFormat::kRgb;
      return true;
    }
    return false;
  }
  if ((pf.flags & kPfLuminance) && pf.bits == 8 && !alpha) {
    format = DdsFormat::kLuminance;
    return true;
  }
  return false;
}

// Halves the larger side, rounding down, until it is 1: 256x64 gives 9 levels, and 5x3 gives 3 (5,
// 2, 1).
int FullChainLevels(uint32_t width, uint32_t height) {
  uint32_t largest = width > height ? width : height;
  int levels = 1;
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

// Reverses the first `rows` of the four rows of a block's index data: DXT1 colour rows
// are bytes 4..7; DXT3 alpha rows are pairs of bytes 0..7; DXT5 alpha rows are 12-bit
// fields of the 48 bits from byte 2.
void FlipBlock(DdsFormat format, uint8_t* block, uint32_t rows) {
  if (rows < 2) return;
  auto flipBytes = [rows](uint8_t* row, int rowBytes) {
    // Row i trades places with row rows - 1 - i. With 3 rows only rows 0 and 2 swap; row 1 and the
    // unused row 3 stay.
    for (uint32_t i = 0; i < rows / 2; ++i) {
      uint8_t* a = row + i * rowBytes;
      uint8_t* b = row + (rows - 1 - i) * rowBytes;
      for (int k = 0; k < rowBytes; ++k) std::swap(a[k], b[k]);
    }
  };
  uint8_t* colour = block;
  if (format == DdsFormat::kDxt3) {
    flipBytes(block, 2);
    colour = block + 8;
  } else if (format == DdsFormat::kDxt5) {
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    // Rows are read from bits and written to flipped, so no row is overwritten before it is read.
    // Starting from a copy keeps the unused rows: with rows = 2, bits 0..11 and 12..23 change
    // places and the upper 24 stay.
    uint64_t flipped = bits;
    for (uint32_t r = 0; r < rows; ++r) {
      const uint64_t row = (bits >> (12 * (rows - 1 - r))) & 0xFFF;
      flipped &= ~(uint64_t(0xFFF) << (12 * r));
      flipped |= row << (12 * r);
    }
    for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(flipped >> (8 * i));
    colour = block + 8;
  }
  // The colour part starts with 4 bytes of end colours, which do not depend on row order; after
  // them each row is one byte, four 2-bit indices.
  flipBytes(colour + 4, 1);
}

}  // namespace

bool IsCompressed(DdsFormat format) {
  return format == DdsFormat::kDxt1 || format == DdsFormat::kDxt3 || format == DdsFormat::kDxt5;
}

int DdsUnitBytes(DdsFormat format) {
  switch (format) {
    case DdsFormat::kLuminance: return 1;
    case DdsFormat::kBgr:
    case DdsFormat::kRgb: return 3;
    case DdsFormat::kDxt1: return 8;
    case DdsFormat::kDxt3:
    case DdsFormat::kDxt5: return 16;
    default: return 4;
  }
}

// Compressed sizes round up to whole blocks: a 5x5 DXT1 surface takes 2 x 2 blocks of 8 bytes, 32
// in all. The products are formed in 64 bits, so they do not wrap at 32.
uint64_t DdsSurfaceBytes(DdsFormat format, uint32_t width, uint32_t height) {
  if (IsCompressed(format))
    return uint64_t((width + 3) / 4) * ((height + 3) / 4) * DdsUnitBytes(format);
  return uint64_t(width) * height * DdsUnitBytes(format);
}

bool LooksLikeDds(const void* data, size_t size) {
  return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

// A false return leaves image as it was, since every check comes before the first write to it.
bool ReadDds(const void* data, size_t size, uint32_t maxDimension, DdsImage& image,
             std::string& reason) {
  ByteReader in(data, size);
  if (in.U32() != kMagic) return Fail(reason, "no DDS magic");
  const uint32_t headerSize = in.U32();
  const uint32_t flags = in.U32();
  const uint32_t height = in.U32();
  const uint32_t width = in.U32();
  in.U32();  // pitch or linear size: the layout gives the sizes
  const uint32_t depth = in.U32();
  const uint32_t mipCount = in.U32();
  in.Skip(11 * 4);
  PixelFormat pf;
  pf.size = in.U32();
  pf.flags = in.U32();
  pf.fourCC = in.U32();
  pf.bits = in.U32();
  pf.red = in.U32();
  pf.green = in.U32();
  pf.blue = in.U32();
  pf.alpha = in.U32();
  const uint32_t caps = in.U32();
  const uint32_t caps2 = in.U32();
  in.Skip(3 * 4);
  // Tested before any field but the magic is judged, so a short file is reported as such. The
  // reader now stands at byte 128, after 4 bytes of magic and 124 of header, where the surfaces
  // begin.
  if (in.Failed()) return Fail(reason, "header cut short at byte " + std::to_string(size));
  if (headerSize != kHeaderSize) return Fail(reason, "header size " + std::to_string(headerSize));
  if (pf.size != kPixelFormatSize) return Fail(reason, "pixel format size " + std::to_string(pf.size));
  if (width == 0 || height == 0)
    return Fail(reason, "zero size " + std::to_string(width) + "x" + std::to_string(height));
  if (width > maxDimension || height > maxDimension)
    return Fail(reason, "size " + std::to_string(width) + "x" + std::to_string(height) +
                            " above " + std::to_string(maxDimension));
  if ((caps2 & kCaps2Volume) || ((flags & kFlagDepth) && depth > 1))
    return Fail(reason, "volume textures are not read");
  DdsFormat format;
  if (!FormatOf(pf, format)) return Fail(reason, "pixel format not read");
  const bool cubeMap = (caps2 & kCaps2CubeMap) != 0;
  if (cubeMap && (caps2 & kCaps2AllFaces) != kCaps2AllFaces)
    return Fail(reason, "cube map without all six faces");
  if (cubeMap && width != height) return Fail(reason, "cube map faces are not square");
  int levels = 1;
  // Either flag is enough to make the count valid; without one, or with a count of 0, the file has
  // a single level.
  if (((flags & kFlagMipmapCount) || (caps & kCapsMipmap)) && mipCount > 0) {
    // An 8x8 image has at most 4 levels, so a count of 5 is refused. The limit also keeps the
    // shifts by level below 32, where they are defined.
    if (mipCount > static_cast<uint32_t>(FullChainLevels(width, height)))
      return Fail(reason, "mip count " + std::to_string(mipCount));
    levels = static_cast<int>(mipCount);
  }

  // Every surface must lie inside the block before anything is allocated.
  const int faces = cubeMap ? 6 : 1;
  uint64_t faceBytes = 0;
  for (int level = 0; level < levels; ++level) {
    // The shorter side reaches 0 before the chain ends, so it is held at 1: 8x2 goes 4x1, 2x1,
    // 1x1.
    const uint32_t w = width >> level ? width >> level : 1;
    const uint32_t h = height >> level ? height >> level : 1;
    faceBytes += DdsSurfaceBytes(format, w, h);
  }
  const uint64_t total = faceBytes * faces;
  if (total > in.Remaining())
    return Fail(reason, "surfaces need " + std::to_string(total) + " bytes, " +
                            std::to_string(in.Remaining()) + " left");

  image = DdsImage();
  image.format = format;
  image.width = width;
  image.height = height;
  image.cubeMap = cubeMap;
  image.levels = levels;
  // A compressed level whose height is neither below 4 nor whole blocks cannot be turned
  // over block by block: its picture would move by the unused rows of its last block row.
  // Such an image keeps its rows top first. Cube maps are always turned, as their faces
  // are expected to be.
  if (IsCompressed(format) && !cubeMap) {
    for (int level = 0; level < levels; ++level) {
      const uint32_t h = height >> level ? height >> level : 1;
      // One such level decides for the whole image, because the flag covers all surfaces: a height
      // of 12 is three whole blocks, but its second level is 6 high, so both stay top first.
      if (h > 4 && h % 4 != 0) image.rowsBottomFirst = false;
    }
  }
  image.pixels.resize(static_cast<size_t>(total));
  const uint8_t* source = in.Current();
  size_t offset = 0;
  // Faces outside, levels inside: this is the file's order and the one DdsImage::Surface counts
  // on. In a cube map of 3 levels, face 2 level 1 is surface 7. The same offset serves source and
  // pixels, as both are packed without gaps.
  for (int face = 0; face < faces; ++face) {
    for (int level = 0; level < levels; ++level) {
      DdsSurface s;
      s.width = width >> level ? width >> level : 1;
      s.height = height >> level ? height >> level : 1;
      s.offset = offset;
      s.size = static_cast<size_t>(DdsSurfaceBytes(format, s.width, s.height));
      if (image.rowsBottomFirst)
        FlipDdsSurface(format, s.width, s.height, source + offset, image.pixels.data() + offset);
      else
        std::memcpy(image.pixels.data() + offset, source + offset, s.size);
      image.surfaces.push_back(s);
      offset += s.size;
    }
  }
  return true;
}

// data and out must not overlap: each row is copied straight to its mirrored place, which would
// overwrite rows not yet read.
void FlipDdsSurface(DdsFormat format, uint32_t width, uint32_t height, const uint8_t* data,
                    uint8_t* out) {
  if (!IsCompressed(format)) {
    const size_t row = size_t(width) * DdsUnitBytes(format);
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(out + size_t(height - 1 - y) * row, data + size_t(y) * row, row);
    return;
  }
  // Levels of fewer than four rows turn only the rows they use. Other heights that are
  // not whole blocks (small levels of odd-sized images) turn whole blocks, which moves
  // their picture by the unused rows.
  const int unit = DdsUnitBytes(format);
  const uint32_t blocksAcross = (width + 3) / 4;
  const uint32_t blockRows = (height + 3) / 4;
  const size_t row = size_t(blocksAcross) * unit;
  const uint32_t rowsInBlock = height < 4 ? height : 4;
  for (uint32_t y = 0; y < blockRows; ++y) {
    // Moving block rows and then turning each block mirrors the picture: at height 8, pixel row 0
    // goes with its block row to row 4, and FlipBlock takes it to row 7.
    uint8_t* target = out + size_t(blockRows - 1 - y) * row;
    std::memcpy(target, data + size_t(y) * row, row);
    for (uint32_t x = 0; x < blocksAcross; ++x) FlipBlock(format, target + size_t(x) * unit, rowsInBlock);
  }
}

}  // namespace Oz3
