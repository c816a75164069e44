// Oz3::Font: a glyph font, a bitmap with a table of glyph cells (font_data.h), loaded from
// a ".png" image and a ".data" table and drawn and measured as strings of 16-bit codes.
// Positions are virtual-screen pixels; scales are 4096 for 1.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/bitmap.h"
#include "engine/render/font_data.h"

namespace Oz3 {

class Font : public Bitmap {
 public:
  Font() = default;
  ~Font() override;

  // Unloads, then reads the table and loads the image; false when either fails, and the
  // font is then empty.
  bool Load(const std::string& imagePath, const std::string& dataPath);
  // A font from an image and a table already in memory: the image (with the reference the
  // caller held) is published as the bitmap's pending image; FindGlyph finds the table's
  // glyphs only when they stand in ascending code order.
  void Adopt(Image_low* image, GlyphTable table);
  // The bitmap and the table.
  void Unload();
  int GetLineHeight() const { return table_.lineHeight; }
  int GetGlyphCount() const { return static_cast<int>(table_.glyphs.size()); }

  // Binary search of the table by code; null when the code has no glyph.
  const Glyph* FindGlyph(uint16_t code) const;
  // The cell drawn at (x, y). With clip width and height both not negative only its part
  // inside the clip rectangle is drawn (nothing when none is).
  void DrawGlyph(const Glyph& glyph, int x, int y, int alpha, uint32_t colour, int ignored,
                 int mode, int clipX, int clipY, int clipWidth, int clipHeight, int scaleX,
                 int scaleY);
  // Draws a NUL-terminated text with the pen from (x, y): each glyph is drawn and moves
  // the pen by (width + spacing) x scale x / 4096; a code 10 then starts a new line
  // (line height + line spacing) x scale y / 4096 further down. Codes without a glyph do
  // nothing. Returns the terminating NUL, or null when the bitmap is not ready. Wide
  // characters are cut to 16 bits.
  const char16_t* DrawString(const char16_t* text, int x, int y, int spacing, int lineSpacing,
                             int alpha, uint32_t colour, int ignored, int mode, int clipX,
                             int clipY, int clipWidth, int clipHeight, int scaleX, int scaleY);
  const wchar_t* DrawString(const wchar_t* text, int x, int y, int spacing, int lineSpacing,
                            int alpha, uint32_t colour, int ignored, int mode, int clipX,
                            int clipY, int clipWidth, int clipHeight, int scaleX, int scaleY);
  // The widest line's pen advance as DrawString moves it; 0 when not ready or empty.
  int MeasureString(const char16_t* text, int spacing, int scaleX, int ignored = 0);
  int MeasureString(const wchar_t* text, int spacing, int scaleX, int ignored = 0);

  const GlyphTable& GetTable() const { return table_; }

 private:
  template <class Char>
  const Char* DrawText(const Char* text, int x, int y, int spacing, int lineSpacing, int alpha,
                       uint32_t colour, int mode, int clipX, int clipY, int clipWidth,
                       int clipHeight, int scaleX, int scaleY);
  template <class Char>
  int MeasureText(const Char* text, int spacing, int scaleX);
  bool LoadTextForm(const std::string& imagePath, const std::string& dataPath,
                    const std::string& text);
  bool LoadCodeListForm(const std::string& imagePath, const std::vector<uint8_t>& bytes);

  GlyphTable table_;
};

}  // namespace Oz3
