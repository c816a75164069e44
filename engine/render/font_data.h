// The glyph table of a font: its ".data" file in either of its two forms.
//   text form (at least 4 line feeds among the first 100 bytes): decimal integers
//     separated by white space: line height, glyph count N, then N times code, x, y, width
//     of a cell, in ascending code order;
//   code-list form (any other file): 2 bytes skipped, then 16-bit little-endian codes in
//     the left-to-right order of their cells in the image. The image carries the layout:
//     its pixel (0, 0) is the marker colour, and every marker pixel below row 0 ends the
//     next cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Oz3 {

// One cell of the font image: the glyph width wide and the line height tall.
struct Glyph {
  uint16_t code;
  uint16_t x;
  uint16_t y;
  uint16_t width;
};
static_assert(sizeof(Glyph) == 8);

struct GlyphTable {
  int lineHeight = 0;
  std::vector<Glyph> glyphs;  // by ascending code for the search to find them all
};

// Larger data files are refused: no font needs more than a few hundred kilobytes.
inline constexpr size_t kMaxFontDataBytes = 8u << 20;

// Whether the first bytes of a data file mark the text form.
bool IsTextFontData(const uint8_t* bytes, size_t count);

// Parses the text form from a NUL-terminated text; false (the table then undefined) when
// a number is missing, does not fit, or the count exceeds what the text can hold.
// `problem` names what failed.
bool ParseTextFontData(const char* text, size_t length, GlyphTable& table, std::string& problem);

// The codes of the code-list form.
std::vector<uint16_t> ReadCodeListFontData(const uint8_t* bytes, size_t count);

// The table of the code-list form from the image's markers: pixel(x, y) is the image's
// colour at (x, y), rows from the top. Codes whose cell would be empty are left out.
GlyphTable BuildCodeListTable(const std::vector<uint16_t>& codes, int imageWidth,
                              int imageHeight, const std::function<uint32_t(int, int)>& pixel);

}  // namespace Oz3
