// Fonts: loading the image with its glyph table, finding, drawing and measuring glyphs.
#include "engine/render/font.h"

#include <algorithm>

#include "engine/core/file.h"
#include "engine/core/log.h"

namespace Oz3 {
namespace {

// (a x scale) / 4096 in 64 bits, so that no scale overflows the product.
int Scaled(int a, int scale) {
  // The division cuts towards zero: 10 at scale 6144 gives 15, and 5 at 2048 gives 2.
  return static_cast<int>(static_cast<int64_t>(a) * scale / 4096);
}

// The whole data file: false when it does not open, is empty or is too large. Only the
// bytes actually read count.
bool ReadDataFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::unique_ptr<IFile> file = GetFileSystem().Open(path, "r");
  if (!file) return false;
  const uint64_t size = file->GetSize();
  if (size < 1) return false;
  // Checked before the buffer is allocated, so a huge file costs no memory.
  if (size > kMaxFontDataBytes) {
    Log(0, "Font: %s: %llu bytes is too large for a glyph table", path.c_str(),
        static_cast<unsigned long long>(size));
    return false;
  }
  bytes.assign(static_cast<size_t>(size), 0);
  // A short read shrinks the buffer to what arrived, so the parsers never see the zero filling; a
  // read of nothing counts as failure.
  bytes.resize(static_cast<size_t>(file->Read(bytes.data(), size)));
  return !bytes.empty();
}

}  // namespace

Font::~Font() { Unload(); }

void Font::Unload() {
  Bitmap::Unload();
  table_ = GlyphTable();
}

void Font::Adopt(Image_low* image, GlyphTable table) {
  // Unload has to come first, since it would wipe the new table. The table is then in place before
  // the image is published.
  Unload();
  table_ = std::move(table);
  Publish(image);
}

bool Font::Load(const std::string& imagePath, const std::string& dataPath) {
  Unload();
  std::vector<uint8_t> bytes;
  if (!ReadDataFile(dataPath, bytes)) return false;
  // The bytes themselves, not the file's name, decide which of the two forms is read.
  const bool ok = IsTextFontData(bytes.data(), bytes.size())
                      ? LoadTextForm(imagePath, dataPath, std::string(bytes.begin(), bytes.end()))
                      : LoadCodeListForm(imagePath, bytes);
  // Either form can fail halfway, for instance with the table parsed and the image refused, so
  // what was loaded is dropped.
  if (!ok) Unload();
  return ok;
}

bool Font::LoadTextForm(const std::string& imagePath, const std::string& dataPath,
                        const std::string& text) {
  std::string problem;
  // The table is parsed before the image is loaded, so bad data costs no image load. It is written
  // straight into table_, and Load clears it on failure.
  if (!ParseTextFontData(text.c_str(), text.size(), table_, problem)) {
    Log(0, "Font: %s: %s", dataPath.c_str(), problem.c_str());
    return false;
  }
  return Bitmap::Load(imagePath);
}

bool Font::LoadCodeListForm(const std::string& imagePath, const std::vector<uint8_t>& bytes) {
  // This form has to be ready at once, because the glyph cells are worked out from the image's
  // size and pixels. The text form needs no pixels and makes no such check.
  if (!Bitmap::Load(imagePath) || !IsReady()) return false;
  table_ = BuildCodeListTable(ReadCodeListFontData(bytes.data(), bytes.size()), GetWidth(),
                              GetHeight(), [this](int x, int y) { return GetPixel(x, y); });
  return true;
}

// The search keeps the half-open range from low to high. Among codes 65, 66, 70, looking for 70
// tries 66, moves low to 2 and finds it. The pointer leads into the table, so it is good only
// until the font is next loaded, adopted or unloaded.
const Glyph* Font::FindGlyph(uint16_t code) const {
  size_t low = 0, high = table_.glyphs.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const Glyph& g = table_.glyphs[middle];
    if (g.code < code)
      low = middle + 1;
    else if (g.code > code)
      high = middle;
    else
      return &g;
  }
  return nullptr;
}

void Font::DrawGlyph(const Glyph& glyph, int x, int y, int alpha, uint32_t colour, int,
                     int mode, int clipX, int clipY, int clipWidth, int clipHeight, int scaleX,
                     int scaleY) {
  int left = x, top = y;
  // Glyphs have their own width, but all cells share the table's line height.
  int right = x + glyph.width, bottom = y + table_.lineHeight;
  // A negative clip width or height turns clipping off; a zero one leaves nothing to draw.
  if (clipWidth >= 0 && clipHeight >= 0) {
    left = std::max(left, clipX);
    top = std::max(top, clipY);
    right = std::min(right, clipX + clipWidth);
    bottom = std::min(bottom, clipY + clipHeight);
    if (right <= left || bottom <= top) return;
  }
  // The source moves by as much as was cut at the left and top. A glyph 8 wide at x 10, clipped
  // from 12, draws 6 columns starting 2 into its cell.
  Draw(left, top, glyph.x + (left - x), glyph.y + (top - y), right - left, bottom - top, alpha,
       0, colour, mode, 0, 0, scaleX, scaleY);
}

// The one body behind both DrawString forms. The text must not be null, as it is read without a
// check.
template <class Char>
const Char* Font::DrawText(const Char* text, int x, int y, int spacing, int lineSpacing,
                           int alpha, uint32_t colour, int mode, int clipX, int clipY,
                           int clipWidth, int clipHeight, int scaleX, int scaleY) {
  if (!IsReady()) return nullptr;
  int penX = x, penY = y;
  for (; *text; ++text) {
    const auto code = static_cast<uint16_t>(*text);
    if (const Glyph* g = FindGlyph(code)) {
      DrawGlyph(*g, penX, penY, alpha, colour, 0, mode, clipX, clipY, clipWidth, clipHeight,
                scaleX, scaleY);
      // Each advance is cut to whole pixels on its own: three glyphs of width 5 at scale 2048 move
      // the pen by 6, not 7. MeasureText adds up the same way so that the two agree.
      penX += Scaled(g->width + spacing, scaleX);
    }
    // Tested apart from the glyph lookup, so a font with a glyph for code 10 draws it at the
    // line's end before the break.
    if (code == 10) {
      penY += Scaled(table_.lineHeight + lineSpacing, scaleY);
      penX = x;
    }
  }
  return text;
}

template <class Char>
int Font::MeasureText(const Char* text, int spacing, int scaleX) {
  if (!IsReady() || !text || !*text) return 0;
  int penX = 0, widest = 0;
  for (; *text; ++text) {
    const auto code = static_cast<uint16_t>(*text);
    if (const Glyph* g = FindGlyph(code)) {
      penX += Scaled(g->width + spacing, scaleX);
      // Compared after each glyph and not at the line's end, so the last line needs no extra step
      // and a negative spacing that moves the pen back cannot lower the result.
      widest = std::max(widest, penX);
    }
    // The next line starts from 0 while widest stays: lines of 20 and 10 pixels measure 20.
    if (code == 10) penX = 0;
  }
  return widest;
}

const char16_t* Font::DrawString(const char16_t* text, int x, int y, int spacing,
                                 int lineSpacing, int alpha, uint32_t colour, int, int mode,
                                 int clipX, int clipY, int clipWidth, int clipHeight,
                                 int scaleX, int scaleY) {
  return DrawText(text, x, y, spacing, lineSpacing, alpha, colour, mode, clipX, clipY,
                  clipWidth, clipHeight, scaleX, scaleY);
}

const wchar_t* Font::DrawString(const wchar_t* text, int x, int y, int spacing, int lineSpacing,
                                int alpha, uint32_t colour, int, int mode, int clipX, int clipY,
                                int clipWidth, int clipHeight, int scaleX, int scaleY) {
  return DrawText(text, x, y, spacing, lineSpacing, alpha, colour, mode, clipX, clipY,
                  clipWidth, clipHeight, scaleX, scaleY);
}

int Font::MeasureString(const char16_t* text, int spacing, int scaleX, int) {
  return MeasureText(text, spacing, scaleX);
}

int Font::MeasureString(const wchar_t* text, int spacing, int scaleX, int) {
  return MeasureText(text, spacing, scaleX);
}

}  // namespace Oz3
