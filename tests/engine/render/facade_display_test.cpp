// The render facade, bitmaps and glyph fonts on the test display, started as the game
// starts them: the facade's Init chooses the device, which opens a 640 by 480 window.
// Frames drawn into images are read back through the image; screen frames are ended
// without presenting and read from the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

#include "engine/render/bitmap.h"
#include "engine/render/core/image.h"
#include "engine/render/font.h"
#include "engine/render/gl/device.h"
#include "engine/render/image_low.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/font_writer.h"
#include "tools/image_writer.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
// The largest difference accepted per channel, on the scale of 0 to 255. It absorbs the rounding
// of blending and filtering.
constexpr int kTolerance = 4;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering it from a
// static initialiser puts it in place before the tests run, and all tests of the program then
// share the one started facade.
const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(kWidth, kHeight));

struct Rgb {
  int r, g, b;
};

bool Near(int a, int b) { return std::abs(a - b) <= kTolerance; }

// The back buffer's pixel at (x, y) of the virtual screen, rows from the top.
testing::AssertionResult ScreenNear(int x, int y, Rgb expected) {
  // Back buffer rows count from the bottom, as in OpenGL, while y counts from the top: y = 0 reads
  // row 479.
  const oztest::Pixel p = oztest::ReadBackPixel(x, kHeight - 1 - y);
  if (Near(p.r, expected.r) && Near(p.g, expected.g) && Near(p.b, expected.b))
    return testing::AssertionSuccess();
  // The int() conversions make the channels print as numbers, since a stream writes a byte-sized
  // value as a character.
  return testing::AssertionFailure() << "screen (" << x << ", " << y << ") is (" << int(p.r)
                                     << ", " << int(p.g) << ", " << int(p.b) << "), expected ("
                                     << expected.r << ", " << expected.g << ", " << expected.b
                                     << ")";
}

// An image's ARGB pixel against a colour.
testing::AssertionResult ArgbNear(uint32_t argb, Rgb expected) {
  // Shifts bind tighter than &, so each channel is moved down first and masked afterwards:
  // 0xFF00FF00 gives (0, 255, 0). The alpha in the top byte is not compared.
  const Rgb got = {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
  if (Near(got.r, expected.r) && Near(got.g, expected.g) && Near(got.b, expected.b))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel is (" << got.r << ", " << got.g << ", " << got.b
                                     << "), expected (" << expected.r << ", " << expected.g
                                     << ", " << expected.b << ")";
}

// Each test gets its own temporary directory, but render refers to the one facade they all share.
// State a test sets there, such as the fade, outlives the test and has to be put back.
class FacadeDisplay : public testing::Test {
 protected:
  Oz3::Render& render = Oz3::GetRender();
  oztest::TempDir dir;

  // A bitmap of one colour (0xRRGGBBAA) loaded from a written picture; callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void LoadColour(Oz3::Bitmap& bitmap, uint32_t rgba, const std::string& name) {
    const std::string path = dir.file(name + ".png");
    // A failing ASSERT only returns from this helper, and the test would carry on with an unloaded
    // bitmap. That is why callers need the wrapper.
    ASSERT_TRUE(tools::WritePicture(path, tools::Picture(8, 8, rgba)));
    ASSERT_TRUE(bitmap.Load(path));
    ASSERT_TRUE(bitmap.IsReady());
  }
  // The bitmap stretched over a rectangle of the frame's target, in blend mode 0.
  static void Fill(Oz3::Bitmap& bitmap, int x, int y, int width, int height) {
    // The last two arguments are scales in 4096ths. An 8 pixel wide bitmap drawn 128 wide gets 128
    // * 4096 / 8 = 65536, sixteen times its size. The division is exact for the 8 by 8 bitmaps
    // used here; other sizes may lose a fraction.
    bitmap.Draw(x, y, 0, 0, -1, -1, 255, 0, kWhite, 0, 0, 0, width * 4096 / bitmap.GetWidth(),
                height * 4096 / bitmap.GetHeight());
  }
};

TEST_F(FacadeDisplay, InitStartsTheDeviceInTheRecordedWindow) {
  ASSERT_NE(render.GetCore(), nullptr);
  Device* device = Oz3::GetRenderDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(CRender::Current(), render.GetCore());
  int width = 0, height = 0;
  float aspect = 0;
  Oz3::GetViewportSize(width, height, aspect);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  // The two aspects are different quantities: GetViewportSize reports 1 for this window, while
  // GetAspect reports width over height, about 1.333.
  EXPECT_FLOAT_EQ(aspect, 1.0f);
  EXPECT_FLOAT_EQ(render.GetAspect(), float(kWidth) / kHeight);
}

TEST_F(FacadeDisplay, ABitmapFrameIsRenderedIntoItsImage) {
  Oz3::Bitmap red, blue, target;
  ASSERT_NO_FATAL_FAILURE(LoadColour(red, 0xFF0000FF, "red"));
  ASSERT_NO_FATAL_FAILURE(LoadColour(blue, 0x0000FFFF, "blue"));
  target.CreateTarget(128, 64);
  ASSERT_TRUE(target.IsReady());

  // Red over blue, read back through the image with rows from the top.
  render.BeginBitmapFrame(&target);
  Fill(red, 0, 0, 128, 32);
  Fill(blue, 0, 32, 128, 32);
  render.FinishFrame(true, true, 1, false);
  // The colours meet at row 32 of 64. The samples at rows 4, 30, 34 and 60 keep clear of that
  // edge, and they would come out swapped if the image were read bottom row first.
  EXPECT_TRUE(ArgbNear(target.GetPixel(64, 4), {255, 0, 0}));
  EXPECT_TRUE(ArgbNear(target.GetPixel(2, 30), {255, 0, 0}));
  EXPECT_TRUE(ArgbNear(target.GetPixel(125, 34), {0, 0, 255}));
  EXPECT_TRUE(ArgbNear(target.GetPixel(64, 60), {0, 0, 255}));

  // Drawn on the screen it stands upright.
  oztest::DrawKeptFrame([&] {
    target.Draw(100, 100, 0, 0, -1, -1, 255, 0, kWhite, 0, 0, 0, 4096, 4096);
  });
  // The target is drawn unscaled at (100, 100), so these points are its pixels (64, 10) in the red
  // half and (64, 55) in the blue half. The point at x = 90 lies left of it and must stay black.
  EXPECT_TRUE(ScreenNear(164, 110, {255, 0, 0}));
  EXPECT_TRUE(ScreenNear(164, 155, {0, 0, 255}));
  EXPECT_TRUE(ScreenNear(90, 110, {0, 0, 0}));

  // The frame was presented, so the next one starts from a cleared image...
  render.BeginBitmapFrame(&target);
  Fill(red, 0, 0, 64, 64);
  render.FinishFrame(false, false, 1, false);
  EXPECT_TRUE(ArgbNear(target.GetPixel(32, 60), {255, 0, 0}));
  // This pixel was red in the first frame and is not covered by the second, so black here proves
  // that the image was cleared in between.
  EXPECT_TRUE(ArgbNear(target.GetPixel(100, 10), {0, 0, 0}));
  // ...while one neither presented nor cleared leaves its drawing for the next frame.
  render.BeginBitmapFrame(&target);
  Fill(blue, 64, 0, 64, 64);
  render.FinishFrame(true, true, 1, false);
  // The third frame draws only the right half. Red on the left can only come from the second
  // frame, which was finished with both of its first flags false.
  EXPECT_TRUE(ArgbNear(target.GetPixel(32, 60), {255, 0, 0}));
  EXPECT_TRUE(ArgbNear(target.GetPixel(100, 10), {0, 0, 255}));
}

TEST_F(FacadeDisplay, APaddedPictureDrawsItsOwnPixelsOnly) {
  // 300 by 200: red and green above blue and white.
  tools::Picture picture(300, 200);
  // Colours are written as 0xRRGGBBAA here but read back from the bitmap as ARGB, so the top left
  // quarter's 0xFF0000FF is expected as 0xFFFF0000 below.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      picture.Set(x, y, y < 100 ? (x < 150 ? 0xFF0000FF : 0x00FF00FF)
                                : (x < 150 ? 0x0000FFFF : 0xFFFFFFFF));
  const std::string path = dir.file("quadrants.png");
  ASSERT_TRUE(tools::WritePicture(path, picture));
  Oz3::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Load(path));
  ASSERT_TRUE(bitmap.IsReady());
  Oz3::Image_low* image = bitmap.GetActiveImage();
  int width = 0, height = 0;
  image->GetSize(width, height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  // The texture is padded to the next powers of two, 300 to 512 and 200 to 256, while GetSize
  // still reports the picture.
  EXPECT_EQ(image->GetTextureWidth(), 512);
  EXPECT_EQ(image->GetTextureHeight(), 256);
  EXPECT_EQ(bitmap.GetPixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetPixel(299, 199), 0xFFFFFFFFu);
  // Column 300 exists in the 512 wide texture but not in the picture, so the bounds check must use
  // the picture's size.
  EXPECT_EQ(bitmap.GetPixel(300, 10), 0u);  // outside the picture

  oztest::DrawKeptFrame([&] {
    bitmap.Draw(20, 30, 0, 0, -1, -1, 255, 0, kWhite, 0, 0, 0, 4096, 4096);
  });
  // The quarters meet at x = 150 and y = 100. Sampling two pixels to either side avoids texels
  // that filtering may mix, and the last two samples lie just past the right and bottom edges,
  // where padding would show if it were drawn.
  EXPECT_TRUE(ScreenNear(20 + 148, 30 + 98, {255, 0, 0}));
  EXPECT_TRUE(ScreenNear(20 + 152, 30 + 98, {0, 255, 0}));
  EXPECT_TRUE(ScreenNear(20 + 148, 30 + 102, {0, 0, 255}));
  EXPECT_TRUE(ScreenNear(20 + 298, 30 + 198, {255, 255, 255}));
  EXPECT_TRUE(ScreenNear(20 + 302, 30 + 100, {0, 0, 0}));
  EXPECT_TRUE(ScreenNear(20 + 100, 30 + 202, {0, 0, 0}));
}

TEST_F(FacadeDisplay, BitmapsOfOnePictureFileShareOneImageWhileAnyHoldsIt) {
  const std::string path = dir.file("shared.png");
  ASSERT_TRUE(tools::WritePicture(path, tools::Picture(8, 8, 0xFF0000FF)));
  // Images held elsewhere in the program may already be counted, so the test compares differences
  // from this number instead of absolute counts.
  const size_t before = Oz3::Image_low::SharedFileCount();
  Oz3::Bitmap a, b, other;
  ASSERT_TRUE(a.Load(path));
  ASSERT_TRUE(b.Load(path));
  ASSERT_NO_FATAL_FAILURE(LoadColour(other, 0x0000FFFF, "other"));
  ASSERT_TRUE(a.IsReady() && b.IsReady());
  EXPECT_EQ(a.GetActiveImage(), b.GetActiveImage());
  EXPECT_NE(a.GetActiveImage(), other.GetActiveImage());
  EXPECT_EQ(a.GetActiveImage()->GetReferenceCount(), 2);
  // Three bitmaps add only two shared files, because a and b load the same path.
  EXPECT_EQ(Oz3::Image_low::SharedFileCount(), before + 2);

  // One bitmap's unload leaves the other drawing.
  a.Unload();
  EXPECT_EQ(b.GetActiveImage()->GetReferenceCount(), 1);
  oztest::DrawKeptFrame([&] { b.Draw(10, 10, 0, 0, -1, -1, 255, 0, kWhite, 1, 0, 0, 4096, 4096); });
  EXPECT_TRUE(ScreenNear(14, 14, {255, 0, 0}));

  // Once nobody holds it, the next load reads the file again.
  b.Unload();
  // Only the image of "other" is left. The shared entry has to go with its last holder, or the
  // next load would return the old picture.
  EXPECT_EQ(Oz3::Image_low::SharedFileCount(), before + 1);
  // The same path now holds green instead of red, so a load served from a leftover image would
  // show up in the pixel check.
  ASSERT_TRUE(tools::WritePicture(path, tools::Picture(8, 8, 0x00FF00FF)));
  ASSERT_TRUE(a.Load(path));
  ASSERT_TRUE(a.IsReady());
  EXPECT_EQ(a.GetPixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(a.GetActiveImage()->GetReferenceCount(), 1);
}

TEST_F(FacadeDisplay, ASmallPictureStretchedCoversItsRectangleInItsOwnColour) {
  Oz3::Bitmap small;
  ASSERT_TRUE(tools::WritePicture(dir.file("small.png"), tools::Picture(4, 4, 0x3060C0FF)));
  ASSERT_TRUE(small.Load(dir.file("small.png")));
  ASSERT_TRUE(small.IsReady());
  oztest::DrawKeptFrame([&] {
    small.DrawStretched(100, 50, 300, 200, 255, 0, kWhite, 1, 2048, 2048, 4096, 4096);
  });
  // The rectangle covers x from 100 to 399 and y from 50 to 249, both ends included. The corners
  // are the sensitive points: sampling beyond the 4 by 4 picture would mix in a foreign colour
  // there first. Naming std::pair once is enough, as the other braces take their type from the
  // first element.
  for (auto [x, y] : {std::pair{100, 50}, {399, 50}, {100, 249}, {399, 249}, {250, 150}})
    EXPECT_TRUE(ScreenNear(x, y, {0x30, 0x60, 0xC0})) << x << ", " << y;
  // One point lies a single pixel outside each side, so a rectangle grown by one in any direction
  // fails.
  for (auto [x, y] : {std::pair{99, 150}, {400, 150}, {250, 49}, {250, 250}})
    EXPECT_TRUE(ScreenNear(x, y, {0, 0, 0})) << x << ", " << y;
}

// The texture knows when none of its texels is translucent; padding is clear.
TEST_F(FacadeDisplay, ALoadedTextureIsOpaqueOnlyWithoutATranslucentTexel) {
  tools::Picture spotted(8, 8, 0x204060FF);
  // An alpha of 0xFE, just one step below full, in a single texel is enough to make the texture
  // count as not opaque.
  spotted.Set(5, 6, 0x204060FE);
  struct Case {
    const char* name;
    tools::Picture picture;
    bool opaque;
  };
  const Case cases[] = {
      {"flat", tools::Picture(8, 8, 0x204060FF), true},
      {"one translucent texel", spotted, false},
      {"padded to 512 x 256", tools::Picture(300, 200, 0x204060FF), false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".png");
    ASSERT_TRUE(tools::WritePicture(path, c.picture));
    Oz3::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Load(path)) << c.name;
    ASSERT_TRUE(bitmap.IsReady());
    CRender::Image* texture = bitmap.GetTextureObject();
    ASSERT_TRUE(texture && texture->texture) << c.name;
    EXPECT_EQ(texture->texture->opaque != 0, c.opaque) << c.name;
  }
}

TEST_F(FacadeDisplay, AFadeFromBlackReachesThePictureColour) {
  Oz3::Bitmap background;
  ASSERT_NO_FATAL_FAILURE(LoadColour(background, 0xC86432FF, "background"));  // 200, 100, 50
  const Rgb colour = {200, 100, 50};
  // Moves a channel from its own value towards black or white by the given share. At a fade of
  // -0.75 the blue of 50 becomes 12.5, rounded to 13; at 0.5 the red of 200 becomes 227.5, rounded
  // to 228.
  auto mix = [](int from, int to, float amount) {
    return static_cast<int>(std::lround(from + (to - from) * amount));
  };
  for (float fade : {-1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(fade);
    render.SetFade(fade, 0);
    oztest::DrawKeptFrame([&] { Fill(background, 0, 0, kWidth, kHeight); });
    // The sign picks the target and the size the amount: -1 is fully black, 0 shows the picture
    // unchanged and 1 is fully white.
    const int towards = fade < 0 ? 0 : 255;
    const float amount = std::fabs(fade);
    const Rgb expected = {mix(colour.r, towards, amount), mix(colour.g, towards, amount),
                          mix(colour.b, towards, amount)};
    for (auto [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}})
      EXPECT_TRUE(ScreenNear(x, y, expected));
  }
  // The fade stays in the shared facade, so without this reset the tests that follow would draw
  // faded.
  render.SetFade(0, 0);
}

// ---- Text ---------------------------------------------------------------------------------

struct WrittenFont {
  tools::FontForm form;
  const char* name;
};
// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const WrittenFont& font, std::ostream* out) { *out << font.name; }

class FontDisplay : public FacadeDisplay, public testing::WithParamInterface<WrittenFont> {
 protected:
  void SetUp() override {
    image = dir.file("font.png");
    const std::string data = dir.file("font.data");
    ASSERT_TRUE(tools::WriteFont(image, data, GetParam().form));
    ASSERT_TRUE(font.Load(image, data));
    ASSERT_TRUE(font.IsReady());
    // The image just written is read back to serve as the reference for the screen comparison,
    // independently of what the engine made of the same file.
    picture = tools::ReadPicture(image);
    ASSERT_GT(picture.width, 0);
  }

  // Draws the text at (x, y) in white over black and compares the screen with the glyph
  // cells of the written image, placed where the pen moves; everything between the
  // measured end and a margin beyond it must stay black. Returns the mismatches.
  int DrawAndCompare(const std::u16string& text, int x, int y) {
    oztest::DrawKeptFrame([&] {
      font.DrawString(text.c_str(), x, y, 0, 0, 255, kWhite, 0, 1, 0, 0, -1, -1, 4096, 4096);
    });
    const int height = font.GetLineHeight();
    int mismatches = 0;
    auto expect = [&](int sx, int sy, int level) {
      const oztest::Pixel p = oztest::ReadBackPixel(sx, kHeight - 1 - sy);
      if (Near(p.r, level) && Near(p.g, level) && Near(p.b, level)) return;
      // Every mismatch is counted, but only the first five are reported, so a misplaced line does
      // not flood the log with one failure per pixel.
      if (++mismatches <= 5)
        ADD_FAILURE() << "screen (" << sx << ", " << sy << ") is " << int(p.r) << ", expected "
                      << level;
    };
    int pen = x;
    for (char16_t code : text) {
      const Oz3::Glyph* g = font.FindGlyph(code);
      // ASSERT cannot be used in a function that returns a value. A missing glyph is reported and
      // skipped without moving the pen, so the rest of the text is still compared.
      EXPECT_NE(g, nullptr) << "no glyph for " << int(code);
      if (!g) continue;
      // The low byte of a picture's pixel is its alpha. White text blended over black turns that
      // alpha into an equal grey in all three channels: 128 in the cell is expected as 128 on the
      // screen.
      for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < g->width; ++dx)
          expect(pen + dx, y + dy, picture.Get(g->x + dx, g->y + dy) & 0xFF);
      pen += g->width;
    }
    EXPECT_EQ(pen - x, font.MeasureString(text.c_str(), 0, 4096));
    // The frame of samples reaches two rows above and below the line. The pen now stands on the
    // first column after the last glyph, so that column must already be black.
    for (int dy = -2; dy < height + 2; ++dy)
      for (int sx : {x - 2, x - 1, pen, pen + 1, pen + 4}) expect(sx, y + dy, 0);
    return mismatches;
  }

  // Whether two glyphs' cells differ anywhere.
  bool CellsDiffer(const Oz3::Glyph& a, const Oz3::Glyph& b) const {
    // Unequal widths settle the question at once and allow the loops to use the width of a for
    // both cells.
    if (a.width != b.width) return true;
    for (int dy = 0; dy < font.GetLineHeight(); ++dy)
      for (int dx = 0; dx < a.width; ++dx)
        if (picture.Get(a.x + dx, a.y + dy) != picture.Get(b.x + dx, b.y + dy)) return true;
    return false;
  }

  std::string image;
  tools::Picture picture;
  Oz3::Font font;
};

TEST_P(FontDisplay, ALineOfTextPutsItsGlyphsWhereMeasuringSays) {
  EXPECT_EQ(DrawAndCompare(u"Brixel: 1001 maps!", 37, 101), 0);
}

TEST_P(FontDisplay, AccentedLettersOfTheFourOtherLanguagesShow) {
  const struct {
    const char* language;
    std::u16string text;
    // The two strings are matched index by index, such as ö with o, and must have the same length.
    // Each accented letter has to be a single UTF-16 unit, because FindGlyph takes one char16_t.
    std::u16string accented, plain;  // each accented letter and the letter under it
  } cases[] = {
      {"German", u"Größe, Übung, Mädchen", u"öÜä", u"oUa"},
      {"French", u"Été, déjà, garçon, où", u"Ééçàù", u"Eecau"},
      {"Spanish", u"¿Mañana? ¡Sí, canción!", u"ñíó", u"nio"},
      {"Italian", u"Perché più città", u"éùà", u"eua"},
  };
  int y = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(DrawAndCompare(c.text, 12, y), 0);
    y += font.GetLineHeight() + 8;
    for (size_t i = 0; i < c.accented.size(); ++i) {
      const Oz3::Glyph* accented = font.FindGlyph(c.accented[i]);
      const Oz3::Glyph* plain = font.FindGlyph(c.plain[i]);
      ASSERT_NE(accented, nullptr);
      ASSERT_NE(plain, nullptr);
      // Comparing the screen with the font's own cells would also pass if the accent were missing
      // from both, so the accented cell must differ from that of its plain letter.
      EXPECT_TRUE(CellsDiffer(*accented, *plain)) << int(c.accented[i]);
    }
  }
}

// Runs each FontDisplay test once per font form. The returned names become part of the test names,
// so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(BothForms, FontDisplay,
                         testing::Values(WrittenFont{tools::FontForm::kText, "Text"},
                                         WrittenFont{tools::FontForm::kCodeList, "CodeList"}),
                         [](const testing::TestParamInfo<WrittenFont>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
