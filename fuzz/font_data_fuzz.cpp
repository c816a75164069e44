// A glyph font's ".data" file in either form, told apart as the font loader does. The
// code-list form is laid out against a small image whose markers come from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/font_data.h"

namespace {

constexpr uint32_t kMarker = 0xFFFF00FF;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > Oz3::kMaxFontDataBytes) return 0;
  if (Oz3::IsTextFontData(data, size)) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Oz3::GlyphTable table;
    std::string problem;
    Oz3::ParseTextFontData(text.c_str(), text.size(), table, problem);
    return 0;
  }
  const std::vector<uint16_t> codes = Oz3::ReadCodeListFontData(data, size);
  // A 64 x 8 image: row 0 all marker, markers below it where the input's bits say.
  const int width = 64, height = 8;
  auto pixel = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= width || y >= height) __builtin_trap();
    if (y == 0) return kMarker;
    const size_t bit = static_cast<size_t>(y) * width + x;
    return size && ((data[(bit / 8) % size] >> (bit % 8)) & 1) ? kMarker : 0;
  };
  const Oz3::GlyphTable table = Oz3::BuildCodeListTable(codes, width, height, pixel);
  for (const Oz3::Glyph& g : table.glyphs)
    if (g.x + g.width > width) __builtin_trap();
  return 0;
}
