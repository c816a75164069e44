/*
 * Breaks a control's text into positioned pieces and draws them. SetText stores the text and lets
 * Layout wrap it into lines; Plan aligns those lines, or the single unwrapped text, and Draw
 * passes the pieces to the style's font. Layout, Plan and Draw look the style up afresh, so a
 * label whose font is not loaded yet yields nothing until ResolveStyle finds one. Environment and
 * Configure come before SetText, because SetText lays out at once with what they set.
 */
#include "gui/text_label.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/render/font.h"
#include "gui/control_env.h"
#include "gui/sprite_ref.h"

namespace {

constexpr wchar_t kBreakTag[] = L"<br>";
constexpr wchar_t kSpaceTag[] = L"<space>";
constexpr size_t kBreakLength = 4;
constexpr size_t kSpaceLength = 7;

// The length test comes first and keeps compare inside the text: Layout may pass a pos equal to
// the size, which gives false. Case counts, so "<BR>" stays ordinary text.
bool StartsAt(const std::wstring& text, size_t pos, const wchar_t* word, size_t length) {
  return pos + length <= text.size() && text.compare(pos, length, word) == 0;
}

int Spacing(const TextStyle& style) {
  return ClampToInt(style.spacingX, -kScreenNumberLimit, kScreenNumberLimit);
}

// Widths and positions are summed in 64 bits: long texts, wide labels and many lines add
// up past int. A pen position is then held to what ClampToInt gives.
int Pen(int64_t v) { return ClampToInt(static_cast<double>(v)); }

// A negative spacingY can bring this to zero or below, which the height test in Plan allows for.
int LineHeight(const TextStyle& style) {
  return style.font->GetLineHeight() +
         ClampToInt(style.spacingY, -kScreenNumberLimit, kScreenNumberLimit);
}

}  // namespace

// Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 0x00E9, not a
// sign-extended value.
std::wstring WidenBytes(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (unsigned char c : text) wide.push_back(static_cast<wchar_t>(c));
  return wide;
}

// Keeps the pointers, not copies, so the vectors must outlive the label. A null list is passed
// over in ResolveStyle.
void TextLabel::SetStyles(const std::vector<TextStyle>* screenStyles,
                          const std::vector<TextStyle>* globalStyles) {
  screenStyles_ = screenStyles;
  globalStyles_ = globalStyles;
}

void TextLabel::SetStyleLists(const std::vector<TextStyle*>* screenStyles,
                              const std::vector<TextStyle*>* globalStyles) {
  screenStyleList_ = screenStyles;
  globalStyleList_ = globalStyles;
}

void TextLabel::SetEnv(const ControlEnv& env) {
  SetStyles(env.screenStyles, env.globalStyles);
  SetStyleLists(env.screenStyleList, env.globalStyleList);
}

// Does not lay out again: once the first Plan has cleared needsLayout, a changed rectangle or wrap
// reaches the lines through a later SetText or Layout.
void TextLabel::Configure(std::string style, int atX, int atY, int w, int h, int horizontalAlign,
                          int verticalAlign, bool wrapLines) {
  styleName = std::move(style);
  x = atX;
  y = atY;
  width = w;
  height = h;
  horizontal = horizontalAlign;
  vertical = verticalAlign;
  wrap = wrapLines;
  configured = true;
}

void TextLabel::SetText(std::wstring text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == L' ') --end;
  text.resize(end);
  text_ = std::move(text);
  Layout();
}

// Within a level the pointer list is scanned after the value list and overwrites its hit, so it
// wins. A screen style without a font does not hide a global one of the same name.
const TextStyle* TextLabel::ResolveStyle() const {
  const std::vector<TextStyle>* values[2] = {screenStyles_, globalStyles_};
  const std::vector<TextStyle*>* owned[2] = {screenStyleList_, globalStyleList_};
  for (int level = 0; level < 2; ++level) {
    const TextStyle* found = nullptr;
    if (values[level])
      for (const TextStyle& style : *values[level])
        if (style.name == styleName && style.font) found = &style;
    if (owned[level])
      for (const TextStyle* style : *owned[level])
        if (style && style->name == styleName && style->font) found = style;
    if (found) return found;
  }
  return nullptr;
}

int TextLabel::Measure(const TextStyle& style, const std::wstring& text) const {
  return style.font->MeasureString(text.c_str(), Spacing(style), 4096);
}

// Greedy word wrap: each turn of the outer loop finds one word [start, end) with its width, then
// places it by one of three rules. An early return leaves the earlier lines standing.
void TextLabel::Layout() {
  if (!configured || !wrap) return;
  const TextStyle* style = ResolveStyle();
  if (!style) return;

  lines.clear();
  const std::wstring& text = text_;
  const size_t n = text.size();
  const int spaceWidth = Measure(*style, L" ");
  std::wstring buffer;
  int64_t lineWidth = 0;

  auto flush = [&] {
    lines.push_back(buffer);
    buffer.clear();
  };
  // Copies text[from, to): a real "<space>" in a word holding tags becomes one space, any
  // other character (a lone '<' too) is copied as itself. A full buffer is broken into a
  // line of its own.
  auto append = [&](size_t from, size_t to, bool hasTags) {
    for (size_t i = from; i < to; ++i) {
      wchar_t c = text[i];
      if (hasTags && StartsAt(text, i, kSpaceTag, kSpaceLength)) {
        c = L' ';
        i += kSpaceLength - 1;
      }
      if (buffer.size() >= kLineCapacity) flush();
      buffer.push_back(c);
    }
  };

  size_t start = 0;
  while (start < n) {
    size_t pos = start;
    size_t end = n;  // one past the word's last character
    size_t next = n;
    int64_t wordWidth = 0;
    bool endsLine = false;
    bool hasTags = false;
    // A word takes its following space along: "ab cd" gives "ab " and "cd". Plan later relies on
    // that space to tell which lines to justify.
    while (true) {
      if (pos >= n) {
        end = next = n;
        break;
      }
      if (StartsAt(text, pos, kBreakTag, kBreakLength)) {
        end = pos;
        next = pos + kBreakLength;
        endsLine = true;
        break;
      }
      // Must run before the plain space test, or a space in front of the tag would end the word.
      // Spaces on both sides join the word: in "a <space> b", pos 1, tag 2 and after 10 give 1 + 1
      // + 1 = 3 spaces.
      size_t tag = pos;
      while (tag < n && text[tag] == L' ') ++tag;
      if (StartsAt(text, tag, kSpaceTag, kSpaceLength)) {
        size_t after = tag + kSpaceLength;
        while (after < n && text[after] == L' ') ++after;
        const size_t spaces = (tag - pos) + 1 + (after - tag - kSpaceLength);
        wordWidth += static_cast<int64_t>(spaces) * spaceWidth;
        hasTags = true;
        pos = after;
        continue;
      }
      wordWidth += Measure(*style, std::wstring(1, text[pos]));
      if (text[pos] == L' ') {
        end = next = pos + 1;
        break;
      }
      ++pos;
    }
    const bool last = next >= n && !endsLine;

    lineWidth += wordWidth;
    // Word widths include the trailing space, so the limit gives it back plus 2: width 100 and a
    // space of 5 allow 107.
    const int64_t limit = int64_t{width} + spaceWidth + 2;
    // A word wider than the limit is not split by width; it joins the buffer and ends that line.
    // An empty word before "<br>" flushes too, so "<br><br>" yields two empty lines.
    if (wordWidth > limit || endsLine) {
      append(start, end, hasTags);
      flush();
      lineWidth = 0;
    } else if (lineWidth >= limit) {
      flush();
      lineWidth = wordWidth;
      append(start, end, hasTags);
      if (last) flush();
    } else {
      append(start, end, hasTags);
      if (last) flush();
    }
    start = next;
  }
}

// Also alters the label: newlines in the stored text become spaces, which GetText then returns.
std::vector<TextLabel::Piece> TextLabel::Plan() {
  std::vector<Piece> pieces;
  if (!configured) return pieces;
  const TextStyle* style = ResolveStyle();
  if (!style) return pieces;
  std::replace(text_.begin(), text_.end(), L'\n', L' ');
  const int64_t lineHeight = LineHeight(*style);

  if (!wrap) {
    const int64_t w = Measure(*style, text_);
    int64_t atX = x, atY = y;
    // With x 10, width 200 and a text of 50, right gives 160 and centre 85. Justify has no case
    // here and stays at the left.
    if (horizontal == kRight) atX = int64_t{x} + width - w;
    if (horizontal == kCentre) atX = int64_t{x} + width / 2 - w / 2;
    if (vertical == kDown) atY = int64_t{y} + height - lineHeight;
    if (vertical == kMiddle) atY = int64_t{y} + height / 2 - lineHeight / 2;
    pieces.push_back({text_, Pen(atX), Pen(atY)});
    return pieces;
  }

  // SetText may have run before a font was there, and Layout then did nothing. The style is known
  // here, so the first plan makes up for it.
  if (needsLayout) {
    Layout();
    needsLayout = false;
  }
  const int64_t count = static_cast<int64_t>(lines.size());
  int64_t firstY = y;
  // Three lines of 20 in a height of 100 start 20 below y for middle and 40 below for down.
  if (vertical == kMiddle) firstY += (height - count * lineHeight) / 2;
  if (vertical == kDown) firstY += height - count * lineHeight;
  const int spaceWidth = Measure(*style, L" ");

  for (int64_t k = 0; k < count; ++k) {
    if ((k + 1) * lineHeight > height) {
      // With a positive line height no later line fits either.
      if (lineHeight > 0) break;
      // The product does not grow here, so a later line may still pass: with line height -10 and
      // height -25, k = 0 and 1 fail but k = 2 passes.
      continue;
    }
    const std::wstring& line = lines[static_cast<size_t>(k)];
    const int lineY = Pen(firstY + k * lineHeight);
    const int64_t lineWidth = Measure(*style, line);
    std::vector<size_t> spaces;
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == L' ') spaces.push_back(i);
    // A line broken at a space still ends in it; an ordinary last word leaves none, so that line
    // stays at the left. Two spaces or more make m at least 1, which the division below needs.
    const bool justify = horizontal == kJustify && !line.empty() && line.back() == L' ' &&
                         spaces.size() >= 2;
    if (!justify) {
      int64_t atX = x;
      if (horizontal == kRight) atX = int64_t{x} + width - lineWidth;
      if (horizontal == kCentre) atX = x + (width - lineWidth) / 2;
      pieces.push_back({line, Pen(atX), lineY});
      continue;
    }
    // The trailing space opens no gap. For "one two three " m is 2; a free width of 11 gives an
    // extra of 5 and a lastExtra of 6, so the last gap takes the remainder.
    const int64_t m = static_cast<int64_t>(spaces.size()) - 1;
    const int64_t freeWidth = width - lineWidth;
    const int64_t gap = freeWidth / m;
    const int64_t half = spaceWidth / 2;
    // The wrap limit lets a line be slightly wider than the label, so the free width can be
    // negative; a gap shrinks by at most half a space.
    const int64_t extra = std::max(gap, -half);
    const int64_t lastExtra = std::max(freeWidth - (m - 1) * extra, -half);
    std::wstring head = line.substr(0, spaces[0]);
    int64_t before = Measure(*style, head);
    if (!head.empty()) pieces.push_back({head, x, lineY});
    for (int64_t j = 0; j < m; ++j) {
      // A piece starts with its own space and stops before the next one. before sums the natural
      // widths to its left, and the extras are added on top.
      const size_t from = spaces[static_cast<size_t>(j)], to = spaces[static_cast<size_t>(j + 1)];
      std::wstring piece = line.substr(from, to - from);
      const int64_t atX = j < m - 1 ? x + before + (j + 1) * extra
                                    : x + before + (m - 1) * extra + lastExtra;
      before += Measure(*style, piece);
      pieces.push_back({std::move(piece), Pen(atX), lineY});
    }
  }
  return pieces;
}

void TextLabel::Draw(int clipX, int clipY, int clipWidth, int clipHeight) {
  const std::vector<Piece> pieces = Plan();
  if (pieces.empty()) return;
  // Not null here: Plan returns pieces only after it has resolved the style.
  const TextStyle* style = ResolveStyle();
  for (const Piece& piece : pieces)
    style->font->DrawString(piece.text.c_str(), piece.x, piece.y, Spacing(*style), 0, 255,
                            style->colour, 0, 1,
                            clipX, clipY, clipWidth, clipHeight, 4096, 4096);
}

void SetUpCaption(TextLabel& caption, Super_Control::Sub_Controll* owner,
                  const std::vector<LayerRecord>& records, const MarkupTag& tag,
                  const ControlEnv& env) {
  caption.SetEnv(env);
  const SpriteRef layer = SpriteRef::FindInLayers(owner, records, "label", nullptr, env.frame);
  int horizontal = TextLabel::kLeft, vertical = TextLabel::kTop;
  // Later tests overwrite earlier ones, so if several match, right wins over justify and justify
  // over center.
  if (tag.Has("align", "center")) horizontal = TextLabel::kCentre;
  if (tag.Has("align", "justify")) horizontal = TextLabel::kJustify;
  if (tag.Has("align", "right")) horizontal = TextLabel::kRight;
  if (tag.Has("align", "middle")) vertical = TextLabel::kMiddle;
  if (tag.Has("align", "down")) vertical = TextLabel::kDown;
  std::string style = tag.Get("style", 0);
  if (style.empty()) style = "normal";
  caption.Configure(style, layer.x, layer.y, layer.width, layer.height, horizontal, vertical,
                    tag.Has("wrap", nullptr));
  caption.SetText(WidenBytes(tag.Get("text", 0)));
}
