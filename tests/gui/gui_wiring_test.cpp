// The standard controls inside screens run by the GUI manager, without a display: a linked
// button switches screens, a release that a hidden control or a retiring popup sees does not
// click, and typed text reaches the focused text box of the screen in front only.
#include <gtest/gtest.h>

#include <string>

#include "engine/window/input.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/sub_button.h"
#include "gui/sub_list.h"
#include "gui/text_box.h"
#include "tests/gui/control_test_support.h"
#include "tools/image_writer.h"
#include "tools/screen_writer_controls.h"

namespace {

// The one-of-each screen's "ok" button (link=next) is 100 by 40 at (20, 60).
constexpr float kOkX = 30, kOkY = 80;
// The popup's button (link=next) and its focused text box.
constexpr float kYesX = 210, kYesY = 220;

void DrainTypedChars() {
  while (Oz3::PopTypedChar() != 0) {
  }
}

class GuiWiringTest : public guitest::ControlTest {
 protected:
  GuiWiringTest() {
    DrainTypedChars();
    menu = dir.file("menu") + "/";
    tools::ControlsScreen places;
    EXPECT_TRUE(tools::WriteControlsScreen(menu + "controls", places));
    tools::ScreenWriter next(640, 480);
    next.BeginGroup("<button name=back link=controls>")
        .Layer(tools::FlatLayer("<normal>", 20, 60, 100, 40, 0xFF0000FF))
        .EndGroup();
    EXPECT_TRUE(next.Write(menu + "next"));
    tools::ScreenWriter popup(640, 480);
    popup.BeginGroup("<button name=yes link=next>")
        .Layer(tools::FlatLayer("<normal>", 200, 200, 100, 40, 0xFF0000FF))
        .EndGroup()
        .BeginGroup("<textbox name=entry focus>")
        .Layer(tools::FlatLayer("<normal>", 200, 300, 200, 30, 0x000000FF))
        .Layer(tools::MarkLayer("<area>", 200, 300, 200, 30))
        .EndGroup();
    EXPECT_TRUE(popup.Write(menu + "popup"));
  }
  ~GuiWiringTest() override { DrainTypedChars(); }

  // Loads the set and enters the one-of-each screen.
  void Enter() {
    gui.LoadScreens(menu + "controls", true);
    ASSERT_EQ(gui.GetCurrentScreenPath(), menu + "controls");
    StepGui(0, 0, 0);
    StepGui(0, 0, 0);
    ASSERT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);
    MakeHittable(gui.CurrentScreen());
  }

  // Loaded pictures of the recording device start transparent, and those never hit.
  void MakeHittable(GuiScreen* screen) {
    ASSERT_NE(screen, nullptr);
    for (Super_Control* control : screen->controls)
      if (auto* button = dynamic_cast<Sub_Button*>(control->implementation)) Opaque(button->skin);
  }

  // One step; nothing is drawn (a drawn picture stays held until a frame is finished).
  void StepGui(float x, float y, int buttons) { gui.Update(x, y, buttons); }

  // Steps until the current screen is the folder, at most a few steps.
  bool ReachesScreen(const std::string& folder) {
    for (int i = 0; i < 8 && gui.GetCurrentScreenPath() != folder; ++i) StepGui(0, 0, 0);
    return gui.GetCurrentScreenPath() == folder;
  }

  void OpenPopup() {
    gui.RegisterPopupFolder(menu + "popup");
    gui.OpenPopup("popup", "1", "");
    ASSERT_EQ(gui.CurrentScreen()->popups.size(), 1u);
    MakeHittable(gui.CurrentScreen()->popups.back());
  }

  std::string menu;
  GuiManager gui;
};

TEST_F(GuiWiringTest, TheStandardWordsMakeStandardControls) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  const struct {
    const char* path;
    const char* type;
  } cases[] = {{"controls/ok", "button"},     {"controls/sound", "checkbox"},
               {"controls/player", "textbox"}, {"controls/title", "label"},
               {"controls/map", "canvas"},     {"controls/bag", "inventory"}};
  for (const auto& c : cases) {
    Super_Control* control = gui.FindControl(c.path);
    ASSERT_NE(control, nullptr) << c.path;
    EXPECT_EQ(control->typeName, c.type) << c.path;
  }
}

TEST_F(GuiWiringTest, ALinkedButtonClickedGoesToTheLinkedScreen) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  bool clicked = false;
  for (int buttons : {0, 1, 1, 0, 0}) {
    StepGui(kOkX, kOkY, buttons);
    clicked = clicked || gui.IsControlClicked("controls/ok");
  }
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(ReachesScreen(menu + "next"));
}

TEST_F(GuiWiringTest, APressOutsideTheButtonLeavesTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  for (int buttons : {0, 1, 1, 0, 0}) StepGui(kOkX + 200, kOkY, buttons);
  EXPECT_FALSE(ReachesScreen(menu + "next"));
}

TEST_F(GuiWiringTest, AHiddenHeldButtonReleasedGivesNoClick) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  for (int buttons : {0, 1, 1}) StepGui(kOkX, kOkY, buttons);
  ASSERT_TRUE(gui.IsControlPressed("controls/ok"));
  gui.HideControl("controls/ok");
  EXPECT_FALSE(gui.IsControlPressed("controls/ok"));
  EXPECT_FALSE(gui.IsControlClicked("controls/ok"));
  for (int buttons : {0, 0}) {
    StepGui(kOkX, kOkY, buttons);
    EXPECT_FALSE(gui.IsControlClicked("controls/ok"));
  }
  gui.UnhideControl("controls/ok");
  for (int buttons : {0, 0}) {
    StepGui(kOkX, kOkY, buttons);
    EXPECT_FALSE(gui.IsControlClicked("controls/ok"));
  }
  EXPECT_FALSE(ReachesScreen(menu + "next"));
}

TEST_F(GuiWiringTest, ARetiringPopupsButtonGivesNoClick) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(OpenPopup());
  for (int buttons : {0, 1, 1}) StepGui(kYesX, kYesY, buttons);
  ASSERT_TRUE(gui.IsControlPressed("popup_1/yes"));
  gui.ClosePopups(1, "");
  for (int buttons : {0, 0, 0}) {
    StepGui(kYesX, kYesY, buttons);
    EXPECT_FALSE(gui.IsControlClicked("popup_1/yes"));
  }
  EXPECT_FALSE(ReachesScreen(menu + "next"));
}

TEST_F(GuiWiringTest, APopupsButtonClickedGoesToItsLink) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(OpenPopup());
  bool clicked = false;
  for (int buttons : {0, 1, 1, 0, 0}) {
    StepGui(kYesX, kYesY, buttons);
    clicked = clicked || gui.IsControlClicked("popup_1/yes");
  }
  EXPECT_TRUE(clicked);
  // The screen under a shown popup takes no steps, so it fades out once the popup closes.
  gui.ClosePopups(1, "");
  EXPECT_TRUE(ReachesScreen(menu + "next"));
}

TEST_F(GuiWiringTest, TypedTextReachesTheFocusedTextBox) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  for (uint32_t code : {'A', 'b', '1'}) Oz3::PushTypedChar(code);
  StepGui(0, 0, 0);
  EXPECT_EQ(gui.GetControlText("controls/player"), L"Ab1");
  Oz3::PushTypedChar(8);
  StepGui(0, 0, 0);
  EXPECT_EQ(gui.GetControlText("controls/player"), L"Ab");
}

TEST_F(GuiWiringTest, TextTypedWhileAPopupRetiresReachesTheScreenInFront) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  ASSERT_NO_FATAL_FAILURE(OpenPopup());
  Oz3::PushTypedChar('p');
  StepGui(0, 0, 0);
  ASSERT_EQ(gui.GetControlText("popup_1/entry"), L"p");
  gui.ClosePopups(1, "");
  Oz3::PushTypedChar('s');
  StepGui(0, 0, 0);
  EXPECT_EQ(gui.GetControlText("controls/player"), L"s");
  EXPECT_EQ(gui.GetControlText("popup_1/entry"), L"p");
}

TEST_F(GuiWiringTest, HidingAFocusedTextBoxLeavesTheTypedQueue) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  Oz3::PushTypedChar('x');
  gui.HideControl("controls/player");
  EXPECT_EQ(gui.GetControlText("controls/player"), L"");
  EXPECT_EQ(Oz3::PopTypedChar(), static_cast<uint32_t>('x'));
}

// For the sanitizers: a canvas showing a bitmap the program rendered, and a list whose item
// images grew, rebuilt by reloading every screen (as after a change of resolution) without
// freeing a picture twice or freeing the borrowed one.
TEST_F(GuiWiringTest, ReloadingEveryScreenFreesNoPictureTwice) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  Oz3::Bitmap rendered;
  rendered.CreateTarget(40, 30);
  const std::string item = dir.file("item.png");
  ASSERT_TRUE(tools::WritePicture(item, tools::Picture(20, 20, 0x00FF00FF)));
  for (int round = 0; round < 3; ++round) {
    gui.SetControlImage("controls/map", &rendered);
    Super_Control* control = gui.FindControl("controls/levels");
    ASSERT_NE(control, nullptr);
    auto* list = dynamic_cast<Sub_List*>(control->implementation);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 40; ++i)
      list->AddItem("levels", "extra" + std::to_string(i), item, std::string("extra"), -1);
    StepGui(0, 0, 0);
    gui.ReloadAllScreens();
    ASSERT_EQ(gui.GetCurrentScreenPath(), menu + "controls");
    StepGui(0, 0, 0);
    StepGui(0, 0, 0);
  }
  EXPECT_TRUE(rendered.IsReady());
}

}  // namespace
