// Caption layout: trimming, one line and wrapped lines with "<br>" and "<space>", the four
// horizontal and three vertical alignments, justified gaps, clipping by height, and the
// label control made from its layers.
#include "gui/text_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/sub_label.h"
#include "tests/gui/control_test_support.h"

namespace {

using guitest::Layer;
using Piece = TextLabel::Piece;

// The fixture puts one loaded style named "normal" in the screen's list before each test body
// runs. Tests that add a second style still reach this one as styles.front().
class TextLabelTest : public guitest::ControlTest {
 protected:
  TextLabelTest() { AddStyle(); }

  // The position is fixed at (100, 50), so the coordinates expected below are absolute and not
  // relative to the label. The caller sets the text afterwards, because the layout needs the
  // style, size and alignment given here.
  TextLabel Label(int width, int height, int horizontal, int vertical, bool wrap) {
    TextLabel label;
    label.SetEnv(env);
    label.Configure("normal", 100, 50, width, height, horizontal, vertical, wrap);
    return label;
  }
};

// Each wide character is cut to one char, which is enough for the ASCII captions used in these
// tests.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Writes each piece as "[text]@x,y " with a blank after it, so an expected string ends in a blank
// and a plan without pieces gives "". Blanks inside the brackets show which piece a space was
// given to.
std::string Describe(const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& p : pieces)
    out += "[" + Narrow(p.text) + "]@" + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
  return out;
}

TEST_F(TextLabelTest, SetTextDropsOnlyTrailingSpaces) {
  TextLabel label = Label(200, 20, 0, 0, false);
  label.SetText(L"OK   ");
  EXPECT_EQ(label.GetText(), L"OK");
  label.SetText(L"OK\t");
  EXPECT_EQ(label.GetText(), L"OK\t");
  // A text of spaces alone is trimmed down to nothing; the plan may then hold no piece or a single
  // one.
  label.SetText(L"   ");
  EXPECT_EQ(label.GetText(), L"");
  EXPECT_TRUE(label.Plan().size() <= 1);
}

// Glyphs are 10 wide, the space 4, lines 16 tall; the label stands at (100, 50).
TEST_F(TextLabelTest, LayoutTable) {
  // The horizontal start comes from the line's full width, trailing space included. "aa bb " is 48
  // wide, so in a 50-pixel label it starts at 100 + 50 - 48 = 102 on the right and at 100 + 2 / 2
  // = 101 centred.
  const int L = TextLabel::kLeft, R = TextLabel::kRight, C = TextLabel::kCentre,
            J = TextLabel::kJustify;
  // The vertical start comes from the height of the whole text. Two lines at the bottom of 100
  // pixels start at 50 + 100 - 32 = 118. Three lines in 40 pixels start at 50 + (40 - 48) / 2 =
  // 46, although only the two that fit are drawn.
  const int T = TextLabel::kTop, D = TextLabel::kDown, M = TextLabel::kMiddle;
  struct Case {
    const char* what;
    const wchar_t* text;
    int width, height, horizontal, vertical;
    bool wrap;
    // Justifying shares the free width among the inner gaps and leaves the trailing space counted:
    // "aa bb cc " is 72 of 80 wide, so its two gaps get 4 each and " bb" moves from 120 to 124. An
    // overfull line would get a large negative share, which stops at -2; " bbbbbbbbbb" therefore
    // starts at 108 and not 110.
    std::string want;
  } cases[] = {
      {"one line keeps <br> and turns a line feed into a space", L"a<br>b\nc", 200, 20, L, T,
       false, "[a<br>b c]@100,50 "},
      {"one line right and down", L"OK", 100, 40, R, D, false, "[OK]@180,74 "},
      {"one line centred and middle", L"OK", 100, 40, C, M, false, "[OK]@140,62 "},
      {"justify draws one line like left", L"OK", 100, 40, J, T, false, "[OK]@100,50 "},
      {"two words fit, the third wraps", L"aa bb cc", 50, 100, L, T, true,
       "[aa bb ]@100,50 [cc]@100,66 "},
      {"a word wider than the label ends the line it joins", L"a bbbbbbbbbb c", 50, 100, L,
       T, true, "[a bbbbbbbbbb ]@100,50 [c]@100,66 "},
      {"<br> breaks", L"a<br>b", 200, 100, L, T, true, "[a]@100,50 [b]@100,66 "},
      {"<br> after a space keeps it", L"a <br>b", 200, 100, L, T, true,
       "[a ]@100,50 [b]@100,66 "},
      {"<br> at the end", L"a<br>", 200, 100, L, T, true, "[a]@100,50 "},
      {"right-aligned lines", L"aa bb cc", 50, 100, R, T, true,
       "[aa bb ]@102,50 [cc]@130,66 "},
      {"centred lines", L"aa bb cc", 50, 100, C, T, true, "[aa bb ]@101,50 [cc]@115,66 "},
      {"bottom lines", L"aa bb cc", 50, 100, L, D, true, "[aa bb ]@100,118 [cc]@100,134 "},
      {"height 40 shows two of three lines, middle starts 4 above", L"aa bb cc dd ee", 50, 40,
       L, M, true, "[aa bb ]@100,46 [cc dd ]@100,62 "},
      {"justify spreads the gaps, the last line stays left", L"aa bb cc dd", 80, 100, J, T,
       true, "[aa]@100,50 [ bb]@124,50 [ cc]@152,50 [dd]@100,66 "},
      {"justify clamps the gap to minus half a space", L"a bbbbbbbbbb c", 50, 100, J, T, true,
       "[a]@100,50 [ bbbbbbbbbb]@108,50 [c]@100,66 "},
      {"justify leaves a line with one trailing space alone", L"aaaa bbbb", 50, 100, J, T,
       true, "[aaaa ]@100,50 [bbbb]@100,66 "},
      {"<space> joins words", L"a<space>b c", 200, 100, L, T, true, "[a b c]@100,50 "},
      {"a '<' that is no tag stays in a word holding tags", L"a<space>b<c d", 200, 100, L, T,
       true, "[a b<c d]@100,50 "},
      {"a '<' at the end of a word holding tags", L"a<space><", 200, 100, L, T, true,
       "[a <]@100,50 "},
      {"spaces around <space> each count", L"a <space> b", 200, 100, L, T, true,
       "[a   b]@100,50 "},
      {"no text, no lines", L"", 200, 100, L, T, true, ""},
  };
  for (const Case& c : cases) {
    TextLabel label = Label(c.width, c.height, c.horizontal, c.vertical, c.wrap);
    label.SetText(c.text);
    EXPECT_EQ(Describe(label.Plan()), c.want) << c.what;
  }
}

// The line would be 13014 pixels wide, far less than the label's 100000, so only the buffer's
// capacity can break it.
TEST_F(TextLabelTest, ALineLongerThanTheBufferIsBrokenThere) {
  TextLabel label = Label(100000, 100, 0, 0, true);
  const std::wstring word(1300, L'x');
  label.SetText(word + L" y");
  ASSERT_EQ(label.lines.size(), 3u);
  std::wstring joined;
  // Joining the lines again shows that a break at the capacity neither loses nor repeats a
  // character, the space before "y" included.
  for (const std::wstring& line : label.lines) {
    EXPECT_LE(line.size(), TextLabel::kLineCapacity);
    joined += line;
  }
  EXPECT_EQ(joined, word + L" y");
}

// Covers both ways to be without a style: a name that matches none, and a label that was not
// configured at all. Each has to give an empty plan instead of reaching for a missing font.
TEST_F(TextLabelTest, WithoutAStyleNothingIsLaidOutOrDrawn) {
  TextLabel label;
  label.SetEnv(env);
  label.Configure("missing", 0, 0, 100, 100, 0, 0, true);
  label.SetText(L"aa bb");
  EXPECT_TRUE(label.lines.empty());
  EXPECT_TRUE(label.Plan().empty());
  TextLabel unconfigured;
  unconfigured.SetEnv(env);
  unconfigured.SetText(L"aa");
  EXPECT_TRUE(unconfigured.Plan().empty());
}

// ResolveStyle looks the name up afresh on each call, so the test can change styleName or a
// style's font and ask again without configuring the label a second time.
TEST_F(TextLabelTest, TheLastLoadedStyleOfTheNameWinsAndTheScreenComesFirst) {
  std::vector<TextStyle> global;
  // A renamed copy of the loaded style, so it has a font and can resolve; "title" exists in the
  // global list only.
  global.push_back(styles.front());
  global.back().name = "title";
  global.back().spacingX = 6;
  env.globalStyles = &global;
  // A second "normal" behind the fixture's one. The addresses compared below are taken after this
  // call, since growing the vector may move its elements.
  AddStyle("normal", 2);
  TextLabel label = Label(200, 20, 0, 0, false);
  EXPECT_EQ(label.ResolveStyle(), &styles.back());
  label.styleName = "title";
  EXPECT_EQ(label.ResolveStyle(), &global.back());
  styles.back().font = nullptr;  // an unloaded style never resolves
  label.styleName = "normal";
  EXPECT_EQ(label.ResolveStyle(), &styles.front());
}

// The caption is placed in the layer's rectangle: x = 200 + 100 - 20 = 280 and y = 100 + 40 - 16 =
// 124.
TEST_F(TextLabelTest, ALabelControlTakesItsCaptionFromTheTagAndDraws) {
  Sub_Label* label =
      Make<Sub_Label>({Layer("<label>", "<label name=score align=right align=down text=OK>",
                             "", 200, 100, 100, 40)});
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->control->typeName, "label");
  EXPECT_EQ(label->GetText(), L"OK");
  EXPECT_EQ(Describe(label->caption.Plan()), "[OK]@280,124 ");
  label->SetText(L"Hi  ");
  EXPECT_EQ(label->GetText(), L"Hi");

  render.BeginScreenFrame();
  // Cleared after the frame has begun, so that draws logged earlier cannot satisfy the check at
  // the end.
  device.ClearLog();
  label->Draw();
  render.FinishFrame(true, true, 1, false);
  EXPECT_FALSE(device.draws.empty());
}

}  // namespace
