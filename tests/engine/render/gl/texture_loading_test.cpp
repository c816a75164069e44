// The parts of texture loading that need no OpenGL: the "jpga" container, power-of-two
// fitting, and decoding, alpha, padding and scaling through the image library.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/device.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/gl/jpga.h"
#include "engine/render/gl/texture_formats.h"
#include "tests/engine/render/gl/texture_fixtures.h"

namespace {

class ImageLibraryRow : public testing::Environment {
 public:
  void SetUp() override {
    Oz3::BuildImageLibraryMutex();
    Oz3::StartImageLibrary();
  }
  void TearDown() override { Oz3::DestroyImageLibraryMutex(); }
};
const testing::Environment* const kRow = testing::AddGlobalTestEnvironment(new ImageLibraryRow);

// ---- The "jpga" container ---------------------------------------------------------------

TEST(Jpga, SplitsColourAndAlphaAndClearsTheMarkerBit) {
  std::vector<uint8_t> bytes = oztest::Jpga({1, 2, 3}, {4, 5}, true);
  Oz3::JpgaParts parts;
  ASSERT_TRUE(Oz3::SplitJpga(bytes.data(), bytes.size(), parts));
  EXPECT_EQ(parts.colour, bytes.data() + 8);
  EXPECT_EQ(parts.colourSize, 3u);
  EXPECT_EQ(parts.alpha, bytes.data() + 11);
  EXPECT_EQ(parts.alphaSize, 2u);
  EXPECT_EQ(bytes[7], 0u);  // bit 30 cleared in the caller's block

  // Offset 0: the colour image alone, up to the end.
  bytes = oztest::Jpga({1, 2, 3, 4}, {});
  ASSERT_TRUE(Oz3::SplitJpga(bytes.data(), bytes.size(), parts));
  EXPECT_EQ(parts.colourSize, 4u);
  EXPECT_EQ(parts.alpha, nullptr);
}

TEST(Jpga, OffsetsOutsideTheFileAndShortFilesAreRejected) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"four bytes", {'j', 'p', 'g', 'a'}},
      {"seven bytes", {'j', 'p', 'g', 'a', 0, 0, 0}},
      {"offset inside the header", {'j', 'p', 'g', 'a', 4, 0, 0, 0, 9, 9}},
      {"offset past the end", {'j', 'p', 'g', 'a', 11, 0, 0, 0, 9, 9}},
      {"offset huge", {'j', 'p', 'g', 'a', 0xFF, 0xFF, 0xFF, 0xBF, 9}},
      {"not a container", {'j', 'p', 'e', 'g', 0, 0, 0, 0, 9}},
  };
  for (auto& c : cases) {
    Oz3::JpgaParts parts;
    EXPECT_FALSE(Oz3::SplitJpga(c.bytes.data(), c.bytes.size(), parts)) << c.name;
  }
  // An offset at the very end means an empty alpha image: none.
  std::vector<uint8_t> atEnd = {'j', 'p', 'g', 'a', 10, 0, 0, 0, 9, 9};
  Oz3::JpgaParts parts;
  ASSERT_TRUE(Oz3::SplitJpga(atEnd.data(), atEnd.size(), parts));
  EXPECT_EQ(parts.colourSize, 2u);
  EXPECT_EQ(parts.alpha, nullptr);
}

// ---- Power-of-two fitting ---------------------------------------------------------------

TEST(TextureFit, PowersOfTwoPaddingScalingAndReduction) {
  using Fit = Oz3::TextureFit;
  constexpr uint32_t kNoMip = DeviceTexture::kNoMipmaps, kScale = DeviceTexture::kScaleToPow2,
                     kPad = DeviceTexture::kPadToPow2;
  struct Case {
    int w, h;
    uint32_t flags;
    bool npot, reduce;
    int fitW, fitH;
    Fit::Action action;
  } cases[] = {
      {300, 200, kNoMip | kPad, true, false, 512, 256, Fit::kPad},  // the image layer's flags
      {300, 200, kScale, true, false, 512, 256, Fit::kScale},
      {300, 200, 0, true, false, 300, 200, Fit::kKeep},
      {300, 200, 0, false, false, 512, 256, Fit::kScale},           // no NPOT: scaled
      {300, 200, kPad, false, false, 512, 256, Fit::kPad},          // padding wins
      {256, 128, kScale, true, false, 256, 128, Fit::kKeep},
      {1, 1, kPad, true, false, 1, 1, Fit::kKeep},
      {513, 3, kScale, true, false, 1024, 4, Fit::kScale},
      // Reduction: bit 2 clear, and mipmaps or a width above 1024.
      {1024, 512, 0, true, true, 256, 256, Fit::kScale},
      {600, 300, kScale, true, true, 256, 256, Fit::kScale},
      {1024, 256, kNoMip, true, true, 1024, 256, Fit::kKeep},  // no mipmaps, not wide
      {2048, 256, kNoMip, true, true, 256, 256, Fit::kScale},  // no mipmaps but wide
      {1024, 1024, kPad, true, true, 1024, 1024, Fit::kKeep},  // padded images keep their size
      {100, 100, 0, true, true, 100, 100, Fit::kKeep},
  };
  for (const Case& c : cases) {
    const Fit fit = Oz3::FitTexture(c.w, c.h, c.flags, c.npot, c.reduce);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags << " npot "
                                    << c.npot << " reduce " << c.reduce);
    EXPECT_EQ(fit.width, c.fitW);
    EXPECT_EQ(fit.height, c.fitH);
    EXPECT_EQ(fit.action, c.action);
  }
  EXPECT_EQ(Oz3::NextPowerOfTwo(0), 1u);
  EXPECT_EQ(Oz3::NextPowerOfTwo(1025), 2048u);
  EXPECT_EQ(Oz3::NextPowerOfTwo(0xFFFFFFFFu), 0x80000000u);
}

TEST(TextureFit, BackBufferExtentOfATargetStaysInsideTheWindow) {
  struct Case {
    int size, window, extent;
  } cases[] = {{300, 1024, 512}, {1024, 1024, 1024}, {768, 768, 512}, {200, 768, 256},
               {1, 640, 1}, {2000, 1280, 1024}, {64, 32, 32}};
  for (const Case& c : cases)
    EXPECT_EQ(Oz3::TargetExtentWithin(c.size, c.window), c.extent) << c.size << " in " << c.window;
}

TEST(LoadingTextureName, SetByLoadersUnknownOtherwise) {
  EXPECT_STREQ(Oz3::GetLoadingTextureName(), "<unknown>");
  Oz3::SetLoadingTextureName("Data/textures/brick.png");
  EXPECT_STREQ(Oz3::GetLoadingTextureName(), "Data/textures/brick.png");
  Oz3::ClearLoadingTextureName();
  EXPECT_STREQ(Oz3::GetLoadingTextureName(), "<unknown>");
}

// ---- The image library ------------------------------------------------------------------

std::vector<uint8_t> PixelsOf(const Oz3::LibraryImage& image) {
  Oz3::MutexLock lock(Oz3::GetImageLibraryMutex());
  return std::vector<uint8_t>(image.Pixels(), image.Pixels() + size_t(image.Width()) * image.Height() * 4);
}

uint32_t At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(LibraryImage, DecodesEachFormatWithRowsTopFirst) {
  oztest::TempDir dir;
  const tools::Picture picture = oztest::GradientPicture(7, 5);
  for (const char* name : {"a.png", "a.bmp", "a.tga"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> file = oztest::PictureFile(dir, name, picture);
    ASSERT_FALSE(file.empty());
    Oz3::LibraryImage image;
    ASSERT_TRUE(image.Decode(file.data(), file.size()));
    ASSERT_EQ(image.Width(), 7);
    ASSERT_EQ(image.Height(), 5);
    EXPECT_FALSE(image.LowerLeftOrigin());
    const std::vector<uint8_t> pixels = PixelsOf(image);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(At(pixels, 7, x, y), picture.Get(x, y)) << x << "," << y;
  }
  // JPEG is lossy: the top row stays red-ish and the bottom row blue-ish.
  tools::Picture halves(8, 8, oztest::kBlue);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) halves.Set(x, y, oztest::kRed);
  const std::vector<uint8_t> jpeg = oztest::PictureFile(dir, "a.jpg", halves);
  Oz3::LibraryImage image;
  ASSERT_TRUE(image.Decode(jpeg.data(), jpeg.size()));
  EXPECT_FALSE(image.HasAlpha());
  const std::vector<uint8_t> pixels = PixelsOf(image);
  EXPECT_GT(pixels[0], 200);
  EXPECT_GT(pixels[(7 * 8 + 0) * 4 + 2], 200);
}

TEST(LibraryImage, GarbageAndEmptyBlocksDoNotDecode) {
  const std::vector<uint8_t> garbage = oztest::PatternBytes(300);
  Oz3::LibraryImage image;
  EXPECT_FALSE(image.Decode(garbage.data(), garbage.size()));
  EXPECT_FALSE(image.Valid());
  EXPECT_FALSE(image.Decode(garbage.data(), 0));
  EXPECT_FALSE(image.Decode(nullptr, 10));
}

// The image library never returned from a PNG whose chunk claims more bytes than the file
// holds, nor from one cut between two chunks; such files are refused before they get there.
TEST(LibraryImage, PngChunksLongerThanTheFileAreRefused) {
  oztest::TempDir dir;
  std::vector<uint8_t> file = oztest::PictureFile(dir, "a.png", oztest::GradientPicture(4, 4));
  ASSERT_GT(file.size(), 40u);
  Oz3::LibraryImage image;
  ASSERT_TRUE(image.Decode(file.data(), file.size()));
  std::vector<uint8_t> cut(file.begin(), file.end() - 5);
  EXPECT_FALSE(image.Decode(cut.data(), cut.size()));
  // Cut between two chunks: every length fits, but the reader would run on past the end.
  ASSERT_EQ(std::string(file.end() - 8, file.end() - 4), "IEND");
  cut.assign(file.begin(), file.end() - 12);
  EXPECT_FALSE(image.Decode(cut.data(), cut.size()));
  // Bytes after the closing chunk are never read.
  std::vector<uint8_t> trailed = file;
  trailed.insert(trailed.end(), {1, 2, 3});
  EXPECT_TRUE(image.Decode(trailed.data(), trailed.size()));
  file[33 + 0] = 0x00, file[33 + 1] = 0x4A, file[33 + 2] = 0x0C, file[33 + 3] = 0x74;  // 2nd chunk
  EXPECT_FALSE(image.Decode(file.data(), file.size()));
}

// The image library allocates for the size a header claims before reading the pixels, and
// writes on through an allocation that failed, and its JPEG reader never returns from a
// file that ends early; headers beyond the bound, uncompressed pictures larger than their
// file, JPEG files that stop before their end marker and JPEG frames with less coded data
// than a bit per block are refused before it sees them.
TEST(LibraryImage, HeadersClaimingMoreThanTheFileOrTheBoundAreRefused) {
  oztest::TempDir dir;
  const tools::Picture picture = oztest::GradientPicture(5, 3);
  const std::vector<uint8_t> bmp = oztest::PictureFile(dir, "a.bmp", picture);
  const std::vector<uint8_t> tga = oztest::PictureFile(dir, "a.tga", picture);
  const std::vector<uint8_t> png = oztest::PictureFile(dir, "a.png", picture);
  ASSERT_GT(bmp.size(), 34u);
  ASSERT_GT(tga.size(), 18u);
  ASSERT_GT(png.size(), 24u);
  const std::vector<uint8_t> jpeg = oztest::PictureFile(dir, "a.jpg", picture);
  size_t frame = 2;  // the baseline frame header
  while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
  ASSERT_LT(frame + 9, jpeg.size());
  ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  auto le = [](std::vector<uint8_t> bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
    return bytes;
  };
  auto be32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
    return bytes;
  };
  const std::string radiance = "#?RADIANCE\n\n-Y 60000 +X 60000\n\x01\x02\x03\x04";
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"bmp 395280 x 2031616", le(le(bmp, 18, 395280, 4), 22, 2031616, 4)},
      {"bmp 4096 x 4096 in 102 bytes", le(le(bmp, 18, 4096, 4), 22, 4096, 4)},
      {"bmp 9000 rows top first", le(bmp, 22, uint32_t(-9000), 4)},
      {"bmp cut inside its pixels", std::vector<uint8_t>(bmp.begin(), bmp.end() - 20)},
      {"bmp pixels past the end", le(bmp, 10, 0x17030040, 4)},
      {"bmp 24-bit pixels in 4-bit runs", le(bmp, 30, 2, 4)},
      {"bmp 4-bit runs with their palette in place",
       le(le(le(le(bmp, 28, 4, 2), 30, 2, 4), 46, 16, 4), 10, 54 + 64, 4)},
      {"bmp 4-bit runs with no palette count and no room for one",
       le(le(le(le(bmp, 28, 4, 2), 30, 2, 4), 46, 0, 4), 10, 54, 4)},
      {"bmp cut inside its header", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 32)},
      {"tga cut inside its header", std::vector<uint8_t>(tga.begin(), tga.begin() + 17)},
      {"tga 8193 wide", le(tga, 12, 8193, 2)},
      {"tga 4096 x 4096 in its bytes", le(le(tga, 12, 4096, 2), 14, 4096, 2)},
      {"png 100000 x 100000", be32(be32(png, 16, 100000), 20, 100000)},
      {"jpeg 60000 x 60000", le(le(jpeg, frame + 5, 0x60EA, 2), frame + 7, 0x60EA, 2)},
      {"jpeg without its end marker", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2)},
      {"jpeg 4096 x 4096 with the coded data of 5 x 3",
       le(le(jpeg, frame + 5, 0x0010, 2), frame + 7, 0x0010, 2)},
      {"jpeg cut inside its coded data", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 9)},
      {"jpeg whose first segment runs past the end",
       {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x42, 0x10, 'J', 'F', 'I', 'F', 'M', 'f', 0, 0, 0, 0, 0, 0, 0}},
      {"a Radiance picture, not one of the game's formats",
       std::vector<uint8_t>(radiance.begin(), radiance.end())},
  };
  Oz3::LibraryImage image;
  for (const auto& c : cases) EXPECT_FALSE(image.Decode(c.bytes.data(), c.bytes.size())) << c.what;
  for (const auto* file : {&bmp, &tga, &png, &jpeg}) {
    ASSERT_TRUE(image.Decode(file->data(), file->size()));
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 3);
  }
  // No palette count is a full palette, decoded when it stands before the pixels.
  std::vector<uint8_t> mapped(14 + 40 + 256 * 4 + 4, 0);
  mapped[0] = 'B', mapped[1] = 'M';
  mapped = le(le(le(le(le(mapped, 2, uint32_t(mapped.size()), 4), 10, 14 + 40 + 1024, 4), 14, 40, 4),
                 18, 2, 4), 22, 1, 4);
  mapped = le(le(mapped, 26, 1, 2), 28, 8, 2);
  mapped = le(le(mapped, 54 + 4 * 1, 0x0000FF, 4), 54 + 4 * 2, 0xFF0000, 4);  // B G R 0: blue, red
  mapped[14 + 40 + 1024] = 1, mapped[14 + 40 + 1024 + 1] = 2;
  ASSERT_TRUE(image.Decode(mapped.data(), mapped.size()));
  const std::vector<uint8_t> twoPixels = PixelsOf(image);
  EXPECT_EQ(At(twoPixels, 2, 0, 0), 0x0000FFFFu);
  EXPECT_EQ(At(twoPixels, 2, 1, 0), 0xFF0000FFu);
  // A short palette, and a pixel naming an entry past it: black, read within the bytes.
  std::vector<uint8_t> shortPalette(14 + 40 + 2 * 4 + 4, 0);
  shortPalette[0] = 'B', shortPalette[1] = 'M';
  shortPalette = le(le(le(le(le(shortPalette, 2, uint32_t(shortPalette.size()), 4), 10, 14 + 40 + 8, 4),
                         14, 40, 4), 18, 2, 4), 22, 1, 4);
  shortPalette = le(le(le(shortPalette, 26, 1, 2), 28, 8, 2), 46, 2, 4);
  shortPalette = le(shortPalette, 54 + 4 * 1, 0x0000FF, 4);
  shortPalette[14 + 40 + 8] = 1, shortPalette[14 + 40 + 8 + 1] = 200;
  ASSERT_TRUE(image.Decode(shortPalette.data(), shortPalette.size()));
  const std::vector<uint8_t> pastPalette = PixelsOf(image);
  EXPECT_EQ(At(pastPalette, 2, 0, 0), 0x0000FFFFu);
  EXPECT_EQ(At(pastPalette, 2, 1, 0), 0x000000FFu);
  // A flat picture codes into little data, yet a bit per block at least.
  const std::vector<uint8_t> flat =
      oztest::PictureFile(dir, "flat.jpg", tools::Picture(1024, 512, oztest::kBlue));
  ASSERT_TRUE(image.Decode(flat.data(), flat.size())) << flat.size() << " bytes";
  EXPECT_EQ(image.Width(), 1024);
}

// A run-length TGA of 769 x 5632 pixels in 18 bytes kept the image library filling and
// converting a 17 MB picture from nothing: a run-length picture needs one packet per 128
// pixels at least, and one with those packets decodes.
TEST(LibraryImage, RunLengthTgaNeedsAPacketForEvery128Pixels) {
  // Top-left origin, then packets of 128 pixels of one value: grey 0x40 or colour 10 20 30.
  const auto rle = [](uint8_t type, int width, int height, uint8_t bits, size_t packets) {
    std::vector<uint8_t> bytes = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                  uint8_t(height >> 8), bits, 0x20};
    for (size_t i = 0; i < packets; ++i) {
      bytes.push_back(0xFF);
      if (bits == 8) bytes.push_back(0x40);
      else bytes.insert(bytes.end(), {30, 20, 10});
    }
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool decodes;
    uint32_t rgba;
  } cases[] = {
      {"grey 256 x 256 in 512 packets", rle(11, 256, 256, 8, 512), true, 0x404040FF},
      {"grey 256 x 256 in 511 packets", rle(11, 256, 256, 8, 511), false, 0},
      {"colour 16 x 16 in 2 packets", rle(10, 16, 16, 24, 2), true, 0x0A141EFF},
      {"colour 16 x 16 in 1 packet", rle(10, 16, 16, 24, 1), false, 0},
      {"grey 769 x 5632 in 18 bytes",
       {0x00, 0x00, 0x0B, 0x30, 0x6B, 0xFE, 0xFF, 0x20, 0xA1, 0xE4, 0x00, 0x00, 0x01, 0x03, 0x00,
        0x16, 0x08, 0x89},
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Oz3::LibraryImage image;
    ASSERT_EQ(image.Decode(c.bytes.data(), c.bytes.size()), c.decodes);
    if (!c.decodes) continue;
    const std::vector<uint8_t> pixels = PixelsOf(image);
    const int w = image.Width(), h = image.Height();
    EXPECT_EQ(At(pixels, w, 0, 0), c.rgba);
    EXPECT_EQ(At(pixels, w, w - 1, h - 1), c.rgba);
  }
}

TEST(LibraryImage, PaddingKeepsThePictureAtTheUpperLeftOnTransparentBlack) {
  oztest::TempDir dir;
  const tools::Picture picture = oztest::GradientPicture(300, 200);
  const std::vector<uint8_t> file = oztest::PictureFile(dir, "p.png", picture);
  Oz3::LibraryImage image;
  ASSERT_TRUE(image.Decode(file.data(), file.size()));
  ASSERT_TRUE(image.Pad(512, 256));
  ASSERT_EQ(image.Width(), 512);
  ASSERT_EQ(image.Height(), 256);
  const std::vector<uint8_t> pixels = PixelsOf(image);
  for (int y : {0, 1, 100, 199})
    for (int x : {0, 1, 150, 299}) ASSERT_EQ(At(pixels, 512, x, y), picture.Get(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{300, 0}, {511, 0}, {0, 200}, {511, 255}, {299, 255}})
    EXPECT_EQ(At(pixels, 512, x, y), 0u) << x << "," << y;
  EXPECT_FALSE(image.Pad(100, 100));  // never smaller
}

TEST(LibraryImage, ScalingGivesTheSizeAndKeepsTheOrientation) {
  oztest::TempDir dir;
  tools::Picture halves(30, 20, oztest::kBlue);
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 10; ++y) halves.Set(x, y, oztest::kRed);
  const std::vector<uint8_t> file = oztest::PictureFile(dir, "s.png", halves);
  Oz3::LibraryImage image;
  ASSERT_TRUE(image.Decode(file.data(), file.size()));
  ASSERT_TRUE(image.Scale(32, 32));
  ASSERT_EQ(image.Width(), 32);
  const std::vector<uint8_t> pixels = PixelsOf(image);
  EXPECT_EQ(At(pixels, 32, 5, 2), oztest::kRed);
  EXPECT_EQ(At(pixels, 32, 5, 29), oztest::kBlue);
}

TEST(LibraryImage, AlphaComesFromTheSecondImagesLuminance) {
  oztest::TempDir dir;
  const tools::Picture colour = oztest::GradientPicture(6, 4);
  tools::Picture alpha(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint32_t g = uint32_t(x * 40 + y * 10);
      alpha.Set(x, y, g << 24 | g << 16 | g << 8 | 0xFF);
    }
  const std::vector<uint8_t> colourFile = oztest::PictureFile(dir, "c.png", colour);
  const std::vector<uint8_t> alphaFile = oztest::PictureFile(dir, "a.png", alpha);
  Oz3::LibraryImage image, mask;
  ASSERT_TRUE(image.Decode(colourFile.data(), colourFile.size()));
  ASSERT_TRUE(mask.Decode(alphaFile.data(), alphaFile.size()));
  ASSERT_TRUE(image.TakeAlphaFrom(mask));
  EXPECT_TRUE(image.HasAlpha());
  const std::vector<uint8_t> pixels = PixelsOf(image);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const uint32_t got = At(pixels, 6, x, y);
      EXPECT_EQ(got & 0xFFFFFF00u, colour.Get(x, y) & 0xFFFFFF00u);
      // The library's luminance weights may round a grey by one.
      EXPECT_NEAR(int(got & 0xFF), x * 40 + y * 10, 1) << x << "," << y;
    }
  }

  // An alpha image of another size is ignored.
  const std::vector<uint8_t> small = oztest::PictureFile(dir, "small.png", tools::Picture(3, 4, 0x808080FF));
  Oz3::LibraryImage other, smallMask;
  ASSERT_TRUE(other.Decode(colourFile.data(), colourFile.size()));
  ASSERT_TRUE(smallMask.Decode(small.data(), small.size()));
  EXPECT_FALSE(other.TakeAlphaFrom(smallMask));
  EXPECT_EQ(PixelsOf(other)[3], 255);
}

}  // namespace
