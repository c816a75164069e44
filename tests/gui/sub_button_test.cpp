// Buttons, checkboxes and radio buttons made from their layers: the kind from the tag
// words, toggling, "on" and "disable", radio groups, and links that disabled buttons do not
// follow although they still report clicks.
#include "gui/sub_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/control_test_support.h"

namespace {

using guitest::Layer;

// Builds buttons from layer records and drives them with the pointer. The squares are 64 wide and
// the tests place them 100 apart, so a point 30 inside one button is never over its neighbour.
class ButtonTest : public guitest::ControlTest {
 protected:
  // A 64-pixel square at (x, 100) with normal and clicked images.
  Sub_Button* Button(const std::string& tag, int x) {
    Sub_Button* b = Make<Sub_Button>({Layer("<normal>", tag, Picture("n.png"), x, 100, 64, 64),
                                      Layer("<clicked>", tag, Picture("c.png"), x, 100, 64, 64),
                                      Layer("<disabled>", tag, Picture("d.png"), x, 100, 64, 64)});
    // A null button is passed on, so that the caller's own check can report it.
    if (b) Opaque(b->skin);
    return b;
  }
  // Paths handed to env.goToScreen, in order. It stays empty until a test installs the callback
  // that fills it.
  std::vector<std::string> links;
};

// The more special word wins: a tag that says both button and radio makes a radio, and likewise
// for checkbox. The chosen kind also decides the skin's toggle flag, which is 0 for a plain button
// and 1 for the other two.
TEST_F(ButtonTest, TheTagWordsChooseTheKind) {
  const struct {
    const char* tag;
    const char* type;
    int kind;
  } cases[] = {{"<button>", "button", Sub_Button::kButton},
               {"<checkbox>", "checkbox", Sub_Button::kCheckbox},
               {"<radio>", "radio", Sub_Button::kRadio},
               {"<button radio>", "radio", Sub_Button::kRadio},
               {"<button checkbox>", "checkbox", Sub_Button::kCheckbox}};
  for (const auto& c : cases) {
    Sub_Button* b = Button(c.tag, 0);
    ASSERT_NE(b, nullptr) << c.tag;
    EXPECT_EQ(b->kind, c.kind) << c.tag;
    EXPECT_EQ(b->control->typeName, c.type) << c.tag;
    EXPECT_EQ(b->skin.toggle, c.kind == Sub_Button::kButton ? 0 : 1) << c.tag;
  }
}

// The state changes on the release, not on the press, and WasToggled speaks only for a release
// that unchecks. The steps alternate: the first release checks the box, the second unchecks it,
// the third checks it again and the fourth unchecks it, and only then is the toggle expected.
TEST_F(ButtonTest, ACheckboxTogglesAndReportsTheClickThatUnchecksIt) {
  Sub_Button* box = Button("<checkbox name=c>", 100);
  // Moves the pointer over the box with the button up, so that the next step is a press that
  // begins there.
  Step(130, 130, 0);
  Step(130, 130, 1);
  EXPECT_FALSE(box->IsPressed());
  Step(130, 130, 0);
  EXPECT_TRUE(box->IsPressed());
  EXPECT_FALSE(box->WasToggled());  // checking is no toggle
  Click(130, 130);
  EXPECT_FALSE(box->IsPressed());
  // The toggle was reported in the release step only.
  Step(130, 130, 1);
  Step(130, 130, 0);
  EXPECT_TRUE(box->IsPressed());
  EXPECT_FALSE(box->WasToggled());
  // Done as separate steps and not with Click, so that WasToggled can be read directly after the
  // release and once more a step later, when it has to be gone.
  Step(130, 130, 1);
  Step(130, 130, 0);
  EXPECT_TRUE(box->WasToggled());
  Step(130, 130, 0);
  EXPECT_FALSE(box->WasToggled());
}

// When a tag has both words, disable wins and the box starts unchecked. The disabled state lives
// in the skin, apart from the control's own disabled field, which stays 0.
TEST_F(ButtonTest, OnAndDisableSetTheStartState) {
  Sub_Button* on = Button("<checkbox on>", 0);
  EXPECT_TRUE(on->IsPressed());
  EXPECT_FALSE(on->skin.disabled);
  Sub_Button* off = Button("<checkbox on disable>", 0);
  EXPECT_FALSE(off->IsPressed());
  EXPECT_TRUE(off->skin.disabled);
  EXPECT_EQ(off->control->disabled, 0);  // the screen still updates it
  EXPECT_EQ(off->skin.ChosenImage(), ButtonSkin::kDisabled);
}

// Group a starts with two radios marked on, so the click on a1 has to clear every other member and
// not just one. The radio in group b must stay checked throughout.
TEST_F(ButtonTest, RadioGroupsKeepOneChecked) {
  Sub_Button* a1 = Button("<radio group=a>", 0);
  Sub_Button* a2 = Button("<radio group=a on>", 100);
  Sub_Button* a3 = Button("<radio group=a on>", 200);
  Sub_Button* b1 = Button("<radio group=b on>", 300);
  Click(30, 130);
  EXPECT_TRUE(a1->IsPressed());
  EXPECT_FALSE(a2->IsPressed());
  EXPECT_FALSE(a3->IsPressed());
  EXPECT_TRUE(b1->IsPressed());

  // Clicking the checked radio keeps it checked and reports the toggle.
  Step(30, 130, 1);
  Step(30, 130, 0);
  EXPECT_TRUE(a1->IsPressed());
  EXPECT_TRUE(a1->WasToggled());

  // Setting the state from code clears the rest of the group just as a click does.
  a3->SetPressed(true);
  EXPECT_FALSE(a1->IsPressed());
  EXPECT_TRUE(a3->IsPressed());
  EXPECT_TRUE(b1->IsPressed());
  // Unchecking from code picks no replacement, so a group can end up with none checked. Callers
  // cannot count on finding one.
  a3->SetPressed(false);
  EXPECT_FALSE(a3->IsPressed());
  EXPECT_FALSE(a1->IsPressed());
  EXPECT_TRUE(b1->IsPressed());
}

// The screen path is linkBase followed by the link word, here menu/ and options. Only a release
// follows it, and a disabled button reports the click without going anywhere.
TEST_F(ButtonTest, ALinkOpensOnReleaseUnlessTheButtonIsDisabled) {
  env.linkBase = "menu/";
  env.goToScreen = [this](const std::string& path) { links.push_back(path); };
  Sub_Button* go = Button("<button link=options>", 0);
  // Covers both ways to disable a button: the tag word here and SetEnabled on the next one.
  Sub_Button* worded = Button("<button link=credits disable>", 100);
  Sub_Button* slot = Button("<button link=quit>", 200);
  slot->SetEnabled(false);

  Step(30, 130, 0);
  Step(30, 130, 1);
  EXPECT_TRUE(links.empty());  // not on the press
  Step(30, 130, 0);
  EXPECT_TRUE(go->IsClicked());
  EXPECT_EQ(links, std::vector<std::string>{"menu/options"});

  for (Sub_Button* disabled : {worded, slot}) {
    // Takes the point from the button's own normal image, which gives 130 for the first and 230
    // for the second.
    const float x = static_cast<float>(disabled->skin.images[ButtonSkin::kNormal].x + 30);
    Step(x, 130, 0);
    Step(x, 130, 1);
    Step(x, 130, 0);
    EXPECT_TRUE(disabled->IsClicked());
  }
  // The one link is still the one from the enabled button.
  EXPECT_EQ(links.size(), 1u);
}

// The point (30, 30) lies within the clicked image, so this shows that the clicked image alone
// does not make a button that can be pressed.
TEST_F(ButtonTest, AButtonWithoutANormalLayerNeverReacts) {
  Sub_Button* b = Make<Sub_Button>({Layer("<clicked>", "<button>", Picture("c.png"), 0, 0, 64, 64)});
  Opaque(b->skin);
  Click(30, 30);
  EXPECT_FALSE(b->IsClicked());
  EXPECT_FALSE(b->IsPressed());
}

}  // namespace
