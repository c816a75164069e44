// A text style: the glyph font, spacing, size and colour a text is drawn with, read from a
// "style" layer's tag.
#pragma once

#include <cstdint>
#include <string>

class GuiManager;
class MarkupTag;

namespace Oz3 {
class Font;
}

class TextStyle {
 public:
  TextStyle() = default;

  // base + the "font" and "data" values give the two font files; "color" is hexadecimal
  // ARGB, with alpha 0xff put in front of fewer than eight characters.
  void ReadFromTag(const std::string& base, const MarkupTag& tag);

  std::string name;
  std::string fontImageFile;
  std::string glyphTableFile;
  uint32_t colour = 0xFFFFFFFF;
  float spacingX = 0.0f;
  float spacingY = 0.0f;
  float size = 0.0f;
  float sizeX = 0.0f;
  // Held from the cache while the owner has its resources loaded.
  Oz3::Font* font = nullptr;
  GuiManager* manager = nullptr;
};

// "ff0000" and "0xff0000" are opaque red's RGB with alpha put in front only for the first:
// the text "0x" + six digits already has eight characters. Not a number gives 0.
uint32_t ParseStyleColour(const std::string& text);
