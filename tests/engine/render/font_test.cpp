// Glyph fonts without a display: both ".data" forms read from the writer's fixtures, broken
// tables, the glyph search, and what drawing and measuring a string hand to the bitmap.
#include "engine/render/font.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/render/image_support.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/font_writer.h"

namespace {

using Oz3::Glyph;
using Oz3::GlyphTable;

// The writer's pixels (0xRRGGBBAA) as the engine reads them (ARGB).
uint32_t Argb(uint32_t rgba) { return rgba >> 8 | rgba << 24; }

std::function<uint32_t(int, int)> PixelsOf(const tools::Picture& picture) {
  return [&picture](int x, int y) { return Argb(picture.Get(x, y)); };
}

void ExpectCells(const GlyphTable& table, const tools::RenderedFont& font) {
  EXPECT_EQ(table.lineHeight, font.lineHeight);
  ASSERT_EQ(table.glyphs.size(), font.cells.size());
  for (size_t i = 0; i < font.cells.size(); ++i) {
    const auto& c = font.cells[i];
    const Glyph& g = table.glyphs[i];
    EXPECT_EQ(g.code, c.code);
    EXPECT_EQ(g.x, c.x) << c.code;
    EXPECT_EQ(g.y, c.y) << c.code;
    EXPECT_EQ(g.width, c.width) << c.code;
  }
}

bool ParseText(const std::string& text, GlyphTable& table, std::string& problem) {
  return Oz3::ParseTextFontData(text.c_str(), text.size(), table, problem);
}

// ---- The two forms ----------------------------------------------------------------------

TEST(FontData, TextFormReadsTheWritersTable) {
  const tools::RenderedFont font = tools::RenderFontAtlas({});
  const std::string text = tools::FontDataText(font);
  ASSERT_TRUE(Oz3::IsTextFontData(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  GlyphTable table;
  std::string problem;
  ASSERT_TRUE(ParseText(text, table, problem)) << problem;
  ExpectCells(table, font);
}

TEST(FontData, CodeListFormReadsTheCellsFromTheMarkers) {
  const tools::RenderedFont font = tools::RenderFontStrip({});
  const std::vector<uint8_t> bytes = tools::FontDataCodeList(font);
  ASSERT_FALSE(Oz3::IsTextFontData(bytes.data(), bytes.size()));
  const std::vector<uint16_t> codes = Oz3::ReadCodeListFontData(bytes.data(), bytes.size());
  ASSERT_EQ(codes.size(), font.cells.size());
  const GlyphTable table =
      Oz3::BuildCodeListTable(codes, font.image.width, font.image.height, PixelsOf(font.image));
  ExpectCells(table, font);
  EXPECT_EQ(table.lineHeight, font.image.height);
}

TEST(FontData, FourLineFeedsInTheFirstHundredBytesMakeTheTextForm) {
  std::string text = "1\n2\n3\n";
  EXPECT_FALSE(Oz3::IsTextFontData(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  text += "4\n";
  EXPECT_TRUE(Oz3::IsTextFontData(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  std::string late(97, ' ');
  late += "\n\n\n\n\n";  // the fourth and fifth stand beyond byte 100
  EXPECT_FALSE(Oz3::IsTextFontData(reinterpret_cast<const uint8_t*>(late.data()), late.size()));
}

TEST(FontData, BrokenTextTablesAreRefused) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"only a line height", "20\n\n\n\n"},
      {"no numbers", "height count\n\n\n\n"},
      {"a negative count", "20 -1\n\n\n\n"},
      {"a count beyond the text", "20 1000000\n1 2 3 4\n\n\n"},
      {"a glyph of three numbers", "20 2\n65 0 0 10\n66 10 0\n\n\n\n\n\n\n\n"},
      {"a number too large for an int", "20 1\n99999999999 0 0 1\n\n\n"},
      {"a code beyond 16 bits", "20 1\n70000 0 0 1\n\n\n"},
      {"a negative width", "20 1\n65 0 0 -1\n\n\n"},
      {"two signs", "20 1\n65 0 0 +-1\n\n\n"},
  };
  for (const auto& c : cases) {
    GlyphTable table;
    std::string problem;
    EXPECT_FALSE(ParseText(c.text, table, problem)) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
  }
}

TEST(FontData, TheTextEndsWhereTheBytesEnd) {
  // The bytes beyond the length given must not be read as part of the last number.
  GlyphTable table;
  std::string problem;
  const std::string cut = "20 1\n65 100 200 3";
  EXPECT_FALSE(Oz3::ParseTextFontData(cut.c_str(), cut.size() - 1, table, problem));
  const std::string longer = "20 1\n65 100 200 39";
  ASSERT_TRUE(Oz3::ParseTextFontData(longer.c_str(), longer.size() - 1, table, problem))
      << problem;
  ASSERT_EQ(table.glyphs.size(), 1u);
  EXPECT_EQ(table.glyphs[0].width, 3);
}

TEST(FontData, OnlyCellsWiderThanZeroBecomeGlyphs) {
  // Column 0 carries the marker at (0, 0) and one more below it; column 4 has two markers;
  // column 7 ends a cell of two pixels.
  const uint32_t marker = 0xFFFF00FF, ink = 0xFFFFFFFF;
  tools::Picture picture(12, 4, 0x00000000);
  picture.Set(0, 0, marker);
  picture.Set(0, 3, marker);  // cell 'A': empty (column 0)
  picture.Set(4, 1, marker);  // cell 'B': columns 1 to 3
  picture.Set(4, 2, marker);  // cell 'C': empty (same column)
  picture.Set(7, 3, marker);  // cell 'D': columns 5 and 6
  picture.Set(9, 1, ink);
  const std::vector<uint16_t> codes = {'A', 'B', 'C', 'D', 'E'};  // 'E' gets no cell
  auto argb = [&](int x, int y) { return Argb(picture.Get(x, y)); };
  const GlyphTable table = Oz3::BuildCodeListTable(codes, 12, 4, argb);
  ASSERT_EQ(table.glyphs.size(), 2u);
  EXPECT_EQ(table.glyphs[0].code, 'B');
  EXPECT_EQ(table.glyphs[0].x, 1);
  EXPECT_EQ(table.glyphs[0].width, 3);
  EXPECT_EQ(table.glyphs[1].code, 'D');
  EXPECT_EQ(table.glyphs[1].x, 5);
  EXPECT_EQ(table.glyphs[1].width, 2);
  EXPECT_EQ(table.lineHeight, 4);

  // Markers beyond the last code are ignored; the table comes out by ascending code.
  const GlyphTable two = Oz3::BuildCodeListTable({'z', 'B'}, 12, 4, argb);
  ASSERT_EQ(two.glyphs.size(), 1u);
  EXPECT_EQ(two.glyphs[0].code, 'B');
  const GlyphTable sorted = Oz3::BuildCodeListTable({'A', 'z', 'C', 'b'}, 12, 4, argb);
  ASSERT_EQ(sorted.glyphs.size(), 2u);
  EXPECT_EQ(sorted.glyphs[0].code, 'b');
  EXPECT_EQ(sorted.glyphs[1].code, 'z');

  // A code listed twice keeps its last cell, even an empty one.
  const GlyphTable again = Oz3::BuildCodeListTable({'z', 'B', 'C', 'z'}, 12, 4, argb);
  ASSERT_EQ(again.glyphs.size(), 2u);
  EXPECT_EQ(again.glyphs[1].code, 'z');
  EXPECT_EQ(again.glyphs[1].x, 5);
  EXPECT_EQ(again.glyphs[1].width, 2);
  const GlyphTable lost = Oz3::BuildCodeListTable({'B', 'z', 'B'}, 12, 4, argb);
  ASSERT_EQ(lost.glyphs.size(), 1u);
  EXPECT_EQ(lost.glyphs[0].code, 'z');
}

TEST(FontData, OddSizedCodeListsDropTheLastByte) {
  const uint8_t bytes[] = {0, 0, 'A', 0, 0x20, 0x01, 7};
  EXPECT_EQ(Oz3::ReadCodeListFontData(bytes, sizeof bytes), (std::vector<uint16_t>{'A', 0x120}));
  EXPECT_TRUE(Oz3::ReadCodeListFontData(bytes, 1).empty());
}

// ---- Loading -------------------------------------------------------------------------------

TEST(FontLoad, BrokenOrMissingFilesLeaveTheFontEmpty) {
  oztest::TempDir dir;
  Oz3::Font font;
  GlyphTable table;
  table.lineHeight = 10;
  table.glyphs = {{'A', 0, 0, 5}};
  font.Adopt(new oztest::RecordingImage(8, 8), table);
  ASSERT_TRUE(font.IsReady());

  EXPECT_FALSE(font.Load(dir.file("font.png"), dir.file("missing.data")));
  EXPECT_FALSE(font.IsReady());
  EXPECT_EQ(font.GetGlyphCount(), 0);

  ASSERT_TRUE(tools::WriteTextFile(dir.file("empty.data"), ""));
  EXPECT_FALSE(font.Load(dir.file("font.png"), dir.file("empty.data")));
  ASSERT_TRUE(tools::WriteTextFile(dir.file("broken.data"), "20 5\n65 0 0 9\n\n\n\n"));
  EXPECT_FALSE(font.Load(dir.file("font.png"), dir.file("broken.data")));
  // A good table without its image fails as a whole.
  ASSERT_TRUE(tools::WriteTextFile(dir.file("good.data"), "20 1\n65 0 0 9\n\n\n\n"));
  EXPECT_FALSE(font.Load(dir.file("missing.png"), dir.file("good.data")));
  EXPECT_EQ(font.GetGlyphCount(), 0);
  EXPECT_EQ(font.GetLineHeight(), 0);
}

// ---- Finding, drawing and measuring ----------------------------------------------------------

class FontDraw : public testing::Test {
 protected:
  // Glyphs 'A' (10 wide), 'B' (6), 'i' (3) and line feed (4) of a 12-pixel line.
  FontDraw() {
    GlyphTable table;
    table.lineHeight = 12;
    table.glyphs = {{10, 60, 0, 4}, {'A', 0, 0, 10}, {'B', 10, 0, 6}, {'i', 16, 12, 3}};
    image = new oztest::RecordingImage(64, 32);
    font.Adopt(image, table);
  }

  oztest::ScopedFrameRender frame;
  Oz3::Font font;
  oztest::RecordingImage* image;
};

TEST_F(FontDraw, FindGlyphSearchesBySortedCode) {
  for (uint16_t code : {uint16_t{10}, uint16_t{'A'}, uint16_t{'B'}, uint16_t{'i'}}) {
    const Glyph* g = font.FindGlyph(code);
    ASSERT_NE(g, nullptr) << code;
    EXPECT_EQ(g->code, code);
  }
  for (uint16_t code : {uint16_t{0}, uint16_t{'C'}, uint16_t{'z'}, uint16_t{0xFFFF}})
    EXPECT_EQ(font.FindGlyph(code), nullptr) << code;

  // A table out of code order hides some of its glyphs from the search.
  Oz3::Font unsorted;
  GlyphTable table;
  table.glyphs = {{'C', 0, 0, 1}, {'A', 0, 0, 1}, {'B', 0, 0, 1}, {'D', 0, 0, 1}};
  unsorted.Adopt(new oztest::RecordingImage(4, 4), table);
  int found = 0;
  for (uint16_t code : {'A', 'B', 'C', 'D'}) found += unsorted.FindGlyph(code) != nullptr;
  EXPECT_LT(found, 4);
}

TEST_F(FontDraw, DrawStringMovesThePenByWidthSpacingAndScale) {
  const char16_t text[] = u"AqB\ni";
  const char16_t* end = font.DrawString(text, 100, 50, 2, 3, 255, 0xFF00FF00, 0, 1, 0, 0, -1,
                                        -1, 8192, 2048);
  EXPECT_EQ(end, text + 5);
  // A, B, the line feed's own glyph, then i on the next line; 'q' has no glyph.
  ASSERT_EQ(image->blits.size(), 4u);
  const auto& a = image->blits[0];
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 50);
  EXPECT_EQ(a.sourceX, 0);
  EXPECT_EQ(a.width, 10);
  EXPECT_EQ(a.height, 12);
  EXPECT_EQ(a.colour, 0xFF00FF00u);
  EXPECT_EQ(a.rotation, 0);
  EXPECT_EQ(a.pivotX, 0);
  EXPECT_EQ(a.scaleX, 8192);
  EXPECT_EQ(a.scaleY, 2048);
  EXPECT_EQ(image->blits[1].x, 100 + (10 + 2) * 2);
  EXPECT_EQ(image->blits[1].sourceX, 10);
  EXPECT_EQ(image->blits[2].x, 100 + 24 + (6 + 2) * 2);  // the line feed is drawn first
  EXPECT_EQ(image->blits[2].y, 50);
  EXPECT_EQ(image->blits[3].x, 100);
  EXPECT_EQ(image->blits[3].y, 50 + (12 + 3) / 2);
  EXPECT_EQ(image->blits[3].sourceY, 12);
}

TEST_F(FontDraw, WideTextsDrawLikeSixteenBitOnes) {
  const wchar_t text[] = L"AB";
  EXPECT_EQ(font.DrawString(text, 0, 0, 0, 0, 255, 0xFFFFFFFF, 0, 1, 0, 0, -1, -1, 4096, 4096),
            text + 2);
  ASSERT_EQ(image->blits.size(), 2u);
  EXPECT_EQ(image->blits[1].x, 10);
  EXPECT_EQ(font.MeasureString(L"AB", 1, 4096), 18);
}

TEST_F(FontDraw, ClippingCutsTheCellAndMovesTheSource) {
  // Clip from x 105 to 200 and y 0 to 56: 'A' at (100, 50) keeps columns 5 to 9, rows 0 to 5.
  font.DrawString(u"A", 100, 50, 0, 0, 255, 0xFFFFFFFF, 0, 1, 105, 0, 95, 56, 4096, 4096);
  ASSERT_EQ(image->blits.size(), 1u);
  const auto& cut = image->blits[0];
  EXPECT_EQ(cut.x, 105);
  EXPECT_EQ(cut.y, 50);
  EXPECT_EQ(cut.sourceX, 5);
  EXPECT_EQ(cut.sourceY, 0);
  EXPECT_EQ(cut.width, 5);
  EXPECT_EQ(cut.height, 6);
  // Wholly outside: nothing; a clip of negative width: no clipping at all.
  font.DrawString(u"A", 0, 0, 0, 0, 255, 0xFFFFFFFF, 0, 1, 105, 0, 95, 56, 4096, 4096);
  EXPECT_EQ(image->blits.size(), 1u);
  font.DrawString(u"A", 0, 0, 0, 0, 255, 0xFFFFFFFF, 0, 1, 105, 0, -1, 56, 4096, 4096);
  ASSERT_EQ(image->blits.size(), 2u);
  EXPECT_EQ(image->blits[1].width, 10);
}

TEST_F(FontDraw, MeasureStringGivesTheWidestLine) {
  EXPECT_EQ(font.MeasureString(u"AB", 0, 4096), 16);
  EXPECT_EQ(font.MeasureString(u"B\nAAB", 1, 4096), 11 + 11 + 7);
  // This font has a glyph for the line feed, which advances its line before the break.
  EXPECT_EQ(font.MeasureString(u"AAB\nB", 1, 4096), 29 + 5);
  EXPECT_EQ(font.MeasureString(u"A", 0, 2048), 5);
  EXPECT_EQ(font.MeasureString(u"", 0, 4096), 0);
  EXPECT_EQ(font.MeasureString(u"qqq", 0, 4096), 0);
}

TEST(FontNotReady, DrawsAndMeasuresNothing) {
  Oz3::Font font;
  EXPECT_EQ(font.DrawString(u"A", 0, 0, 0, 0, 255, 0, 0, 1, 0, 0, -1, -1, 4096, 4096), nullptr);
  EXPECT_EQ(font.MeasureString(u"A", 0, 4096), 0);
  EXPECT_EQ(font.FindGlyph('A'), nullptr);
}

}  // namespace
