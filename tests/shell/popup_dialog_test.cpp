// PopupDialog over the GUI manager's popups: clicks only while open, closing the newest popup
// of the current screen, texts and hidden controls given to every fresh instance.
#include <gtest/gtest.h>

#include <string>

#include "shell/popup_dialog.h"
#include "tests/shell/popup_fixture.h"

namespace shell_test {
namespace {

// Runs PopupDialog objects against a GuiManager whose screens PopupTest has written, and compares
// what the dialog reports with the manager's own popups, paths and control states. A test enters a
// screen first, because popups are opened on, and looked up from, the current screen. Build fills
// a dialog while it is still closed, Open shows it and makes its buttons hittable, and Click or
// Press then plays the pointer steps while the test asks for clicks by button id.
class PopupDialogTest : public PopupTest {
 protected:
  // A question popup as the shell builds them.
  void Build(PopupDialog& popup) {
    // The ids are registered before their texts are set: setButtonText finds the control through
    // the id, and a text for an unregistered id is dropped.
    popup.addButton(2, "Yes");
    popup.addButton(3, "No");
    popup.setText("Content", L"Profil löschen?");
    popup.setButtonText(3, L"Nein");
    popup.setButtonText(2, L"Ja");
    popup.hideControl("OK");
  }
  // Each open after a close builds a new instance whose pictures load transparent again, so
  // MakeHittable has to follow every open. The assertions end only this helper, which is why
  // callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Open(PopupDialog& popup) {
    popup.open();
    ASSERT_NE(NewestPopup(), nullptr);
    ASSERT_EQ(NewestPopup()->shortName, popup.getPrefix());
    MakeHittable(NewestPopup());
  }
};

TEST_F(PopupDialogTest, InstancesTakeConsecutiveNumbersAndTheirScreenName) {
  PopupDialog first(&gui, "menu_popup");
  PopupDialog second(&gui, "menu_popupIngame");
  // Compared relative to the first dialog, since tests run earlier in the same process may have
  // moved the count: if the first is 4, the second is 5 and instancesBuilt() gives 6.
  EXPECT_EQ(std::stoi(second.getSuffix()), std::stoi(first.getSuffix()) + 1);
  EXPECT_EQ(PopupDialog::instancesBuilt(), std::stoi(second.getSuffix()) + 1);
  EXPECT_EQ(second.getPrefix(), "menu_popupIngame_" + second.getSuffix());
  EXPECT_FALSE(first.isOpen());
}

TEST_F(PopupDialogTest, AButtonIdKeepsItsFirstControlAndTextsKeepTheirFirstPlace) {
  PopupDialog popup(&gui, "menu_popup");
  const std::string prefix = popup.getPrefix() + "/";
  popup.addButton(2, "Yes");
  popup.addButton(2, "No");
  EXPECT_EQ(popup.buttonPath(2), prefix + "Yes");
  // An id without a button gives an empty path.
  EXPECT_EQ(popup.buttonPath(7), "");

  popup.setText("Content", L"one");
  popup.setButtonText(2, L"yes");
  popup.setButtonText(7, L"no button, no text");
  popup.setText("Content", L"two");
  // The second "Content" replaces the text in its old place instead of being appended, and id 7
  // leaves no entry, so four calls leave two texts.
  const std::vector<std::pair<std::string, std::wstring>> expected = {{prefix + "Content", L"two"},
                                                                      {prefix + "Yes", L"yes"}};
  EXPECT_EQ(popup.texts(), expected);
}

TEST_F(PopupDialogTest, AClosedPopupIsNeverClickedEvenWhenItsPathIsClickedElsewhere) {
  PopupDialog popup(&gui, "menu_popup");
  Build(popup);
  // A plain screen under the popup's own instance name, with a "Yes" of its own.
  const std::string twin = menu + popup.getPrefix();
  // The folder name equals the dialog's prefix, so the path of the popup's "Yes" leads to a real,
  // clickable button while the dialog itself is closed.
  ASSERT_TRUE(WriteScreen(twin, {{"Yes", Kind::kButton}}));
  ASSERT_NO_FATAL_FAILURE(Enter(twin));
  const std::string path = popup.getPrefix() + "/Yes";

  bool managerSaw = false;
  bool popupSaw = false;
  Press("Yes", [&] {
    // The query stands left of the ||, so it is made in every step, even after a click was seen.
    managerSaw = gui.IsControlClicked(path) || managerSaw;
    popupSaw = popup.isButtonClicked(2) || popupSaw;
  });
  EXPECT_TRUE(managerSaw);
  EXPECT_FALSE(popupSaw);

  // Open, the popup's own button is the one clicked; closed again, nothing is.
  ASSERT_NO_FATAL_FAILURE(Open(popup));
  EXPECT_TRUE(Click("Yes", [&] { return popup.isButtonClicked(2); }));
  // A click on "No" must not be reported under the id of "Yes".
  EXPECT_FALSE(Click("No", [&] { return popup.isButtonClicked(2); }));
  EXPECT_TRUE(Click("No", [&] { return popup.isButtonClicked(3); }));
  popup.close();
  EXPECT_FALSE(Click("Yes", [&] { return popup.isButtonClicked(2); }));
}

TEST_F(PopupDialogTest, TheButtonThatClosesThePopupIsReadInTheSameStep) {
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  PopupDialog popup(&gui, "menu_popup");
  Build(popup);
  ASSERT_NO_FATAL_FAILURE(Open(popup));
  int yes = 0;
  bool parentSaw = false;
  Press("Yes", [&] {
    parentSaw = gui.IsControlClicked("menu_main/Yes") || parentSaw;
    if (popup.isButtonClicked(2)) {
      ++yes;
      popup.close();
    }
  });
  // The pointer steps go on after the close, so a count of one also shows that the closed dialog
  // reports nothing more.
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(popup.isOpen());
  EXPECT_EQ(PopupCount(), 0u);
  // The parent's own "Yes" under the popup saw none of it.
  EXPECT_FALSE(parentSaw);
}

TEST_F(PopupDialogTest, CloseTakesOffTheNewestPopupOfTheCurrentScreenOnlyWhenOpen) {
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  PopupDialog pause(&gui, "menu_popupIngame");
  PopupDialog quit(&gui, "menu_popup");

  quit.close();  // closed: nothing to take off
  EXPECT_EQ(PopupCount(), 0u);
  EXPECT_TRUE(gui.RetiringPopups().empty());

  pause.open();
  quit.open();
  ASSERT_EQ(PopupCount(), 2u);
  // The dialogs are closed in the reverse order of opening, so the newest popup is the closing
  // dialog's own each time.
  quit.close();
  ASSERT_EQ(PopupCount(), 1u);
  EXPECT_EQ(NewestPopup()->shortName, pause.getPrefix());
  quit.close();  // already closed: the pause popup stays
  EXPECT_EQ(PopupCount(), 1u);
  EXPECT_TRUE(pause.isOpen());

  // Opening an open popup again builds no second instance.
  pause.open();
  EXPECT_EQ(PopupCount(), 1u);
  pause.close();
  EXPECT_EQ(PopupCount(), 0u);
  // No update has run since the closes, so both instances are still retiring; a second instance
  // from the repeated open would make it three.
  EXPECT_EQ(gui.RetiringPopups().size(), 2u);
}

TEST_F(PopupDialogTest, OpensAndClosesOnTheCurrentScreenWhenALaterScreenSharesItsName) {
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  const std::string other = dir.file("other") + "/menu_main";
  ASSERT_TRUE(WriteScreen(other, {{"Yes", Kind::kButton}}));
  gui.LoadScreens(other, true);
  ASSERT_EQ(gui.GetCurrentScreenPath(), menu + "menu_main");
  GuiScreen* later = gui.Screens().back();
  // Both screens are now loaded under the short name "menu_main", and the later one is not
  // current. A popup attached by name alone could land on it.
  ASSERT_EQ(later->folderPath, other);

  PopupDialog popup(&gui, "menu_popup");
  Build(popup);
  ASSERT_NO_FATAL_FAILURE(Open(popup));
  EXPECT_TRUE(later->popups.empty());
  EXPECT_TRUE(Click("Yes", [&] { return popup.isButtonClicked(2); }));
  popup.close();
  EXPECT_EQ(PopupCount(), 0u);
}

TEST_F(PopupDialogTest, EveryOpenGivesTheFreshInstanceItsTextsAndHiddenControls) {
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  PopupDialog popup(&gui, "menu_popup");
  Build(popup);
  const std::string prefix = popup.getPrefix() + "/";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Open(popup));
    EXPECT_EQ(gui.GetControlText(prefix + "Content"), L"Profil löschen?");
    EXPECT_EQ(gui.GetControlText(prefix + "Yes"), L"Ja");
    EXPECT_EQ(gui.GetControlText(prefix + "No"), L"Nein");
    EXPECT_TRUE(Hidden(prefix + "OK"));
    EXPECT_FALSE(Hidden(prefix + "Yes"));
    // What is done to one instance is lost with it.
    gui.SetControlText(prefix + "Content", L"changed");
    gui.UnhideControl(prefix + "OK");
    popup.close();
    // The closed instance gets 30 steps to leave the manager. Finding no control afterwards shows
    // that the next round reads a new instance, not the one altered here.
    for (int i = 0; i < 30; ++i) gui.Update(0, 0, 0);
    EXPECT_EQ(gui.FindControl(prefix + "Content"), nullptr);
  }
}

TEST_F(PopupDialogTest, TextsAndHiddenControlsSetWhileOpenShowAtOnceAndOnLaterOpens) {
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  PopupDialog popup(&gui, "menu_popupAfterGame");
  popup.addButton(1, "Next");
  // Zero is an ordinary button id, not a mark for "no button".
  popup.addButton(0, "End");
  const std::string prefix = popup.getPrefix() + "/";
  ASSERT_NO_FATAL_FAILURE(Open(popup));
  // The control starts out visible, so the later check shows that hideControl acted on the open
  // instance.
  EXPECT_FALSE(Hidden(prefix + "OK"));

  popup.setText("Heading", L"Bravo");
  popup.setButtonText(1, L"Weiter");
  EXPECT_EQ(gui.GetControlText(prefix + "Heading"), L"Bravo");
  EXPECT_EQ(gui.GetControlText(prefix + "Next"), L"Weiter");
  popup.hideControl("OK");
  EXPECT_TRUE(Hidden(prefix + "OK"));
  // A later hide hides every listed control again, the one shown meanwhile too.
  gui.UnhideControl(prefix + "OK");
  popup.hideControl("Next");
  EXPECT_TRUE(Hidden(prefix + "OK"));
  EXPECT_TRUE(Hidden(prefix + "Next"));
  EXPECT_FALSE(Hidden(prefix + "End"));
  // A hidden button gives no click.
  EXPECT_FALSE(Click("Next", [&] { return popup.isButtonClicked(1); }));
  // This click getting through shows that the popup still takes input, so "Next" stayed silent
  // because it is hidden.
  EXPECT_TRUE(Click("End", [&] { return popup.isButtonClicked(0); }));

  popup.close();
  ASSERT_NO_FATAL_FAILURE(Open(popup));
  EXPECT_EQ(gui.GetControlText(prefix + "Heading"), L"Bravo");
  EXPECT_TRUE(Hidden(prefix + "OK"));
  // Both names were listed while the first instance was open; the dialog keeps the list across the
  // close and applies it to the new instance.
  EXPECT_TRUE(Hidden(prefix + "Next"));
}

}  // namespace
}  // namespace shell_test
