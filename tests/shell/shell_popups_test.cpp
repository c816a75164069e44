// The shell's nine popups: folders, buttons, texts from the text table and hidden controls,
// checked on the built objects and on each popup opened over the written folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shell/shell_popups.h"
#include "tests/shell/popup_fixture.h"

namespace shell_test {
namespace {

// Checks the shell's popups against one table: each row names a popup by its member in ShellPopups
// and gives the folder, buttons, texts and hidden controls it must have. The tests fill the text
// table, build a full set with createShellPopups and walk the rows. One compares the built
// objects, one opens each popup over a menu screen and presses its buttons, and one removes two
// keys before building. The last one needs a fresh process, since instance numbers count up over
// the whole process. Control names in a row are relative, so the tests put the popup's prefix and
// a slash in front of them.
struct Row {
  const char* field;
  std::unique_ptr<PopupDialog> ShellPopups::*member;
  const char* folder;
  std::map<int, std::string> buttons;                        // id: control
  // A vector, not a map, because the whole list is compared with texts(), so a changed order fails
  // too.
  std::vector<std::pair<std::string, std::string>> texts;    // control: key, in order
  std::vector<std::string> hidden;
};

// The order of the rows matters: row i must be the i-th popup built, as its expected instance
// number is derived from its index.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"deleteProfilePopup", &ShellPopups::deleteProfilePopup, "menu_popup",
       {{2, "Yes"}, {3, "No"}},
       {{"Content", "menu_question_delete"},
        {"No", "menu_question_answerNo"},
        {"Yes", "menu_question_answerYes"}},
       {"OK"}},
      {"resetHighScoresPopup", &ShellPopups::resetHighScoresPopup, "menu_popup",
       {{2, "Yes"}, {3, "No"}},
       {{"Content", "menu_question_reseths"},
        {"No", "menu_question_answerNo"},
        {"Yes", "menu_question_answerYes"}},
       {"OK"}},
      {"pausePopup", &ShellPopups::pausePopup, "menu_popupIngame",
       {{0, "Resume"}, {1, "Restart"}, {2, "Options"}, {3, "Exit"}},
       {{"Resume", "menu_popupIngame/Resume"},
        {"Restart", "menu_popupIngame/Restart"},
        {"Options", "menu_popupIngame/Options"},
        {"Exit", "menu_popupIngame/Exit"},
        {"Heading", "menu_popupIngame/Heading"}},
       {}},
      {"quitPopup", &ShellPopups::quitPopup, "menu_popup",
       {{2, "Yes"}, {3, "No"}},
       {{"Content", "menu_question_quitgame"},
        {"No", "menu_question_answerNo"},
        {"Yes", "menu_question_answerYes"}},
       {"OK"}},
      {"restartPopup", &ShellPopups::restartPopup, "menu_popup",
       {{2, "Yes"}, {3, "No"}},
       {{"Content", "menu_question_restartgame"},
        {"No", "menu_question_answerNo"},
        {"Yes", "menu_question_answerYes"}},
       {"OK"}},
      {"levelCompletePopup", &ShellPopups::levelCompletePopup, "menu_popupAfterGame",
       {{1, "Next"}, {0, "End"}},
       {{"Next", "menu_popupAfterGame/Next"},
        {"End", "menu_popupAfterGame/End"},
        {"Heading", "menu_popupAfterGame/Heading"},
        {"Content", "menu_popupAfterGame/Content"}},
       {"OK"}},
      // End alone, on the middle button.
      {"mapCompletePopup", &ShellPopups::mapCompletePopup, "menu_popupAfterGame",
       {{0, "OK"}},
       {{"OK", "menu_popupAfterGame/End"},
        {"Heading", "menu_popupAfterGame/Heading"},
        {"Content", "menu_popupAfterGame/Content2"}},
       {"Next", "End"}},
      {"gameOverPopup", &ShellPopups::gameOverPopup, "menu_popupAfterGame",
       {{0, "OK"}},
       {{"OK", "menu_ok"},
        {"Heading", "menu_popupAfterGameOver/Heading"},
        {"Content", "menu_popupAfterGameOver/Content"}},
       {"Next", "End"}},
      {"profilePopup", &ShellPopups::profilePopup, "menu_popupProfile",
       {{0, "Next"}, {1, "End"}},
       {{"End", "menu_popupProfile/End"},
        {"Next", "menu_popupProfile/Next"},
        {"Heading", "menu_popupProfile/Heading"},
        {"prompt", "menu_popupProfile/prompt"}},
       {}},
  };
  return rows;
}

// Every key gets a text of its own, so a text under the wrong key shows.
void FillTextTable() {
  // Keys shared by several rows, such as menu_question_answerNo, are added again with an identical
  // line, so the repeats do not conflict.
  for (const Row& row : Rows())
    for (const auto& [control, key] : row.texts)
      AddTextTableLine(ToWideString(key) + L" «" + ToWideString(key) + L"»");
}

class ShellPopupsTest : public PopupTest {};

TEST_F(ShellPopupsTest, TheNinePopupsInOrderWithTheirButtonsTextsAndHiddenControls) {
  FillTextTable();
  // Other tests in this process may already have built popups, so numbers are checked relative to
  // this count: if it is 9, the rows expect suffixes 9 to 17.
  const int first = PopupDialog::instancesBuilt();
  const ShellPopups popups = createShellPopups(&gui);
  for (size_t i = 0; i < Rows().size(); ++i) {
    const Row& row = Rows()[i];
    SCOPED_TRACE(row.field);
    const PopupDialog* popup = (popups.*row.member).get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getName(), row.folder);
    EXPECT_EQ(popup->getSuffix(), std::to_string(first + static_cast<int>(i)));
    const std::string prefix = popup->getPrefix() + "/";

    std::map<int, std::string> buttons;
    for (const auto& [id, control] : row.buttons) buttons[id] = prefix + control;
    EXPECT_EQ(popup->buttons(), buttons);
    std::vector<std::pair<std::string, std::wstring>> texts;
    for (const auto& [control, key] : row.texts) {
      // The empty check below keeps a missing key from passing as an empty text on both sides of
      // the comparison.
      texts.emplace_back(prefix + control, LookupText(key));
      EXPECT_FALSE(texts.back().second.empty()) << key;
    }
    EXPECT_EQ(popup->texts(), texts);
    std::vector<std::string> hidden;
    for (const std::string& control : row.hidden) hidden.push_back(prefix + control);
    EXPECT_EQ(popup->hiddenControls(), hidden);
    EXPECT_FALSE(popup->isOpen());
  }
  // Catches a popup that is built but has no row in the table.
  EXPECT_EQ(PopupDialog::instancesBuilt(), first + 9);
}

TEST_F(ShellPopupsTest, EachPopupOpensOverItsFolderShowingItsTextsWithoutItsHiddenControls) {
  FillTextTable();
  // A fatal failure inside a helper only returns from that helper; the wrapper makes it end this
  // test as well.
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  const ShellPopups popups = createShellPopups(&gui);
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.field);
    PopupDialog& popup = *(popups.*row.member);
    popup.open();
    ASSERT_NE(NewestPopup(), nullptr);
    ASSERT_EQ(NewestPopup()->shortName, popup.getPrefix());
    MakeHittable(NewestPopup());
    const std::string prefix = popup.getPrefix() + "/";
    for (const auto& [control, key] : row.texts)
      EXPECT_EQ(gui.GetControlText(prefix + control), LookupText(key)) << control;
    for (const std::string& control : row.hidden) EXPECT_TRUE(Hidden(prefix + control)) << control;
    // Every button that is shown answers a click with its own id only.
    for (const auto& [id, control] : row.buttons) {
      // No row lists the same control as both button and hidden, so this passes over only a button
      // that is hidden for some other reason.
      if (Hidden(prefix + control)) continue;
      std::map<int, bool> seen;
      // The callback asks for every id, not just the pressed one, and latches each answer. The
      // call stands before the || so that it still runs once the id has been seen; swapping the
      // operands would stop asking.
      Press(control, [&] {
        for (const auto& [other, name] : row.buttons)
          seen[other] = popup.isButtonClicked(other) || seen[other];
      });
      // For the pause popup, pressing Restart must leave only id 1 true, with 0, 2 and 3 false.
      for (const auto& [other, name] : row.buttons)
        EXPECT_EQ(seen[other], other == id) << control << " " << name;
    }
    // Closed before the next row, so that NewestPopup and the count refer to one popup at a time.
    popup.close();
    EXPECT_EQ(PopupCount(), 0u);
  }
}

TEST_F(ShellPopupsTest, APauseHeadingOrNamePromptTheLanguageLacksKeepsThePopupsOwnText) {
  // The other texts are the language's whatever it holds; these two stand in the popups'
  // files as well, and a language without them shows those.
  FillTextTable();
  // Both keys must go before createShellPopups runs, as the check is on the texts the popups were
  // built with.
  TextTable.erase("menu_popupIngame/Heading");
  TextTable.erase("menu_popupProfile/prompt");
  const ShellPopups popups = createShellPopups(&gui);
  const std::pair<const PopupDialog*, const char*> kept[] = {{popups.pausePopup.get(), "/Heading"},
                                                             {popups.profilePopup.get(), "/prompt"}};
  // Looks for the path itself, since an entry with an empty text would still count as set.
  for (const auto& [popup, control] : kept)
    for (const auto& [path, text] : popup->texts())
      EXPECT_NE(path, popup->getPrefix() + control) << "set without a text of the language";
}

// In a process of its own (re-run through the test program), the nine take instance numbers
// 0 to 8, so their screens are "menu_popup_0" to "menu_popupProfile_8".
TEST(ShellPopupsProcess, TheFirstNinePopupsOfAProcessAreInstances0To8) {
  // The threadsafe style starts the test program anew for the child, so popups built by earlier
  // tests here do not shift its numbers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const ShellPopups popups = createShellPopups(nullptr);
        int i = 0;
        for (const Row& row : Rows()) {
          // The number runs on across folders and does not restart for each: the fifth row wants
          // menu_popup_4, the sixth menu_popupAfterGame_5.
          const std::string want = std::string(row.folder) + "_" + std::to_string(i++);
          if ((popups.*row.member)->getPrefix() != want) {
            std::fprintf(stderr, "%s is %s\n", row.field,
                         (popups.*row.member)->getPrefix().c_str());
            // The parent sees only the exit status and stderr, so a mismatch is printed and turned
            // into status 1, which fails the expected 0. _exit ends the child at once, without
            // running destructors or exit handlers.
            _exit(1);
          }
        }
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace shell_test
