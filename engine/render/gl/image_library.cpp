#include "engine/render/gl/image_library.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <IL/il.h>
#include <IL/ilu.h>

#include "engine/core/process.h"

namespace Oz3 {
namespace {
ProcessGlobal<Mutex> gImageLibraryMutex;

// Rows top first, whatever the file says, and whatever another user of the library set.
void PinOrigin() {
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_ORIGIN_SET);
}

bool FormatHasAlpha(ILint format) {
  if (format == IL_RGBA || format == IL_BGRA || format == IL_LUMINANCE_ALPHA) return true;
  if (format == IL_COLOUR_INDEX) {
    const ILint palette = ilGetInteger(IL_PALETTE_TYPE);
    return palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32;
  }
  return false;
}

// The image library's PNG reader spins for ever once it reads past the end of the bytes
// (its reads there fail without stopping the decoder), so a PNG goes to it only when every
// chunk length fits the bytes left and the chunks reach the closing "IEND" within them.
bool PngChunksFit(const uint8_t* bytes, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return true;  // not a PNG
  size_t at = 8;
  while (at < size) {
    if (size - at < 12) return false;
    const uint64_t length = (uint64_t{bytes[at]} << 24) | (uint64_t{bytes[at + 1]} << 16) |
                            (uint64_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;  // what follows is not read
    at += 12 + static_cast<size_t>(length);
  }
  return false;
}

// The library sizes its buffers from the dimensions a header claims, before it knows whether
// the file holds the pixels, and goes on writing through a buffer it failed to get. So only
// the formats of the game's pictures (and the DDS files our reader leaves to it) go to it,
// bounded here first: no picture of the game comes near this size, and the pixels a header
// claims without compression must fit in the file.
constexpr uint64_t kMaxSide = 8192;
constexpr uint64_t kMaxPixels = uint64_t{4096} * 4096;

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

bool SizeWithin(uint64_t width, uint64_t height) {
  return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

bool PngHeaderFits(const uint8_t* bytes, size_t size) {
  // A first chunk other than the header is the decoder's own error.
  if (size < 24) return false;
  if (std::memcmp(bytes + 12, "IHDR", 4) != 0) return true;
  return SizeWithin(Be32(bytes + 16), Be32(bytes + 20));
}

bool BmpHeaderFits(const uint8_t* bytes, size_t size) {
  // The library reads a header that is not there, and the pixels wherever the header's
  // offset points.
  if (size < 26) return false;
  const uint32_t infoSize = Le32(bytes + 14);
  const uint64_t offset = Le32(bytes + 10);
  uint64_t width, height, bits, compression = 0;
  if (infoSize == 12) {
    width = Le16(bytes + 18), height = Le16(bytes + 20), bits = Le16(bytes + 24);
  } else {
    if (size < 54) return false;
    const int32_t w = static_cast<int32_t>(Le32(bytes + 18));
    const int32_t h = static_cast<int32_t>(Le32(bytes + 22));
    width = static_cast<uint64_t>(w < 0 ? -int64_t{w} : w);
    height = static_cast<uint64_t>(h < 0 ? -int64_t{h} : h);
    bits = Le16(bytes + 28), compression = Le32(bytes + 30);
  }
  if (!SizeWithin(width, height) || offset > size) return false;
  // Only the pairs of compression and depth a bitmap can have: the library reads others
  // into a palette picture without its palette.
  const bool paired = compression == 0 ? (bits == 1 || bits == 4 || bits == 8 || bits == 16 ||
                                          bits == 24 || bits == 32)
                      : compression == 1 ? bits == 8
                      // The library's 4-bit run reader leaves pictures its palette
                      // conversion reads past; the game has none of them.
                      : compression == 2 ? false
                      : compression == 3 && (bits == 16 || bits == 32);
  if (!paired) return false;
  // The library reads as many palette entries as the header counts, however many: at most
  // what the depth can index, and they must fit before the pixels.
  if (infoSize != 12) {
    uint64_t colours = Le32(bytes + 46);
    if (bits <= 8 && colours > (uint64_t{1} << bits)) return false;
    if (bits > 8 && colours > 256) return false;
    // No count is a full palette for the depth: a picture without room for it before its
    // pixels left the library converting through a palette it never had.
    if (colours == 0 && bits <= 8) colours = uint64_t{1} << bits;
    const uint64_t masks = compression == 3 && infoSize == 40 ? 12 : 0;
    if (offset < 14 + uint64_t{infoSize} + masks + colours * 4) return false;
  }
  if (compression == 1 || compression == 2) return true;  // run-length files
  const uint64_t row = (width * bits + 31) / 32 * 4;
  return offset + row * height <= size;
}

bool TgaHeaderFits(const uint8_t* bytes, size_t size) {
  if (size < 18) return false;
  const uint64_t width = Le16(bytes + 12), height = Le16(bytes + 14);
  if (!SizeWithin(width, height)) return false;
  const uint8_t type = bytes[2];
  // Only 8-bit mapped and grey, and 24 or 32-bit colour: the library's reader leaves 15 and
  // 16-bit pictures with fewer bytes than their size says.
  const uint8_t bits = bytes[16];
  const uint8_t kind = type & 7;
  const bool depth = kind == 1   ? bits == 8
                     : kind == 2 ? bits == 24 || bits == 32
                     : kind == 3 ? bits == 8
                                 : true;
  if (!depth) return false;
  // A mapped picture's palette is read whatever the map-type byte says: it must index 8 bits
  // and fit in the file, as must any other picture's map.
  const uint64_t entries = Le16(bytes + 5);
  if (kind == 1 && (bytes[1] != 1 || Le16(bytes + 3) + entries > 256)) return false;
  const uint64_t palette = bytes[1] || kind == 1 ? entries * ((bytes[7] + 7u) / 8) : 0;
  const uint64_t start = 18 + uint64_t{bytes[0]} + palette;
  if (start > size) return false;
  const uint64_t pixels = width * height, pixelBytes = (bits + 7u) / 8;
  // A run-length packet covers 128 pixels at most: a file with fewer packets cannot hold
  // the picture, and the library would fill a large one from nothing.
  if (type == 9 || type == 10 || type == 11)
    return start + (pixels + 127) / 128 * (1 + pixelBytes) <= size;
  if (type != 1 && type != 2 && type != 3) return true;  // not an image
  return start + pixels * pixelBytes <= size;
}

// The 8 x 8 blocks of a Huffman-coded frame, each of which takes a bit at least of coded
// data; 0 when the frame is arithmetic-coded or its header is not one the bound applies to.
uint64_t HuffmanFrameBlocks(const uint8_t* segment, size_t length) {
  const uint8_t marker = segment[1];
  if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2 && marker != 0xC3) return 0;
  if (length < 8) return 0;
  const uint64_t height = Be16(segment + 5), width = Be16(segment + 7);
  const size_t count = segment[9];
  if (count == 0 || length < 8 + 3 * count) return 0;
  uint32_t hMax = 1, vMax = 1;
  for (size_t c = 0; c < count; ++c) {
    const uint32_t h = segment[11 + 3 * c] >> 4, v = segment[11 + 3 * c] & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4) return 0;
    hMax = h > hMax ? h : hMax, vMax = v > vMax ? v : vMax;
  }
  uint64_t blocks = 0;
  for (size_t c = 0; c < count; ++c) {
    const uint32_t h = segment[11 + 3 * c] >> 4, v = segment[11 + 3 * c] & 15;
    const uint64_t w = (width * h + hMax - 1) / hMax, t = (height * v + vMax - 1) / vMax;
    blocks += (w + 7) / 8 * ((t + 7) / 8);
  }
  return blocks;
}

// A JPEG's reader, like the PNG one, spins once it reads past the end of the bytes: the
// segments must fit and run on to the end marker, and the frame is bounded. A Huffman-coded
// frame needs a bit of coded data per block at least: the reader fills a picture cut
// short with grey, up to the bound, from a few hundred bytes.
bool JpegFits(const uint8_t* bytes, size_t size) {
  size_t at = 2;
  uint64_t blocks = 0, coded = 0;
  for (;;) {
    if (at + 2 > size || bytes[at] != 0xFF) return false;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9) return coded * 8 >= blocks;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (at + 4 > size) return false;
    const size_t length = Be16(bytes + at + 2);
    if (length < 2 || length > size - at - 2) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame && (length < 7 || !SizeWithin(Be16(bytes + at + 7), Be16(bytes + at + 5))))
      return false;
    if (frame) blocks = HuffmanFrameBlocks(bytes + at, length);
    at += 2 + length;
    if (marker != 0xDA) continue;
    // The coded data of a scan runs to the next marker other than a stuffed zero or a restart.
    const size_t scan = at;
    while (at + 1 < size) {
      if (bytes[at] == 0xFF) {
        const uint8_t next = bytes[at + 1];
        if (next != 0 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
        if (next == 0xFF) {
          ++at;
          continue;
        }
      }
      ++at;
    }
    coded += at - scan;
  }
}

bool DdsHeaderFits(const uint8_t* bytes, size_t size) {
  if (size < 128) return false;
  const uint64_t height = Le32(bytes + 12), width = Le32(bytes + 16);
  const uint64_t depth = (Le32(bytes + 8) & 0x800000) ? Le32(bytes + 24) : 1;  // a volume
  if (!SizeWithin(width, height) || depth > kMaxSide || width * height * depth > kMaxPixels)
    return false;
  // The top level's pixels, compressed in blocks of 8 bytes at least, or bits per pixel.
  const uint64_t bits = Le32(bytes + 88);
  const uint64_t top = (Le32(bytes + 80) & 0x4) ? (width + 3) / 4 * ((height + 3) / 4) * 8
                                                : width * height * (bits / 8);
  return 128 + top * (depth ? depth : 1) <= size;
}

// A mapped bitmap may count fewer palette entries than its depth indexes, and its pixels may
// still name the others: the library converts them through its short palette and reads past
// it. The copy it gets has the palette filled up to the depth's size with black entries.
std::vector<uint8_t> BmpWithFullPalette(const uint8_t* bytes, size_t size) {
  if (size < 54 || Le32(bytes + 14) == 12) return {};
  const uint32_t infoSize = Le32(bytes + 14);
  const uint64_t bits = Le16(bytes + 28), colours = Le32(bytes + 46);
  if (bits > 8 || colours == 0 || colours >= (uint64_t{1} << bits)) return {};
  const uint64_t paletteEnd = 14 + uint64_t{infoSize} + colours * 4;
  if (paletteEnd > size) return {};
  const uint32_t added = static_cast<uint32_t>(((uint64_t{1} << bits) - colours) * 4);
  std::vector<uint8_t> copy(bytes, bytes + paletteEnd);
  copy.resize(copy.size() + added, 0);
  copy.insert(copy.end(), bytes + paletteEnd, bytes + size);
  const auto put = [&copy](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(2, Le32(bytes + 2) + added);
  put(10, Le32(bytes + 10) + added);
  put(46, static_cast<uint32_t>(uint64_t{1} << bits));
  return copy;
}

// The picture a header of one of those formats claims is within the bounds. The library's
// other formats trust their headers alike and hold none of the game's pictures: refused.
bool HeaderFits(ILenum type, const uint8_t* bytes, size_t size) {
  switch (type) {
    case IL_PNG: return PngHeaderFits(bytes, size);
    case IL_BMP: return BmpHeaderFits(bytes, size);
    case IL_TGA: return TgaHeaderFits(bytes, size);
    case IL_JPG: return JpegFits(bytes, size);
    case IL_DDS: return DdsHeaderFits(bytes, size);
    default: return false;
  }
}
}  // namespace

Mutex& GetImageLibraryMutex() { return *gImageLibraryMutex; }
void BuildImageLibraryMutex() { gImageLibraryMutex.Build(); }
void DestroyImageLibraryMutex() { gImageLibraryMutex.Destroy(); }

void StartImageLibrary() {
  MutexLock lock(GetImageLibraryMutex());
  ilInit();
  iluInit();
  PinOrigin();
  iluImageParameter(ILU_FILTER, ILU_BILINEAR);
}

void LibraryImage::Bind() const { ilBindImage(id_); }

void LibraryImage::Refresh() {
  width_ = ilGetInteger(IL_IMAGE_WIDTH);
  height_ = ilGetInteger(IL_IMAGE_HEIGHT);
  pixels_ = ilGetData();
}

bool LibraryImage::Decode(const void* data, size_t size) {
  Release();
  if (!data || size == 0 || size > 0xFFFFFFFFu) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!PngChunksFit(bytes, size)) return false;
  MutexLock lock(GetImageLibraryMutex());
  // The library's own choice of format, so that the bound checked is the one it reads.
  const ILenum type = ilDetermineTypeL(data, static_cast<ILuint>(size));
  if (type == IL_TYPE_UNKNOWN || !HeaderFits(type, bytes, size)) return false;
  const std::vector<uint8_t> fullPalette =
      type == IL_BMP ? BmpWithFullPalette(bytes, size) : std::vector<uint8_t>();
  if (!fullPalette.empty()) {
    if (fullPalette.size() > 0xFFFFFFFFu) return false;
    data = fullPalette.data();
    size = fullPalette.size();
  }
  ilGenImages(1, &id_);
  Bind();
  PinOrigin();
  bool ok = ilLoadL(type, data, static_cast<ILuint>(size)) == IL_TRUE;
  if (ok) {
    hasAlpha_ = FormatHasAlpha(ilGetInteger(IL_IMAGE_FORMAT));
    lowerLeft_ = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
    ok = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
  }
  if (ok) Refresh();
  ok = ok && width_ > 0 && height_ > 0 && pixels_;
  // Damaged files can leave the library with a volume or with fewer bytes than its size
  // says; only a whole flat RGBA picture goes on to be uploaded.
  if (ok) {
    const uint64_t need = uint64_t{static_cast<uint32_t>(width_)} * static_cast<uint32_t>(height_) * 4;
    ok = ilGetInteger(IL_IMAGE_DEPTH) == 1 &&
         static_cast<uint64_t>(static_cast<uint32_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA))) >= need;
  }
  ilBindImage(0);
  if (!ok) {
    ilDeleteImages(1, &id_);
    id_ = 0;
    width_ = height_ = 0;
    pixels_ = nullptr;
  }
  return ok;
}

void LibraryImage::Release() {
  if (!id_) return;
  MutexLock lock(GetImageLibraryMutex());
  ilDeleteImages(1, &id_);
  id_ = 0;
  width_ = height_ = 0;
  pixels_ = nullptr;
}

bool LibraryImage::TakeAlphaFrom(LibraryImage& alpha) {
  if (!Valid() || !alpha.Valid() || alpha.width_ != width_ || alpha.height_ != height_)
    return false;
  MutexLock lock(GetImageLibraryMutex());
  alpha.Bind();
  if (ilConvertImage(IL_LUMINANCE, IL_UNSIGNED_BYTE) != IL_TRUE) return false;
  alpha.Refresh();
  Bind();
  uint8_t* colour = ilGetData();
  const uint8_t* luminance = alpha.pixels_;
  const size_t count = size_t(width_) * height_;
  for (size_t i = 0; i < count; ++i) colour[4 * i + 3] = luminance[i];
  hasAlpha_ = true;
  ilBindImage(0);
  return true;
}

bool LibraryImage::Pad(int width, int height) {
  if (!Valid() || width < width_ || height < height_) return false;
  MutexLock lock(GetImageLibraryMutex());
  Bind();
  iluImageParameter(ILU_PLACEMENT, ILU_UPPER_LEFT);
  ilClearColour(0, 0, 0, 0);
  const bool ok = iluEnlargeCanvas(width, height, 1) == IL_TRUE;
  if (ok) Refresh();
  ilBindImage(0);
  return ok && width_ == width && height_ == height;
}

bool LibraryImage::Scale(int width, int height) {
  if (!Valid() || width <= 0 || height <= 0) return false;
  MutexLock lock(GetImageLibraryMutex());
  Bind();
  iluImageParameter(ILU_FILTER, ILU_BILINEAR);
  const bool ok = iluScale(width, height, 1) == IL_TRUE;
  if (ok) Refresh();
  ilBindImage(0);
  return ok && width_ == width && height_ == height;
}

}  // namespace Oz3
