// Textures on the test display: every file format uploads and reads back as its source,
// with asymmetric pictures so that a row order turned over shows; fitting to powers of
// two; the "jpga" pair; DDS files with their compression, cube maps and broken files.
#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "engine/render/gl/texture_formats.h"
#include "tests/engine/render/gl/texture_display_support.h"
#include "tests/engine/render/gl/texture_fixtures.h"
#include "tests/engine/render/gl/texture_probe.h"

namespace {

using oztest::PixelAt;

// Each test opens its own device through the base fixture, often with options or features of its
// own, so no device state passes from one test to the next. What this class adds is an exact
// comparison of a texture with a picture and a directory for the files under test.
class TextureDisplayTest : public oztest::DisplayFixture {
 protected:
  // Size is asserted before the pixels because PixelAt does no range check: a texture smaller than
  // the picture would be read past the end of its buffer. A failed ASSERT leaves only this helper,
  // and the calling test runs on.
  void ExpectPicture(DeviceTexture* texture, const tools::Picture& picture) {
    ASSERT_NE(texture, nullptr);
    int w = 0, h = 0, kind = 0;
    device_->GetTextureInfo(texture, &w, &h, &kind);
    ASSERT_EQ(w, picture.width);
    ASSERT_EQ(h, picture.height);
    EXPECT_EQ(kind, 1);
    const std::vector<uint8_t> pixels = ReadBack(texture);
    // Rows are compared from the top, as ReadBack returns them. The loop stops at the first pixel
    // that differs, so a picture turned over gives one failure with its position and not one for
    // each pixel.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(PixelAt(pixels, w, x, y), picture.Get(x, y)) << x << "," << y;
  }
  // googletest builds a new fixture object for each test, so two tests can both write an "s.png"
  // without meeting.
  oztest::TempDir dir_;
};

// Neither 7 nor 5 is a power of two, and a row of seven three-byte pixels is 21 bytes, not a
// multiple of four. A mistake in row padding or in fitting the size therefore shifts or resizes
// the picture and shows.
TEST_F(TextureDisplayTest, EveryImageFormatReadsBackAsItsSource) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const tools::Picture picture = oztest::GradientPicture(7, 5, true);
  tools::Picture opaque = oztest::GradientPicture(7, 5);
  struct Case {
    const char* name;
    const tools::Picture* source;
  } cases[] = {{"a.png", &picture}, {"a.tga", &picture}, {"a.bmp", &opaque}};
  for (const Case& c : cases) {
    for (uint32_t flags : {0u, 1u}) {  // with a mipmap chain and without
      SCOPED_TRACE(testing::Message() << c.name << " flags " << flags);
      int w = 0, h = 0;
      DeviceTexture* texture = Load(oztest::PictureFile(dir_, c.name, *c.source), flags, &w, &h);
      EXPECT_EQ(w, 7);
      EXPECT_EQ(h, 5);
      ExpectPicture(texture, *c.source);
      // ReadBack returns the top row first whichever way the texture is stored, so the comparison
      // above cannot see the mark. Files that go through the image library have 0 here, DDS files
      // read by the device have 1.
      EXPECT_EQ(texture->flipped, 0);
      EXPECT_EQ(texture->flags, flags);
      device_->DestroyTexture(texture);
    }
  }
  // JPEG loses detail; the texture holds what the image library decodes from it.
  const std::string jpeg = dir_.file("a.jpg");
  // The expected picture is decoded from the written file again, since comparing with the picture
  // before compression would fail on the JPEG loss alone.
  ASSERT_TRUE(tools::WritePicture(jpeg, opaque));
  DeviceTexture* texture = Load(oztest::FileBytes(jpeg), 1);
  ExpectPicture(texture, tools::ReadPicture(jpeg));
  device_->DestroyTexture(texture);
}

TEST_F(TextureDisplayTest, CreatedTexturesInEveryFormat) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Two rows of three pixels: red green blue over yellow white black.
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0};
  // The same six colours with the first and third byte of each pixel exchanged, so all formats can
  // be checked against one expected picture. Green, white and black look alike in both orders;
  // red, blue and yellow show a mix-up.
  const uint8_t bgr[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0};
  uint8_t rgba[24], bgra[24];
  // Spreads pixel i from byte 3 * i to byte 4 * i and gives it alpha 50 * i. The values 0 to 250
  // fit a byte and differ for each pixel, so an alpha taken from the wrong pixel is noticed.
  for (int i = 0; i < 6; ++i) {
    std::copy(rgb + 3 * i, rgb + 3 * i + 3, rgba + 4 * i);
    std::copy(bgr + 3 * i, bgr + 3 * i + 3, bgra + 4 * i);
    rgba[4 * i + 3] = bgra[4 * i + 3] = uint8_t(50 * i);
  }
  tools::Picture expected(3, 2);
  const uint32_t colours[] = {oztest::kRed, oztest::kGreen, oztest::kBlue,
                              oztest::kYellow, oztest::kWhite, oztest::kBlack};
  struct Case {
    int format;
    const uint8_t* pixels;
    bool alpha;
  } cases[] = {{1, rgb, false}, {2, rgba, true}, {3, bgr, false}, {4, bgra, true}, {256, rgba, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Formats with four bytes per pixel keep their alpha, those with three must read back as 255.
    // Pixel 4, for example, is white at (1, 1): 0xFFFFFFC8 with alpha 200, 0xFFFFFFFF without.
    for (int i = 0; i < 6; ++i)
      expected.Set(i % 3, i / 3, (colours[i] & 0xFFFFFF00u) | (c.alpha ? 50u * i : 255u));
    DeviceTexture* texture = device_->CreateTexture(c.format, 3, 2, c.pixels, 1, nullptr);
    ExpectPicture(texture, expected);
    // Made again over the same record: the name stays, the contents change.
    const uint32_t name = texture->glName;
    const std::vector<uint8_t> greyBytes(3 * 2 * 4, 0x80);
    // The new contents are always format 2, whatever the record held before, so for most rounds
    // the format changes along with the pixels. Returning the same pointer means the caller's
    // record stays valid.
    EXPECT_EQ(device_->CreateTexture(2, 3, 2, greyBytes.data(), 0, texture), texture);
    EXPECT_EQ(texture->glName, name);
    ExpectPicture(texture, tools::Picture(3, 2, 0x80808080));
    device_->DestroyTexture(texture);
    EXPECT_FALSE(oztest::IsTextureName(name));
  }
  // Empty textures have their size; an unknown format or a refused size destroys the
  // record handed in, whose owner is left with nothing to free.
  for (const auto& [format, width] : {std::pair{5, 64}, std::pair{256, 0}}) {
    // The first round refuses format 5 at a good size, the second a good format at width 0. Each
    // needs a fresh record, because the refusal uses it up.
    DeviceTexture* empty = device_->CreateTexture(256, 64, 32, nullptr, 0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->width, 64);
    // Copied before the call, since the record is gone afterwards and its glName must not be read
    // again. The GL name is what remains to ask about.
    const uint32_t name = empty->glName;
    EXPECT_EQ(device_->CreateTexture(format, width, 32, nullptr, 0, empty), nullptr);
    EXPECT_FALSE(oztest::IsTextureName(name)) << format;
  }

  // Depth textures have nothing to read as colours.
  DeviceTexture* depth = device_->CreateTexture(0x81, 16, 16, nullptr, 0, nullptr);
  ASSERT_NE(depth, nullptr);
  std::vector<uint8_t> out(16 * 16 * 4);
  // Reading a depth texture or a null pointer is answered with false and is not an error that
  // stops the caller.
  EXPECT_FALSE(device_->ReadTexture(depth, out.data()));
  device_->DestroyTexture(depth);
  EXPECT_FALSE(device_->ReadTexture(nullptr, out.data()));
}

// With frame-buffer objects a 0x82 request gets a render buffer and no texture name. With
// DISABLE_FBO there is nothing to attach one to, and the window's depth record is handed out in
// its place.
TEST_F(TextureDisplayTest, DepthBuffersAreRenderBuffersOrTheWindowsOwn) {
  ASSERT_NO_FATAL_FAILURE(Open());
  DeviceTexture* depth = device_->CreateTexture(0x82, 32, 32, nullptr, 1, nullptr);
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(depth->glName, 0u);
  EXPECT_TRUE(oztest::IsRenderBufferName(depth->renderBuffer));
  const uint32_t name = depth->renderBuffer;
  device_->DestroyTexture(depth);
  EXPECT_FALSE(oztest::IsRenderBufferName(name));

  // Open drops the first device before it makes the second, so no pointer from the part above may
  // be used below this line.
  ASSERT_NO_FATAL_FAILURE(Open("DISABLE_FBO"));
  DeviceTexture* window = device_->CreateTexture(0x82, 32, 32, nullptr, 1, nullptr);
  EXPECT_EQ(window, device_->GetWindowTarget()->depth);
  // The size asked for plays no part here: 32 x 32 and 64 x 64 both give the same record. Several
  // owners can thus hold one pointer, which is why destroying it must leave it in place.
  EXPECT_EQ(device_->CreateTexture(0x82, 64, 64, nullptr, 1, nullptr), window);
  device_->DestroyTexture(window);  // the window's own record stays
  EXPECT_EQ(device_->GetWindowTarget()->depth, window);
}

TEST_F(TextureDisplayTest, PaddedImageKeepsItsOwnSizeAtTheUpperLeft) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const tools::Picture picture = oztest::GradientPicture(300, 200);
  // The log line names the image by this text. Tests that set no name expect "<unknown>" in its
  // place, so it is cleared again after the load.
  Oz3::SetLoadingTextureName("menu/logo.png");
  int w = 0, h = 0;
  DeviceTexture* texture = nullptr;
  const std::string log = oztest::CaptureLog([&] {
    // Flags 5 are 4, which pads, and 1, which leaves out the mipmap chain. Each side grows to the
    // next power of two, 300 to 512 and 200 to 256, while w and h still report the size of the
    // file.
    texture = Load(oztest::PictureFile(dir_, "p.png", picture), 5, &w, &h);
  });
  Oz3::ClearLoadingTextureName();
  EXPECT_NE(log.find("menu/logo.png PADDED 300x200 -> 512x256\n"), std::string::npos) << log;
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 512);
  EXPECT_EQ(texture->height, 256);
  const std::vector<uint8_t> pixels = ReadBack(texture);
  // The four corners and the middle of the picture. They sit at their own coordinates in the
  // 512-wide texture, which shows that nothing was scaled or moved.
  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 199}, {299, 199}, {150, 100}})
    EXPECT_EQ(PixelAt(pixels, 512, x, y), picture.Get(x, y)) << x << "," << y;
  // The first column right of the picture, the first row below it and the far corner: padding is
  // zero in all four bytes, alpha included.
  for (auto [x, y] : {std::pair{300, 0}, {511, 255}, {0, 200}})
    EXPECT_EQ(PixelAt(pixels, 512, x, y), 0u) << x << "," << y;
  device_->DestroyTexture(texture);
}

TEST_F(TextureDisplayTest, ScaledImagesAndTheFallbackWithoutFreeSizes) {
  // Red above and blue below, in areas large enough that the sample points stay clear of the
  // blended edge after scaling.
  tools::Picture halves(300, 200, oztest::kBlue);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) halves.Set(x, y, oztest::kRed);
  const std::vector<uint8_t> file = oztest::PictureFile(dir_, "s.png", halves);
  struct Case {
    const char* name;
    bool nonPowerOfTwo;
    uint32_t flags;
    int width, height;
    const char* line;
  } cases[] = {
      {"asked to scale", true, 2, 512, 256, "<unknown> SCALED 300x200 -> 512x256\n"},
      {"free sizes", true, 0, 300, 200, nullptr},
      {"no free sizes", false, 0, 512, 256, "<unknown> SCALED 300x200 -> 512x256\n"},
      {"no free sizes, padded", false, 4, 512, 256, "<unknown> PADDED 300x200 -> 512x256\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Device_GL::Features kept{true, true, true, c.nonPowerOfTwo, true, true, true};
    // Opened anew for each case, because the kept features belong to one device and narrow it for
    // good.
    ASSERT_NO_FATAL_FAILURE(Open("", &kept));
    int w = 0, h = 0;
    DeviceTexture* texture = nullptr;
    const std::string log = oztest::CaptureLog([&] { texture = Load(file, c.flags, &w, &h); });
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(texture->width, c.width);
    EXPECT_EQ(texture->height, c.height);
    // Where sizes are free the image must stay 300 x 200 without a SCALED line. Without them flag
    // 4 still decides between padding and scaling, and scaling is what happens when no flag asks.
    if (c.line)
      EXPECT_NE(log.find(c.line), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("SCALED"), std::string::npos) << log;
    const std::vector<uint8_t> pixels = ReadBack(texture);
    EXPECT_EQ(PixelAt(pixels, c.width, 10, 5), oztest::kRed);
    // In a texture 256 high this is row 229 (256 * 9 / 10 is 230, less 1). Scaled, that is still
    // in the blue half; padded, it lies below the picture's last row, 199, and is empty. At height
    // 200 it is row 179, blue.
    EXPECT_EQ(PixelAt(pixels, c.width, 10, c.height * 9 / 10 - 1), c.flags == 4 ? 0u : oztest::kBlue);
    device_->DestroyTexture(texture);
  }
}

TEST_F(TextureDisplayTest, ReduceTexturesShrinksLargeImages) {
  ASSERT_NO_FATAL_FAILURE(Open("REDUCE_TEXTURES"));
  const std::vector<uint8_t> file = oztest::PictureFile(dir_, "big.png", tools::Picture(1024, 512, oztest::kGreen));
  int w = 0, h = 0;
  DeviceTexture* texture = Load(file, 0, &w, &h);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(w, 1024);
  // Both sides come down to 256, so the 2:1 shape is not kept in the texture. The outputs still
  // give 1024, the size a caller lays the image out by.
  EXPECT_EQ(texture->width, 256);
  EXPECT_EQ(texture->height, 256);
  device_->DestroyTexture(texture);
  // Padded images are not reduced.
  texture = Load(file, 5, &w, &h);
  // Flag 4 wins over the option, even though 1024 x 512 is already a power of two on both sides
  // and needs no padding.
  EXPECT_EQ(texture->width, 1024);
  device_->DestroyTexture(texture);
}

TEST_F(TextureDisplayTest, JpgaTakesItsAlphaFromTheSecondImage) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const tools::Picture colour = oztest::GradientPicture(6, 4);
  tools::Picture mask(6, 4);
  // Both halves of the mask are opaque, white above and black below. An alpha of 0 in the result
  // can therefore come only from the mask's colour, not from its own alpha channel.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) mask.Set(x, y, y < 2 ? 0xFFFFFFFF : 0x000000FF);
  const std::vector<uint8_t> colourFile = oztest::PictureFile(dir_, "c.png", colour);
  const std::vector<uint8_t> alpha = oztest::PictureFile(dir_, "m.bmp", mask);

  std::vector<uint8_t> block = oztest::Jpga(colourFile, alpha, true);
  int w = 0, h = 0;
  // LoadTexture is called directly here. Load takes its bytes by value, so the change made to the
  // block would happen in a copy and the check on byte 7 would see nothing.
  DeviceTexture* texture = device_->LoadTexture(block.data(), uint32_t(block.size()), 1, &w, &h);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(block[7] & 0x40, 0);  // the marker bit is cleared in the caller's block
  EXPECT_EQ(w, 6);
  std::vector<uint8_t> pixels = ReadBack(texture);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(PixelAt(pixels, 6, x, y), (colour.Get(x, y) & 0xFFFFFF00u) | (y < 2 ? 0xFFu : 0u));
  device_->DestroyTexture(texture);

  // A mask that is absent, of another size or undecodable costs only the alpha, and the colour
  // image still loads. A colour image that cannot be decoded, or an offset outside the block,
  // gives no texture.
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    bool loads;
    bool alphaApplied;
  } cases[] = {
      {"offset 0: the colour image alone", oztest::Jpga(colourFile, {}), true, false},
      {"alpha of another size", oztest::Jpga(colourFile, oztest::PictureFile(dir_, "s.png", tools::Picture(3, 4))), true, false},
      {"alpha not an image", oztest::Jpga(colourFile, oztest::PatternBytes(40)), true, false},
      {"colour not an image", oztest::Jpga(oztest::PatternBytes(40), alpha), false, false},
      {"offset past the end", {'j', 'p', 'g', 'a', 0xFF, 0, 0, 0, 1, 2, 3}, false, false},
      {"only the tag", {'j', 'p', 'g', 'a'}, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    texture = device_->LoadTexture(c.block.data(), uint32_t(c.block.size()), 1, &w, &h);
    if (!c.loads) {
      EXPECT_EQ(texture, nullptr);
      continue;
    }
    ASSERT_NE(texture, nullptr);
    pixels = ReadBack(texture);
    // Pixel (0, 3) lies in the lower half, where the good mask gives alpha 0. Reading 255 there
    // shows that no mask was applied.
    EXPECT_EQ(PixelAt(pixels, 6, 0, 3) & 0xFF, 0xFFu);
    device_->DestroyTexture(texture);
  }
}

TEST_F(TextureDisplayTest, UndecodableFilesGiveNoTexture) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::vector<uint8_t> garbage = oztest::PatternBytes(500);
  // Start values other than 0 prove that a failed load writes the output and does not just leave
  // it alone.
  int w = 5, h = 5;
  EXPECT_EQ(Load(garbage, 0, &w, &h), nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(Load({}, 0), nullptr);
}

TEST_F(TextureDisplayTest, DdsFilesDecodeToTheirPicturesMarkedFlipped) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The quarters of an 8 x 8 picture are 4 x 4 pixels, the size of one DXT block, so compression
  // can keep them exactly. The gradient has too many colours for that and is used only
  // uncompressed.
  const tools::Picture quadrants = oztest::QuadrantPicture(8, 8);
  const tools::Picture gradient = oztest::GradientPicture(5, 3, true);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const tools::Picture* picture;
  } cases[] = {
      {"uncompressed", oztest::ImageMagickDds(dir_, gradient, "none"), &gradient},
      {"DXT1", oztest::ImageMagickDds(dir_, quadrants, "dxt1"), &quadrants},
      {"DXT1 with mipmaps", oztest::ImageMagickDds(dir_, quadrants, "dxt1", 3), &quadrants},
      {"DXT5", oztest::ImageMagickDds(dir_, quadrants, "dxt5"), &quadrants},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty()) << "ImageMagick's convert is needed for the fixtures";
    for (uint32_t flags : {0u, 1u}) {
      int w = 0, h = 0;
      DeviceTexture* texture = nullptr;
      const std::string log = oztest::CaptureLog([&] { texture = Load(c.file, flags, &w, &h); });
      // This line tells that the device's own reader took the file. Without it the image library
      // could decode the picture correctly and the test would pass on the wrong path.
      EXPECT_NE(log.find("DDS "), std::string::npos) << log;
      EXPECT_NE(log.find(" <unknown>\n"), std::string::npos) << log;
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(texture->flipped, 1);
      EXPECT_EQ(w, c.picture->width);
      EXPECT_EQ(h, c.picture->height);
      ExpectPicture(texture, *c.picture);
      device_->DestroyTexture(texture);
    }
  }

  // DXT3, built by hand: blocks of red (top) over blue, every pixel on colour 0, alpha
  // rows 0xF and 0x8 in the top block.
  std::vector<uint8_t> dxt3 = oztest::DdsHeader::Compressed("DXT3", 4, 8).Bytes();
  // DXT3 stores four bits of alpha per pixel, two bytes per row. The first four bytes are rows 0
  // and 1 at 0xF, the last four rows 2 and 3 at 0x8, which widens to 0x88.
  const uint8_t alphaTop[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x88, 0x88, 0x88, 0x88};
  const uint8_t alphaBottom[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // A DXT3 block is 16 bytes, the eight of alpha before the eight of colour, so the order of these
  // appends matters. A 4 x 8 image has two such blocks, the upper one first.
  dxt3.insert(dxt3.end(), alphaTop, alphaTop + 8);
  oztest::AppendSolidDxt1(dxt3, 0xF800);
  dxt3.insert(dxt3.end(), alphaBottom, alphaBottom + 8);
  oztest::AppendSolidDxt1(dxt3, 0x001F);
  DeviceTexture* texture = Load(dxt3, 1);
  ASSERT_NE(texture, nullptr);
  const std::vector<uint8_t> pixels = ReadBack(texture);
  EXPECT_EQ(PixelAt(pixels, 4, 1, 0), oztest::kRed);
  // Row 3 is the last row of the top block. Turning the file over must reverse the rows inside a
  // block as well as the blocks, or this pixel would have the alpha of row 0.
  EXPECT_EQ(PixelAt(pixels, 4, 1, 3), 0xFF000088u);
  EXPECT_EQ(PixelAt(pixels, 4, 2, 6), oztest::kBlue);
  device_->DestroyTexture(texture);
}

TEST_F(TextureDisplayTest, DdsWithoutCompressionGoesThroughTheImageLibrary) {
  // The third feature is texture compression. With it off even an uncompressed DDS file skips the
  // device's reader, hence no "DDS " line and no flipped mark.
  Device_GL::Features kept{true, true, false, true, true, true, true};
  ASSERT_NO_FATAL_FAILURE(Open("", &kept));
  const tools::Picture gradient = oztest::GradientPicture(5, 3, true);
  DeviceTexture* texture = nullptr;
  const std::string log = oztest::CaptureLog([&] {
    texture = Load(oztest::ImageMagickDds(dir_, gradient, "none"), 1);
  });
  EXPECT_EQ(log.find("DDS "), std::string::npos) << log;
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->flipped, 0);
  ExpectPicture(texture, gradient);
  device_->DestroyTexture(texture);
}

// A DDS file our reader refuses goes on to the image library, which reads some that ours
// does not (16-bit pixels) and refuses the rest.
TEST_F(TextureDisplayTest, DdsFilesOurReaderRefusesGoOnToTheImageLibrary) {
  ASSERT_NO_FATAL_FAILURE(Open());
  oztest::DdsHeader huge;
  huge.width = huge.height = 1 << 20;
  oztest::DdsHeader deep;
  // A chain from 4 x 4 ends after three levels, 4, 2 and 1, so nine are too many. The 100 bytes
  // added below exceed the 84 that those three levels take.
  deep.Mipmaps(9);
  std::vector<std::vector<uint8_t>> files = {
      huge.Bytes(), deep.Bytes(), oztest::DdsHeader().Bytes(),  // no pixels at all
      std::vector<uint8_t>{'D', 'D', 'S', ' ', 124, 0},
  };
  files[1].resize(files[1].size() + 100);
  for (const auto& file : files) {
    DeviceTexture* texture = nullptr;
    const std::string log = oztest::CaptureLog([&] { texture = Load(file, 0); });
    EXPECT_EQ(texture, nullptr);
    // The three messages follow one file along its way: refused by the device's reader, passed on,
    // refused by the image library too.
    EXPECT_NE(log.find("is not a DDS file this device reads"), std::string::npos) << log;
    EXPECT_NE(log.find("the image library tries it"), std::string::npos) << log;
    EXPECT_NE(log.find("the image cannot be decoded"), std::string::npos) << log;
  }

  // 4x4 pixels of 5:6:5, top half red, bottom half blue.
  oztest::DdsHeader rgb565;
  rgb565.pfFlags = 0x40;
  // Two bytes per pixel with five, six and five bits of colour. The alpha mask stays 0, and the
  // picture is expected back fully opaque.
  rgb565.bits = 16;
  rgb565.masks[0] = 0xF800;
  rgb565.masks[1] = 0x07E0;
  rgb565.masks[2] = 0x001F;
  rgb565.masks[3] = 0;
  std::vector<uint8_t> file = rgb565.Bytes();
  // The first eight pixels are the upper two rows. DDS data is little-endian, so the low byte goes
  // first: 0xF800 becomes 00 F8.
  for (int i = 0; i < 16; ++i) {
    const uint16_t v = i < 8 ? 0xF800 : 0x001F;
    file.push_back(static_cast<uint8_t>(v));
    file.push_back(static_cast<uint8_t>(v >> 8));
  }
  DeviceTexture* texture = nullptr;
  const std::string log = oztest::CaptureLog([&] { texture = Load(file, 0); });
  EXPECT_NE(log.find("the image library tries it"), std::string::npos) << log;
  ASSERT_NE(texture, nullptr);
  // Five bits of red or blue widen to 0xF8: the image library shifts, it does not scale.
  tools::Picture expected(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) expected.Set(x, y, y < 2 ? 0xF80000FFu : 0x0000F8FFu);
  ExpectPicture(texture, expected);
  device_->DestroyTexture(texture);
}

// Compressed DDS files of sizes that are not whole blocks (ImageMagick writes them): the
// picture comes out where it was, not moved by the unused rows of the last block row.
TEST_F(TextureDisplayTest, CompressedDdsOfAnySizeShowsItsPicture) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Colour edges at x = 24 (a block edge) and y = 15 (inside a block): each block holds
  // at most two exact 5:6:5 colours, which compress without loss.
  tools::Picture picture(50, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x)
      picture.Set(x, y, y < 15 ? (x < 24 ? oztest::kRed : oztest::kGreen) : (x < 24 ? oztest::kBlue : oztest::kWhite));
  struct Case {
    const char* compression;
    int mipmaps;
  } cases[] = {{"dxt1", 0}, {"dxt5", 0}, {"dxt1", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compression << " mipmaps " << c.mipmaps);
    const std::vector<uint8_t> file = oztest::ImageMagickDds(dir_, picture, c.compression, c.mipmaps);
    ASSERT_FALSE(file.empty()) << "ImageMagick's convert is needed for the fixtures";
    int w = 0, h = 0;
    DeviceTexture* texture = nullptr;
    const std::string log = oztest::CaptureLog([&] { texture = Load(file, c.mipmaps ? 1 : 0, &w, &h); });
    EXPECT_NE(log.find("DDS "), std::string::npos) << log;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 30);
    // A picture of 50 x 30 fills 13 x 8 blocks, that is 52 x 32 pixels. If all 32 rows were turned
    // over, the two unused ones would come first and push the picture down by two, which the edge
    // at y = 15 shows.
    ExpectPicture(texture, picture);
    device_->DestroyTexture(texture);
  }
}

TEST_F(TextureDisplayTest, CubeMapReportsMinusOneAndKeepsItsFaces) {
  ASSERT_NO_FATAL_FAILURE(Open());
  std::vector<uint8_t> file = oztest::DdsHeader().CubeMap().Bytes();
  // Faces +X, -X, +Y, -Y, +Z, -Z in six colours (BGRA bytes).
  const uint32_t faces[6] = {oztest::kRed, oztest::kGreen, oztest::kBlue,
                             oztest::kYellow, oztest::kWhite, oztest::kBlack};
  for (uint32_t rgba : faces) {
    for (int i = 0; i < 16; ++i) {
      // The colours are held as 0xRRGGBBAA and the file wants blue first: red, 0xFF0000FF, is
      // written as 00 00 FF FF.
      const uint8_t bgra[4] = {uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24), uint8_t(rgba)};
      file.insert(file.end(), bgra, bgra + 4);
    }
  }
  int w = 0, h = 0;
  DeviceTexture* cube = Load(file, 0, &w, &h);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(w, 4);  // the outputs get the first surface's size
  int tw = 0, th = 0, kind = 0;
  device_->GetTextureInfo(cube, &tw, &th, &kind);
  // A cube map has no single picture, so size and kind are -1 and ReadTexture refuses it. The
  // faces are therefore read by GL name below.
  EXPECT_EQ(tw, -1);
  EXPECT_EQ(th, -1);
  EXPECT_EQ(kind, -1);
  std::vector<uint8_t> out(64);
  EXPECT_FALSE(device_->ReadTexture(cube, out.data()));
  // Turned upside down like every DDS surface, +Y and -Y change places.
  const uint32_t expected[6] = {faces[0], faces[1], faces[3], faces[2], faces[4], faces[5]};
  // Each face has one colour, so this finds faces that changed places, not rows turned over within
  // a face.
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(oztest::CubeFacePixel(cube->glName, face), expected[face]) << face;
  device_->DestroyTexture(cube);
}

TEST_F(TextureDisplayTest, ALoaderThreadsTextureIsUploadedAtTheNextClear) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const tools::Picture picture = oztest::GradientPicture(4, 4);
  std::vector<uint8_t> file = oztest::PictureFile(dir_, "t.png", picture);
  // Written by the loader and read by the test's thread, hence atomic. The pointer is stored
  // before done, so whoever sees done set also sees the texture.
  std::atomic<DeviceTexture*> loaded{nullptr};
  std::atomic<bool> done{false};
  std::thread loader([&] {
    loaded = device_->LoadTexture(file.data(), uint32_t(file.size()), 1, nullptr, nullptr);
    done = true;
  });
  // This thread has to go on calling Clear while the loader works, because that is where the
  // upload happens. Joining first would leave nobody to make the call.
  ASSERT_TRUE(oztest::PumpUntil([&] {
    device_->Clear(0, 0, 0, true, true);
    return done.load();
  }));
  // The loader uses file, loaded and done by reference, so it must have ended before they go out
  // of scope.
  loader.join();
  ExpectPicture(loaded, picture);
  device_->DestroyTexture(loaded);
}

TEST_F(TextureDisplayTest, CopyScreenToTextureTakesTheRectangle) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The whole window is green, so the result does not depend on which corner the rectangle is
  // counted from.
  device_->Clear(0, 1, 0, true, true);
  DeviceTexture* texture = device_->CreateTexture(2, 64, 64, nullptr, 1, nullptr);
  float rectangle[4] = {};
  device_->CopyScreenToTexture(texture, 0, 0, 32, 16, 0, rectangle);
  // The rectangle comes back as fractions of the texture: 32 / 64 is 0.5 across and 16 / 64 is
  // 0.25 in height, with both starting edges at 0.
  EXPECT_FLOAT_EQ(rectangle[0], 0.0f);
  EXPECT_FLOAT_EQ(rectangle[1], 0.5f);
  EXPECT_FLOAT_EQ(rectangle[2], 0.25f);
  EXPECT_FLOAT_EQ(rectangle[3], 0.0f);
  const std::vector<uint8_t> pixels = ReadBack(texture);
  // Only a pixel inside the copied 32 x 16 area is checked. The texture was created without
  // pixels, so the rest has no defined contents.
  EXPECT_EQ(PixelAt(pixels, 64, 5, 5), oztest::kGreen);
  device_->DestroyTexture(texture);
}

}  // namespace
