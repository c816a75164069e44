// The text a control shows inside a rectangle: one line, or word-wrapped lines that know
// "<br>" (a line break) and "<space>" (a space inside a word), aligned left, right, centred
// or justified and top, bottom or middle, drawn in a text style of the screen or manager.
#pragma once

#include <string>
#include <vector>

#include "gui/control.h"
#include "gui/text_style.h"

struct ControlEnv;

class TextLabel {
 public:
  enum { kLeft = 0, kRight = 1, kCentre = 2, kJustify = 3 };
  enum { kTop = 0, kDown = 1, kMiddle = 2 };
  // A layout line holds at most this many characters; a longer one is broken there.
  static constexpr size_t kLineCapacity = 511;

  struct Piece {
    std::wstring text;
    int x = 0, y = 0;
  };

  TextLabel() = default;

  // The screen's styles are searched first, then the global ones.
  void SetStyles(const std::vector<TextStyle>* screenStyles,
                 const std::vector<TextStyle>* globalStyles);
  void SetStyleLists(const std::vector<TextStyle*>* screenStyles,
                     const std::vector<TextStyle*>* globalStyles);
  void SetEnv(const ControlEnv& env);
  void Configure(std::string style, int x, int y, int width, int height, int horizontal,
                 int vertical, bool wrap);
  // Stores the text without its trailing spaces (code 32 only), then lays it out.
  void SetText(std::wstring text);
  std::wstring GetText() const { return text_; }
  void Layout();
  // What Draw draws: each piece with its pen position. Lays out first when needed.
  std::vector<Piece> Plan();
  void Draw(int clipX, int clipY, int clipWidth, int clipHeight);

  // The last style of that name with a loaded font, the screen's before the global ones.
  const TextStyle* ResolveStyle() const;

  bool configured = false;
  bool needsLayout = true;
  std::string styleName;
  int x = 0, y = 0, width = 0, height = 0;
  int horizontal = kLeft;
  int vertical = kTop;
  bool wrap = false;
  std::vector<std::wstring> lines;

 private:
  int Measure(const TextStyle& style, const std::wstring& text) const;

  const std::vector<TextStyle>* screenStyles_ = nullptr;
  const std::vector<TextStyle>* globalStyles_ = nullptr;
  const std::vector<TextStyle*>* screenStyleList_ = nullptr;
  const std::vector<TextStyle*>* globalStyleList_ = nullptr;
  std::wstring text_;
};

// The caption of a control from its tag: the "label" layer's rectangle, "align", "style"
// ("normal" when empty), "wrap" and "text".
void SetUpCaption(TextLabel& caption, Super_Control::Sub_Controll* owner,
                  const std::vector<LayerRecord>& records, const MarkupTag& tag,
                  const ControlEnv& env);

// Byte by byte, as the tags' texts are widened.
std::wstring WidenBytes(const std::string& text);
