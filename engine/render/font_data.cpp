// Reading the two forms of a font's glyph table.
#include "engine/render/font_data.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace Oz3 {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer as "%d" reads one: white space, an optional sign, digits. Stops at
// the end of the text; false when no number stands there or it does not fit an int.
class NumberReader {
 public:
  NumberReader(const char* text, size_t length) : at_(text), end_(text + length) {}

  bool Next(int& value) {
    while (at_ < end_ && IsSpace(*at_)) ++at_;
    const char* from = at_;
    if (from < end_ && *from == '+') ++from;
    if (from == end_ || !(*from == '-' || (*from >= '0' && *from <= '9'))) return false;
    if (*from == '-' && at_ < from) return false;  // "+-" is no number
    const auto [next, error] = std::from_chars(from, end_, value);
    if (error != std::errc()) return false;
    at_ = next;
    return true;
  }
  size_t Remaining() const { return static_cast<size_t>(end_ - at_); }

 private:
  const char* at_;
  const char* end_;
};

bool Fits16(int v) { return v >= 0 && v <= 0xFFFF; }

}  // namespace

bool IsTextFontData(const uint8_t* bytes, size_t count) {
  return std::count(bytes, bytes + std::min<size_t>(count, 100), uint8_t{10}) >= 4;
}

bool ParseTextFontData(const char* text, size_t length, GlyphTable& table, std::string& problem) {
  NumberReader reader(text, length);
  int count = 0;
  if (!reader.Next(table.lineHeight) || !reader.Next(count)) {
    problem = "no line height and glyph count";
    return false;
  }
  // Each glyph takes at least eight characters: four numbers with white space before each.
  if (count < 0 || static_cast<size_t>(count) > reader.Remaining() / 8) {
    problem = "glyph count " + std::to_string(count) + " does not fit the file";
    return false;
  }
  table.glyphs.clear();
  table.glyphs.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    int v[4];
    for (int& value : v) {
      if (!reader.Next(value)) {
        problem = "glyph " + std::to_string(i) + " has fewer than 4 numbers";
        return false;
      }
    }
    if (!Fits16(v[0]) || !Fits16(v[1]) || !Fits16(v[2]) || !Fits16(v[3])) {
      problem = "glyph " + std::to_string(i) + " has a value outside 0 to 65535";
      return false;
    }
    table.glyphs.push_back({static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]),
                            static_cast<uint16_t>(v[2]), static_cast<uint16_t>(v[3])});
  }
  return true;
}

std::vector<uint16_t> ReadCodeListFontData(const uint8_t* bytes, size_t count) {
  std::vector<uint16_t> codes;
  if (count < 2) return codes;
  const size_t n = (count - 2) / 2;
  codes.reserve(n);
  for (size_t i = 0; i < n; ++i)
    codes.push_back(static_cast<uint16_t>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8));
  return codes;
}

GlyphTable BuildCodeListTable(const std::vector<uint16_t>& codes, int imageWidth,
                              int imageHeight, const std::function<uint32_t(int, int)>& pixel) {
  GlyphTable table;
  table.lineHeight = imageHeight;
  if (codes.empty() || imageWidth <= 0 || imageHeight <= 0) return table;
  // One cell per code value: a code listed twice keeps the cell it got last.
  struct Cell {
    int start, width;
  };
  std::map<uint16_t, Cell> cells;
  const uint32_t marker = pixel(0, 0);
  size_t next = 0;  // the code that takes the next cell
  int previous = 0;
  for (int x = 0; x < imageWidth && next < codes.size(); ++x) {
    for (int y = 1; y < imageHeight && next < codes.size(); ++y) {
      if (pixel(x, y) != marker) continue;
      cells[codes[next++]] = {previous + 1, x - previous - 1};
      previous = x;
    }
  }
  // A second marker in one column, or one in column 0, ends an empty cell: its code is
  // used up but gets no glyph.
  for (const auto& [code, cell] : cells)
    if (cell.width > 0)
      table.glyphs.push_back({code, static_cast<uint16_t>(cell.start), 0,
                              static_cast<uint16_t>(std::min(cell.width, 0xFFFF))});
  return table;
}

}  // namespace Oz3
