// The text box: focus by a press in its area, "focus" and "force", "max", backspace and the
// codes it ignores, the bar's blinking, and the typed queue drained in the GUI step so that
// the main loop's own take after it loses nothing.
#include "gui/text_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window/input.h"
#include "tests/gui/control_test_support.h"

namespace {

using guitest::Layer;

// Drives text boxes through the typed-character queue, which belongs to the input code and not to
// the box. Codes wait there until a step runs, so a test queues them first and then steps.
class TextBoxTest : public guitest::ControlTest {
 protected:
  TextBoxTest() {
    // The queue outlives a single test, so it is cleared before and after each one. Otherwise
    // codes left over from one test could be typed into the next one's box.
    Oz3::ResetInputState();
    AddStyle();
  }
  ~TextBoxTest() override { Oz3::ResetInputState(); }

  // Area (100, 100, 200, 30).
  Sub_TextBox* Box(const std::string& tag, bool withArea = true) {
    std::vector<LayerRecord> records = {
        Layer("<normal>", tag, Picture("box.png"), 100, 100, 200, 30),
        Layer("<label>", tag, "", 105, 105, 190, 20)};
    // The area is what a press is tested against, so leaving it out gives a box that the pointer
    // cannot focus.
    if (withArea) records.push_back(Layer("<area>", tag, "", 100, 100, 200, 30));
    return Make<Sub_TextBox>(records);
  }
  static void Type(const std::vector<uint32_t>& codes) {
    for (uint32_t code : codes) Oz3::PushTypedChar(code);
  }
  // The main loop's step: the GUI update, then its own take of one code, dropped.
  void MainLoopStep(Sub_TextBox* box) {
    // The box has to go first: the take that follows removes a code for good, and one still queued
    // by then would be lost to the box.
    Step(0, 0, 0, box);
    Oz3::PopTypedChar();
  }
};

// Each row sets a text, queues its codes and runs one step. The limit of max holds for typing
// only: SetText may exceed it, after which letters are refused but backspace still works, so abcd
// under max=3 goes down to ab. A max that is not a number is not the same as no max, since it lets
// nothing in.
TEST_F(TextBoxTest, TypedCodesTable) {
  const struct {
    const char* what;
    const char* tag;
    std::wstring start;
    std::vector<uint32_t> codes;
    std::wstring want;
  } cases[] = {
      {"letters", "<textbox focus>", L"", {'a', 'b', 'c'}, L"abc"},
      {"no max takes many", "<textbox focus>", L"0123456789012345", {'x', 'y', 'z'},
       L"0123456789012345xyz"},
      {"max 8 ignores a ninth", "<textbox focus max=8>", L"", {'1', '2', '3', '4', '5', '6', '7', '8', '9'},
       L"12345678"},
      {"a longer text set through SetText takes nothing", "<textbox focus max=3>", L"abcd",
       {'e'}, L"abcd"},
      {"backspace removes one at a time", "<textbox focus max=3>", L"abcd", {8, 8}, L"ab"},
      {"backspace on empty", "<textbox focus>", L"", {8}, L""},
      {"enter, tab and escape add nothing", "<textbox focus>", L"a", {13, 9, 27}, L"a"},
      {"Latin-1 kept, above 255 dropped", "<textbox focus>", L"", {0xE9, 0x100, 0x20AC, 0xFF},
       L"\u00e9\u00ff"},
      {"max that is no number takes nothing", "<textbox focus max=many>", L"", {'a'}, L""},
      {"unfocused takes nothing", "<textbox>", L"", {'a'}, L""},
  };
  for (const auto& c : cases) {
    // Codes that one row's box did not take must not reach the box of the next row.
    Oz3::ResetInputState();
    Sub_TextBox* box = Box(c.tag);
    box->SetText(c.start);
    Type(c.codes);
    Step(0, 0, 0, box);
    EXPECT_EQ(box->GetText(), c.want) << c.what;
  }
}

// Needs the box to empty the queue in each step. If it took one code a step, the loop's own take
// would swallow b and d, and the text would end as ace.
TEST_F(TextBoxTest, EveryCharacterQueuedInOneStepReachesTheBox) {
  Sub_TextBox* box = Box("<textbox focus>");
  Type({'a', 'b'});
  MainLoopStep(box);
  Type({'c', 'd', 'e'});
  MainLoopStep(box);
  MainLoopStep(box);
  EXPECT_EQ(box->GetText(), L"abcde");
}

// Gaining the focus clears the queue, so keys typed before the box was chosen do not appear in it.
// That happens only on the change: a press in a box that already has the focus keeps what is
// queued.
TEST_F(TextBoxTest, APressGivesAndTakesTheFocus) {
  Sub_TextBox* box = Box("<textbox>");
  Type({'x'});
  Step(150, 110, 1, box);  // the press inside drops what was queued before it
  EXPECT_EQ(box->focus, Sub_TextBox::kFocus);
  EXPECT_EQ(box->GetText(), L"");
  Step(150, 110, 0, box);
  Type({'y'});
  Step(150, 110, 1, box);  // pressing again inside a focused box drops nothing
  EXPECT_EQ(box->GetText(), L"y");
  Step(150, 110, 0, box);
  // A press outside the area takes the focus away, and the z queued after it must not arrive.
  Step(500, 500, 1, box);
  EXPECT_EQ(box->focus, Sub_TextBox::kNoFocus);
  Type({'z'});
  Step(500, 500, 0, box);
  EXPECT_EQ(box->GetText(), L"y");

  // A forced box keeps its state through the same outside press that takes the focus from a box
  // tagged only with focus.
  Sub_TextBox* forced = Box("<textbox force>");
  Step(500, 500, 1, forced);
  EXPECT_EQ(forced->focus, Sub_TextBox::kForced);
  Sub_TextBox* focused = Box("<textbox focus>");
  EXPECT_EQ(focused->focus, Sub_TextBox::kFocus);
  Step(500, 500, 1, focused);
  EXPECT_EQ(focused->focus, Sub_TextBox::kNoFocus);
}

// With no area, no point counts as inside. The press at (150, 110) does nothing although it is
// over the normal image, and once SetPressed has given the focus, the button down at that same
// point takes it away again.
TEST_F(TextBoxTest, WithoutAnAreaOnlySetPressedFocuses) {
  Sub_TextBox* box = Box("<textbox>", false);
  Step(150, 110, 1, box);
  EXPECT_EQ(box->focus, Sub_TextBox::kNoFocus);
  box->SetPressed(true);
  EXPECT_EQ(box->focus, Sub_TextBox::kFocus);
  Step(150, 110, 1, box);
  EXPECT_EQ(box->focus, Sub_TextBox::kNoFocus);
}

// The bar is off at tick 31, on at 32 and off again at 64, so each phase lasts 32 ticks. It is
// added only to the text from ShownText.
TEST_F(TextBoxTest, TheBarBlinksEvery32TicksWhileFocused) {
  Sub_TextBox* box = Box("<textbox focus align=center>");
  box->SetText(L"ab");
  ticks = 31;
  EXPECT_EQ(box->ShownText(), L"ab");
  ticks = 32;
  EXPECT_EQ(box->ShownText(), L"ab|");
  ticks = 64;
  EXPECT_EQ(box->ShownText(), L"ab");

  // A centred caption moves by half the bar's width as it blinks.
  ticks = 32;
  // The caption is given the shown text by hand for each phase, because its plan is worked out
  // from the text it holds. The text with the bar is wider, so its centred start lies further left
  // by half a bar.
  box->caption.SetText(box->ShownText());
  const int withBar = box->caption.Plan().at(0).x;
  ticks = 0;
  box->caption.SetText(box->ShownText());
  const int without = box->caption.Plan().at(0).x;
  EXPECT_EQ(without - withBar, guitest::kBarWidth / 2);

  // The tick stays in the phase that shows the bar, so its absence comes from the lost focus here
  // and from the nocursor word in the next box.
  ticks = 32;
  box->SetPressed(false);
  EXPECT_EQ(box->ShownText(), L"ab");
  Sub_TextBox* plain = Box("<textbox focus nocursor>");
  EXPECT_EQ(plain->ShownText(), L"");
}

// The word label stands first in the tag, yet textbox decides the type, so the choice does not
// follow the order of the words.
TEST_F(TextBoxTest, ABoxThatIsBothLabelAndTextboxIsATextBox) {
  Sub_TextBox* box = Make<Sub_TextBox>({Layer("<normal>", "<label textbox>", "", 0, 0, 10, 10)});
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->control->typeName, "textbox");
}

}  // namespace
