// Our DDS reader on files from ImageMagick, on hand-built files, and on a table of broken
// ones; the surfaces come out with their rows bottom first.
#include <gtest/gtest.h>

#include "engine/render/gl/dds_reader.h"
#include "tests/engine/render/gl/texture_fixtures.h"

namespace {

using Oz3::DdsFormat;
using Oz3::DdsImage;

constexpr uint32_t kLimit = 8192;

bool Read(const std::vector<uint8_t>& bytes, DdsImage& image, std::string& reason) {
  return Oz3::ReadDds(bytes.data(), bytes.size(), kLimit, image, reason);
}

// A pixel of an uncompressed surface, counting rows from the top of the picture.
uint32_t TopDownPixel(const DdsImage& image, int x, int y) {
  const Oz3::DdsSurface& s = image.Surface(0, 0);
  const int unit = Oz3::DdsUnitBytes(image.format);
  const uint8_t* p = image.pixels.data() + s.offset + (size_t(s.height - 1 - y) * s.width + x) * unit;
  uint32_t v = 0;
  for (int i = 0; i < unit; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

TEST(DdsReader, ImageMagickUncompressedRowsComeBottomFirst) {
  oztest::TempDir dir;
  const tools::Picture picture = oztest::GradientPicture(5, 3);
  const std::vector<uint8_t> bytes = oztest::ImageMagickDds(dir, picture, "none");
  ASSERT_FALSE(bytes.empty()) << "ImageMagick's convert is needed for the fixtures";
  DdsImage image;
  std::string reason;
  ASSERT_TRUE(Read(bytes, image, reason)) << reason;
  // The picture has an alpha channel, so the writer keeps one.
  EXPECT_EQ(image.format, DdsFormat::kBgra);
  EXPECT_EQ(image.width, 5u);
  EXPECT_EQ(image.height, 3u);
  EXPECT_FALSE(image.cubeMap);
  EXPECT_EQ(image.levels, 1);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Bytes blue, green, red, alpha: the value 0xAARRGGBB.
      const uint32_t rgba = picture.Get(x, y);
      EXPECT_EQ(TopDownPixel(image, x, y), rgba >> 8 | rgba << 24) << x << "," << y;
    }
  }
}

TEST(DdsReader, ImageMagickCompressedWithMipmaps) {
  oztest::TempDir dir;
  struct Case {
    const char* compression;
    DdsFormat format;
    int blockBytes;
  } cases[] = {{"dxt1", DdsFormat::kDxt1, 8}, {"dxt5", DdsFormat::kDxt5, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compression);
    const std::vector<uint8_t> bytes = oztest::ImageMagickDds(dir, oztest::QuadrantPicture(16, 8), c.compression, 4);
    ASSERT_FALSE(bytes.empty());
    DdsImage image;
    std::string reason;
    ASSERT_TRUE(Read(bytes, image, reason)) << reason;
    EXPECT_EQ(image.format, c.format);
    // The whole chain, down to one pixel.
    ASSERT_EQ(image.levels, 5);
    const uint32_t sizes[5][2] = {{16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
    size_t offset = 0;
    for (int level = 0; level < 5; ++level) {
      const Oz3::DdsSurface& s = image.Surface(0, level);
      EXPECT_EQ(s.width, sizes[level][0]);
      EXPECT_EQ(s.height, sizes[level][1]);
      EXPECT_EQ(s.offset, offset);
      EXPECT_EQ(s.size, size_t((s.width + 3) / 4 * ((s.height + 3) / 4) * c.blockBytes));
      offset += s.size;
    }
    EXPECT_EQ(image.pixels.size(), offset);
  }
}

TEST(DdsReader, HandBuiltFormatsAndCubeMap) {
  struct Case {
    const char* name;
    oztest::DdsHeader header;
    DdsFormat format;
  };
  oztest::DdsHeader rgba;
  rgba.masks[0] = 0xFF;
  rgba.masks[2] = 0xFF0000;
  oztest::DdsHeader bgrx;
  bgrx.pfFlags = 0x40;
  bgrx.masks[3] = 0;
  oztest::DdsHeader luminance;
  luminance.pfFlags = 0x20000;
  luminance.bits = 8;
  oztest::DdsHeader cube;
  cube.CubeMap().Mipmaps(3);
  const Case cases[] = {
      {"RGBA masks", rgba, DdsFormat::kRgba},
      {"no alpha flag", bgrx, DdsFormat::kBgrx},
      {"luminance", luminance, DdsFormat::kLuminance},
      {"DXT3", oztest::DdsHeader::Compressed("DXT3", 8, 4), DdsFormat::kDxt3},
      {"cube map", cube, DdsFormat::kBgra},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.header.Bytes();
    uint64_t size = 0;
    for (uint32_t level = 0; level < std::max(c.header.mipCount, 1u); ++level)
      size += Oz3::DdsSurfaceBytes(c.format, std::max(c.header.width >> level, 1u),
                                   std::max(c.header.height >> level, 1u));
    if (c.header.caps2) size *= 6;
    bytes.resize(bytes.size() + size, 0x5A);
    DdsImage image;
    std::string reason;
    ASSERT_TRUE(Read(bytes, image, reason)) << reason;
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.pixels.size(), size);
    EXPECT_EQ(image.cubeMap, c.header.caps2 != 0);
    EXPECT_EQ(image.surfaces.size(), size_t(image.Faces() * image.levels));
  }
}

// Every broken file is rejected before anything is copied, and says why.
TEST(DdsReader, BrokenFilesAreRejected) {
  oztest::DdsHeader good;  // 4x4 BGRA, 64 bytes of pixels
  std::vector<uint8_t> valid = good.Bytes();
  valid.resize(valid.size() + 64);
  {
    DdsImage image;
    std::string reason;
    ASSERT_TRUE(Read(valid, image, reason)) << reason;
  }
  // Cut inside every field of the header, and one byte short of the pixels.
  for (size_t cut = 0; cut < valid.size(); cut += (cut < 128 ? 1 : 63)) {
    std::vector<uint8_t> bytes(valid.begin(), valid.begin() + cut);
    DdsImage image;
    std::string reason;
    EXPECT_FALSE(Read(bytes, image, reason)) << "cut at " << cut;
  }

  struct Case {
    const char* name;
    void (*change)(oztest::DdsHeader&);
    uint32_t pixelBytes;
  };
  const Case cases[] = {
      {"header size", [](oztest::DdsHeader& h) { h.headerSize = 120; }, 64},
      {"pixel format size", [](oztest::DdsHeader& h) { h.pfSize = 24; }, 64},
      {"zero width", [](oztest::DdsHeader& h) { h.width = 0; }, 64},
      {"zero height", [](oztest::DdsHeader& h) { h.height = 0; }, 64},
      {"width above the limit", [](oztest::DdsHeader& h) { h.width = kLimit + 1; }, 64},
      {"huge dimensions", [](oztest::DdsHeader& h) { h.width = h.height = 0x40000000; }, 64},
      {"mip count beyond the chain", [](oztest::DdsHeader& h) { h.Mipmaps(4); }, 1024},
      {"mip count huge", [](oztest::DdsHeader& h) { h.Mipmaps(0xFFFFFFFF); }, 1024},
      {"mipmaps past the end", [](oztest::DdsHeader& h) { h.Mipmaps(3); }, 64 + 16},
      {"pixels one byte short", [](oztest::DdsHeader&) {}, 63},
      {"cube map faces past the end", [](oztest::DdsHeader& h) { h.CubeMap(); }, 64 * 5},
      {"partial cube map", [](oztest::DdsHeader& h) { h.CubeMap().caps2 = 0x200 | 0x400; }, 64 * 6},
      {"cube map not square", [](oztest::DdsHeader& h) { h.CubeMap().width = 8; }, 64 * 12},
      {"volume", [](oztest::DdsHeader& h) { h.caps2 = 0x200000; }, 64},
      {"unknown four-character code", [](oztest::DdsHeader& h) {
         h = oztest::DdsHeader::Compressed("ATI2", 4, 4); }, 64},
      {"16-bit pixels", [](oztest::DdsHeader& h) { h.bits = 16; }, 64},
      {"odd masks", [](oztest::DdsHeader& h) { h.masks[1] = 0xFF; }, 64},
      {"compressed size one block short", [](oztest::DdsHeader& h) {
         h = oztest::DdsHeader::Compressed("DXT1", 6, 6); }, 3 * 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oztest::DdsHeader header;
    c.change(header);
    std::vector<uint8_t> bytes = header.Bytes();
    bytes.resize(bytes.size() + c.pixelBytes);
    DdsImage image;
    std::string reason;
    EXPECT_FALSE(Read(bytes, image, reason));
    EXPECT_FALSE(reason.empty());
  }
  std::vector<uint8_t> wrongMagic = valid;
  wrongMagic[0] = 'X';
  DdsImage image;
  std::string reason;
  EXPECT_FALSE(Read(wrongMagic, image, reason));
  EXPECT_FALSE(Oz3::LooksLikeDds(wrongMagic.data(), wrongMagic.size()));
}

// A compressed level holds ceil(w/4) x ceil(h/4) blocks whatever its size. A level whose
// height is above 4 and not whole blocks cannot be turned over block by block, so such an
// image keeps the file's rows (top first) and says so; the others are turned as before.
TEST(DdsReader, CompressedSizesOutsideWholeBlocksRead) {
  struct Case {
    const char* name;
    char code[5];
    uint32_t width, height, mips;
    bool bottomFirst;
  };
  const Case cases[] = {
      {"DXT1 50x30", "DXT1", 50, 30, 0, false},
      {"DXT5 50x30 with its chain", "DXT5", 50, 30, 6, false},
      {"DXT3 6x6", "DXT3", 6, 6, 0, false},
      {"DXT1 30x8 (width only)", "DXT1", 30, 8, 0, true},
      {"DXT1 12x12, a 6-row level", "DXT1", 12, 12, 2, false},
      {"DXT1 12x12 without mipmaps", "DXT1", 12, 12, 0, true},
      {"DXT5 8x8 chain", "DXT5", 8, 8, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oztest::DdsHeader header = oztest::DdsHeader::Compressed(c.code, c.width, c.height);
    if (c.mips) header.Mipmaps(c.mips);
    const DdsFormat format = c.code[3] == '1' ? DdsFormat::kDxt1 : c.code[3] == '3' ? DdsFormat::kDxt3 : DdsFormat::kDxt5;
    const int unit = Oz3::DdsUnitBytes(format);
    std::vector<uint8_t> bytes = header.Bytes();
    const size_t headerBytes = bytes.size();
    size_t expected = 0;
    for (uint32_t level = 0; level < std::max(c.mips, 1u); ++level) {
      const uint32_t w = std::max(c.width >> level, 1u), h = std::max(c.height >> level, 1u);
      expected += size_t((w + 3) / 4) * ((h + 3) / 4) * unit;
    }
    for (size_t i = 0; i < expected; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    DdsImage image;
    std::string reason;
    ASSERT_TRUE(Read(bytes, image, reason)) << reason;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.levels, static_cast<int>(std::max(c.mips, 1u)));
    EXPECT_EQ(image.pixels.size(), expected);
    EXPECT_EQ(image.rowsBottomFirst, c.bottomFirst);
    const Oz3::DdsSurface& first = image.Surface(0, 0);
    EXPECT_EQ(first.size, size_t((c.width + 3) / 4) * ((c.height + 3) / 4) * unit);
    const std::vector<uint8_t> stored(bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes), bytes.end());
    if (!c.bottomFirst) {
      EXPECT_EQ(image.pixels, stored);
    } else {
      EXPECT_NE(image.pixels, stored);
    }
    // One block short of the chain is refused.
    bytes.resize(bytes.size() - 1);
    EXPECT_FALSE(Read(bytes, image, reason));
  }
}

// A DXT1 surface of two block rows: the rows of blocks and the rows inside each block turn
// over, the colours stay.
TEST(DdsReader, CompressedBlocksTurnUpsideDown) {
  const uint8_t top[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
  const uint8_t bottom[8] = {0xE0, 0x07, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};
  std::vector<uint8_t> data(top, top + 8);
  data.insert(data.end(), bottom, bottom + 8);
  std::vector<uint8_t> out(16);
  Oz3::FlipDdsSurface(DdsFormat::kDxt1, 4, 8, data.data(), out.data());
  const uint8_t expected[16] = {0xE0, 0x07, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01,
                                0x00, 0xF8, 0x1F, 0x00, 0xFF, 0xAA, 0x55, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(out), std::vector<uint8_t>(expected, expected + 16));

  // DXT5 alpha indices: four rows of 12 bits; a 2-row level turns only its two rows.
  uint8_t block[16] = {0xFF, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00};  // row 0: 0x001, row 1: 0x200
  uint8_t turned[16];
  Oz3::FlipDdsSurface(DdsFormat::kDxt5, 4, 2, block, turned);
  EXPECT_EQ(turned[2], 0x00);
  EXPECT_EQ(turned[3], 0x12);  // row 0 now 0x200, row 1 now 0x001
  EXPECT_EQ(turned[4], 0x00);
}

}  // namespace
