/*
 * Checks the font and picture writers by rendering fonts in memory and comparing the cells, pixels
 * and encoded tables with each other. Atlas and strip are the two layouts: the atlas is described
 * by a text table, the strip by marker pixels in the picture and a list of codes. The last two
 * tests go through files in a temporary folder and read the pictures back, so they cover writer
 * and reader together.
 */
#include "tools/font_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "tests/support/temp_dir.h"

namespace {

using tools::RenderedFont;

tools::FontSpec Spec(int pixelSize, std::vector<uint16_t> codes = {}) {
  tools::FontSpec spec;
  spec.pixelSize = pixelSize;
  spec.codes = std::move(codes);
  return spec;
}

// Only the low byte of a pixel counts, and it must exceed 128, so a cell holding nothing but faint
// edges passes for empty.
bool CellHasInk(const RenderedFont& f, const tools::GlyphCell& c) {
  for (int y = c.y; y < c.y + f.lineHeight; ++y)
    for (int x = c.x; x < c.x + c.width; ++x)
      if ((f.image.Get(x, y) & 0xFF) > 128) return true;
  return false;
}

TEST(FontWriter, AtlasCoversLatin1InDisjointCells) {
  RenderedFont f = tools::RenderFontAtlas({});
  ASSERT_EQ(f.cells.size(), tools::Latin1Codes().size());
  EXPECT_GT(f.lineHeight, 10);
  std::set<std::pair<int, int>> used;
  for (const auto& c : f.cells) {
    ASSERT_LE(c.x + c.width, f.image.width) << c.code;
    ASSERT_LE(c.y + f.lineHeight, f.image.height) << c.code;
    // Cells in a row share their top, so column and top together identify a strip of the atlas.
    // Cells at x 0 width 5 and x 4 width 3 in one row would both insert column 4, and the second
    // insert fails.
    for (int x = c.x; x < c.x + c.width; ++x) EXPECT_TRUE(used.insert({x, c.y}).second) << c.code;
  }
  for (size_t i = 1; i < f.cells.size(); ++i) EXPECT_LT(f.cells[i - 1].code, f.cells[i].code);
  auto cell = [&](uint16_t code) {
    for (const auto& c : f.cells)
      if (c.code == code) return c;
    return tools::GlyphCell{};
  };
  EXPECT_FALSE(CellHasInk(f, cell(' ')));
  // The accented letters the five languages need are real glyphs.
  for (uint16_t code : {u'A', u'ä', u'ß', u'é', u'ñ', u'ç', u'ò', u'¿'}) EXPECT_TRUE(CellHasInk(f, cell(code))) << code;
}

TEST(FontWriter, TextTableListsEveryCell) {
  RenderedFont f = tools::RenderFontAtlas(Spec(12, {'b', 'a', 'c'}));
  const std::string text = tools::FontDataText(f);
  int height = 0, count = 0, used = 0;
  // %n stores the characters read so far but is not counted in the result, hence 2 here and 4 for
  // each cell below.
  ASSERT_EQ(std::sscanf(text.c_str(), "%d%d%n", &height, &count, &used), 2);
  EXPECT_EQ(height, f.lineHeight);
  ASSERT_EQ(count, 3);
  const char* p = text.c_str() + used;
  for (const auto& c : f.cells) {
    int code, x, y, w, n;
    ASSERT_EQ(std::sscanf(p, "%d%d%d%d%n", &code, &x, &y, &w, &n), 4);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(w, c.width);
    p += n;
  }
  EXPECT_EQ(f.cells[0].code, 'a');  // ascending, as the engine's search needs
}

TEST(FontWriter, StripMarksTheEndOfEachCell) {
  RenderedFont f = tools::RenderFontStrip(Spec(14, {'i', 'W', '1'}));
  ASSERT_EQ(f.cells.size(), 3u);
  EXPECT_EQ(f.image.height, f.lineHeight);
  EXPECT_EQ(f.image.Get(0, 0), tools::kFontMarkerColour);
  // Every marker below row 0 sits in the column right after a cell, nowhere else.
  std::set<int> markerColumns;
  // Row 0 is left out because its first pixel has the marker colour too, without ending a cell.
  for (int x = 0; x < f.image.width; ++x)
    for (int y = 1; y < f.image.height; ++y)
      if (f.image.Get(x, y) == tools::kFontMarkerColour) markerColumns.insert(x);
  std::set<int> cellEnds;
  int previous = 0;
  for (const auto& c : f.cells) {
    // One column separates neighbours: a first cell of width 4 starts at 1, its marker stands at 5
    // and the next cell starts at 6.
    EXPECT_EQ(c.x, previous + 1);
    cellEnds.insert(c.x + c.width);
    previous = c.x + c.width;
  }
  EXPECT_EQ(markerColumns, cellEnds);
  const auto codes = tools::FontDataCodeList(f);
  ASSERT_EQ(codes.size(), 2u + 2 * 3);
  // Two values precede the codes, then each code takes two, low byte first. Sorted, '1' (49) comes
  // before 'W' and 'i', so the values are 49 and 0.
  EXPECT_EQ(codes[2] | codes[3] << 8, '1');
  // No more than three line feeds up front: the engine must not take it for the text form.
  int feeds = 0;
  for (size_t i = 0; i < codes.size() && i < 100; ++i) feeds += codes[i] == 10;
  EXPECT_LT(feeds, 4);
}

TEST(FontWriter, WritesFilesTheImageLibraryReads) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteFont(dir.file("f/font.png"), dir.file("f/font.data"), tools::FontForm::kText));
  tools::Picture back = tools::ReadPicture(dir.file("f/font.png"));
  RenderedFont f = tools::RenderFontAtlas({});
  ASSERT_EQ(back.width, f.image.width);
  ASSERT_EQ(back.height, f.image.height);
  EXPECT_EQ(back.rgba, f.image.rgba);
  tools::FontSpec missing;
  missing.typeface = dir.file("missing.ttf");
  EXPECT_FALSE(tools::WriteFont(dir.file("x.png"), dir.file("x.data"), tools::FontForm::kText, missing));
}

TEST(ImageWriter, RowsTopFirstInEveryFormat) {
  oztest::TempDir dir;
  tools::Picture p(5, 3, 0x000000FF);
  // Opposite corners in different colours expose a flipped row order, and pure red exposes swapped
  // red and blue channels.
  p.Set(0, 0, 0xFF0000FF);
  p.Set(4, 2, 0x00FF00FF);
  for (const char* name : {"a.png", "a.bmp", "a.tga"}) {
    ASSERT_TRUE(tools::WritePicture(dir.file(name), p)) << name;
    tools::Picture back = tools::ReadPicture(dir.file(name));
    ASSERT_EQ(back.width, 5) << name;
    EXPECT_EQ(back.Get(0, 0), 0xFF0000FFu) << name;
    EXPECT_EQ(back.Get(4, 2), 0x00FF00FFu) << name;
  }
  ASSERT_TRUE(tools::WritePicture(dir.file("a.jpg"), p));  // lossy: only the size is exact
  EXPECT_EQ(tools::ReadPicture(dir.file("a.jpg")).height, 3);
  EXPECT_FALSE(tools::WritePicture(dir.file("a.xyz"), p));
}

}  // namespace
