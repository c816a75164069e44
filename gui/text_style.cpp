/*
 * Fills a text style from the values of a markup tag and converts its colour text to a number. The
 * font file paths are only put together here; the font pointer is left as it was.
 */
#include "gui/text_style.h"

#include "gui/markup_tag.h"

uint32_t ParseStyleColour(const std::string& text) {
  // "ff0000" becomes "0xffff0000" and gives 0xFFFF0000, while "0xff0000" is long enough already
  // and gives 0x00FF0000, with alpha 0.
  std::string digits = text.size() < 8 ? "0xff" + text : text;
  const char* p = digits.c_str();
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  uint32_t value = 0;
  // Unsigned base 16, stopping at the first non-digit; wider numbers keep their low bits.
  for (; *p; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') digit = *p - '0';
    else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
    else break;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

void TextStyle::ReadFromTag(const std::string& base, const MarkupTag& tag) {
  name = tag.Get("style", 0);
  fontImageFile = base + tag.Get("font", 0);
  glyphTableFile = base + tag.Get("data", 0);
  spacingX = static_cast<float>(TagNumber(tag.Get("space_x", 0)));
  spacingY = static_cast<float>(TagNumber(tag.Get("space_y", 0)));
  size = static_cast<float>(TagNumber(tag.Get("size", 0)));
  sizeX = static_cast<float>(TagNumber(tag.Get("size_x", 0)));
  colour = ParseStyleColour(tag.Get("color", 0));
}
