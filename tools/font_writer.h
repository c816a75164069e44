// Writes glyph fonts: a real typeface rendered into a glyph image (".png") and its glyph
// table (".data"), in either of the two table forms the engine reads.
//   text form: "<line height> <count>" then one "<code> <x> <y> <width>" line per glyph,
//     in ascending code order, the cells packed in rows of the image;
//   code-list form: 2 bytes, then the codes as 16-bit values in the left-to-right order of
//     their cells in one strip; the image's pixel (0, 0) has the marker colour, and a
//     marker pixel below row 0 in a column ends the next cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/image_writer.h"

namespace tools {

extern const char* const kDefaultTypeface;  // DejaVu Sans from Debian's fonts-dejavu-core

struct FontSpec {
  std::string typeface = kDefaultTypeface;
  int pixelSize = 20;
  std::vector<uint16_t> codes;  // empty: printable ASCII and Latin-1 (32-126, 160-255)
  uint32_t colour = 0xFFFFFFFF;  // RGBA of full coverage; coverage scales the alpha
};

struct GlyphCell {
  uint16_t code, x, y, width;
};

struct RenderedFont {
  Picture image;
  int lineHeight = 0;
  std::vector<GlyphCell> cells;  // ascending code order
};

// The marker colour of the code-list form: opaque magenta, which no glyph pixel has.
constexpr uint32_t kFontMarkerColour = 0xFF00FFFF;

std::vector<uint16_t> Latin1Codes();
// Cells packed in rows of a 512-pixel-wide image: the text form's layout. Empty on failure.
RenderedFont RenderFontAtlas(const FontSpec& spec);
// One strip, a marker column after each cell: the code-list form's layout.
RenderedFont RenderFontStrip(const FontSpec& spec);

std::string FontDataText(const RenderedFont& font);
std::vector<uint8_t> FontDataCodeList(const RenderedFont& font);

enum class FontForm { kText, kCodeList };
// Renders and writes both files; false on any failure.
bool WriteFont(const std::string& imagePath, const std::string& dataPath, FontForm form,
               const FontSpec& spec = {});

}  // namespace tools
