/*
 * Renders a typeface through FreeType into coverage bitmaps, lays them out in one image and writes
 * a table of where each glyph went. Both layouts start from the same sorted list of glyphs, and
 * the table writers walk the cells in that order. A failed rendering comes back as a font without
 * cells, which WriteFont tests before it writes either file.
 */
#include "tools/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "tools/byte_writer.h"

namespace tools {

const char* const kDefaultTypeface = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

struct Glyph {
  uint16_t code;
  int advance;  // cell width
  int left, top;  // bitmap offset from the pen, and above the baseline
  int w, h;
  std::vector<uint8_t> coverage;
};

// The face goes before the library that owns it; the null checks let a half-finished setup unwind.
struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Renders each code; the line height and baseline come from the face's metrics.
bool RenderGlyphs(const FontSpec& spec, std::vector<Glyph>& glyphs, int& lineHeight, int& ascent) {
  Face f;
  if (FT_Init_FreeType(&f.library) || FT_New_Face(f.library, spec.typeface.c_str(), 0, &f.face) ||
      FT_Set_Pixel_Sizes(f.face, 0, spec.pixelSize))
    return false;
  // FreeType gives these metrics in 1/64 pixel, and the descender is negative: 1216 and -320 make
  // an ascent of 19 and a line height of 24.
  ascent = static_cast<int>(f.face->size->metrics.ascender >> 6);
  lineHeight = static_cast<int>((f.face->size->metrics.ascender - f.face->size->metrics.descender) >> 6);
  std::vector<uint16_t> codes = spec.codes.empty() ? Latin1Codes() : spec.codes;
  // Sorting gives the ascending order both tables rely on, and unique removes only neighbours, so
  // it has to come second.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  for (uint16_t code : codes) {
    if (FT_Load_Char(f.face, code, FT_LOAD_RENDER)) return false;
    FT_GlyphSlot slot = f.face->glyph;
    Glyph g;
    g.code = code;
    // A glyph with no advance still gets a cell one pixel wide.
    g.advance = std::max(1, static_cast<int>(slot->advance.x >> 6));
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = static_cast<int>(slot->bitmap.width);
    g.h = static_cast<int>(slot->bitmap.rows);
    g.coverage.resize(size_t(g.w) * g.h);
    // FreeType's rows are pitch bytes apart, which can be more than the width; the copy is packed.
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) g.coverage[size_t(y) * g.w + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    glyphs.push_back(std::move(g));
  }
  return true;
}

// Draws the glyph's coverage into its cell, clipped to the cell.
void Blit(Picture& image, const Glyph& g, int cellX, int cellY, int lineHeight, int ascent, uint32_t colour) {
  // With an ascent of 19 and a top of 14 the bitmap starts 5 rows down its cell. Clipping keeps
  // overhanging pixels out of the neighbours and off the strip's marker columns.
  for (int y = 0; y < g.h; ++y) {
    int py = cellY + ascent - g.top + y;
    if (py < cellY || py >= cellY + lineHeight) continue;
    for (int x = 0; x < g.w; ++x) {
      int px = cellX + g.left + x;
      if (px < cellX || px >= cellX + g.advance) continue;
      uint32_t alpha = (colour & 0xFF) * g.coverage[size_t(y) * g.w + x] / 255;
      if (alpha) image.Set(px, py, (colour & 0xFFFFFF00) | alpha);
    }
  }
}

int NextPowerOfTwo(int v) {
  // 100 gives 128, and 128 stays 128.
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

}  // namespace

std::vector<uint16_t> Latin1Codes() {
  std::vector<uint16_t> codes;
  for (uint16_t c = 32; c <= 126; ++c) codes.push_back(c);
  for (uint16_t c = 160; c <= 255; ++c) codes.push_back(c);
  return codes;
}

RenderedFont RenderFontAtlas(const FontSpec& spec) {
  std::vector<Glyph> glyphs;
  int lineHeight = 0, ascent = 0;
  RenderedFont font;
  if (!RenderGlyphs(spec, glyphs, lineHeight, ascent)) return font;
  constexpr int kWidth = 512;
  int x = 0, y = 0;
  for (const Glyph& g : glyphs) {
    // A cell is not split: at x 505 an advance of 10 would pass 512, so it opens the next row.
    if (x + g.advance > kWidth) {
      x = 0;
      y += lineHeight;
    }
    font.cells.push_back({g.code, uint16_t(x), uint16_t(y), uint16_t(g.advance)});
    x += g.advance;
  }
  font.lineHeight = lineHeight;
  // The height is known only after the layout: three rows of 24 need 72 pixels and get 128.
  font.image = Picture(kWidth, NextPowerOfTwo(y + lineHeight), spec.colour & 0xFFFFFF00);
  for (size_t i = 0; i < glyphs.size(); ++i)
    Blit(font.image, glyphs[i], font.cells[i].x, font.cells[i].y, lineHeight, ascent, spec.colour);
  return font;
}

RenderedFont RenderFontStrip(const FontSpec& spec) {
  std::vector<Glyph> glyphs;
  int lineHeight = 0, ascent = 0;
  RenderedFont font;
  if (!RenderGlyphs(spec, glyphs, lineHeight, ascent)) return font;
  // Column 0 carries the marker at (0, 0); each cell is followed by its marker column.
  int width = 1;
  // Advances of 5 and 7 make 15 columns: cells at 1 and 7, markers at 6 and 14.
  for (const Glyph& g : glyphs) width += g.advance + 1;
  font.lineHeight = lineHeight;
  font.image = Picture(width, lineHeight, spec.colour & 0xFFFFFF00);
  font.image.Set(0, 0, kFontMarkerColour);
  int x = 1;
  for (const Glyph& g : glyphs) {
    font.cells.push_back({g.code, uint16_t(x), 0, uint16_t(g.advance)});
    Blit(font.image, g, x, 0, lineHeight, ascent, spec.colour);
    x += g.advance;
    font.image.Set(x, lineHeight - 1, kFontMarkerColour);
    ++x;
  }
  return font;
}

std::string FontDataText(const RenderedFont& font) {
  std::string text = std::to_string(font.lineHeight) + " " + std::to_string(font.cells.size()) + "\n";
  for (const GlyphCell& c : font.cells) {
    // Four 16-bit values take at most 20 digits, so a line has at most 24 characters.
    char line[64];
    std::snprintf(line, sizeof line, "%u %u %u %u\n", c.code, c.x, c.y, c.width);
    text += line;
  }
  return text;
}

std::vector<uint8_t> FontDataCodeList(const RenderedFont& font) {
  ByteWriter w;
  w.U16(0);
  // The strip is laid out in ascending code order, which is also its left-to-right order.
  for (const GlyphCell& c : font.cells) w.U16(c.code);
  return w.Take();
}

bool WriteFont(const std::string& imagePath, const std::string& dataPath, FontForm form,
               const FontSpec& spec) {
  RenderedFont font = form == FontForm::kText ? RenderFontAtlas(spec) : RenderFontStrip(spec);
  if (font.cells.empty()) return false;
  if (!WritePicture(imagePath, font.image)) return false;
  if (form == FontForm::kText) return WriteTextFile(dataPath, FontDataText(font));
  return WriteFile(dataPath, FontDataCodeList(font));
}

}  // namespace tools
