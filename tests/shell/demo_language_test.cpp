// The language folders of the demo tree: each language has every text of the English one
// and every text the game and the shell look up, read through the text table and the
// shell's own loaders; every caption the start-up's screens and the shell's popups show is
// in the chosen language's own words; and every popup's buttons stand centred on its panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/bonus.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/standard_controls.h"
#include "gui/sub_button.h"
#include "gui/text_table.h"
#include "shell/language.h"
#include "shell/shell_popups.h"
#include "shell/super_project.h"
#include "tests/support/caption_words.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_tree.h"
#include "tools/menu_tree_writer.h"
#include "tools/screen_writer.h"
#include "tools/screen_writer_controls.h"

namespace {

// Keys the code looks up by name, outside the control texts the screens receive.
std::vector<std::string> KeysLookedUp() {
  std::vector<std::string> keys = {
      // the game
      "brx_end_game_over", "brx_end_completed_map", "brx_bonus_header",
      // the save store and the main menu
      "menu_dataCorrupted", "menu_creatingSave", "menu_dataNoAcces", "menu_clickToGoOn",
      "menu_clickToClose", "menu_saveFailed", "menu_saveNotCreated", "menu_saveUnusable",
      "menu_dataSetAside", "menu_saveUnreachable", "menu_folderNoLock", "menu_unknownProfile",
      "menu_mainMenu/welcome",
      // the popups
      "menu_ok", "menu_question_delete", "menu_question_quitgame", "menu_question_restartgame",
      "menu_question_reseths", "menu_question_answerYes", "menu_question_answerNo",
      "menu_popupIngame/Resume", "menu_popupIngame/Restart", "menu_popupIngame/Options",
      "menu_popupIngame/Exit", "menu_popupAfterGame/Next", "menu_popupAfterGame/End",
      "menu_popupAfterGame/Heading", "menu_popupAfterGame/Content",
      "menu_popupAfterGame/Content2", "menu_popupAfterGameOver/Heading",
      "menu_popupAfterGameOver/Content", "menu_popupProfile/End", "menu_popupProfile/Next",
      "menu_popupProfile/Heading"};
  for (int slot = 1; slot <= 5; ++slot) keys.push_back("menu_changeProfile/player" + std::to_string(slot));
  for (int type = 1; type <= Brixel::kBonusCount; ++type)
    keys.push_back(std::string("brx_bonus_") + Brixel::bonusName(type));
  return keys;
}

std::map<std::string, std::wstring> TableOf(const std::string& folder) {
  TextTable.clear();
  languageFolder = folder;
  LoadTextTableFiles();
  std::map<std::string, std::wstring> table = TextTable;
  TextTable.clear();
  return table;
}

// The screens the menu start-up loads and the popup folders, with the language's control
// texts and credits as the shell gives them, and its text table loaded.
void LoadMenus(GuiManager& gui, const std::string& code) {
  std::ofstream("Data/localization/emu_lang.txt") << code << "\n";
  RegisterStandardControls(ControlRegistry());
  gui.fadesEnabled = false;
  gui.LoadGlobalSettings("Data/data_menu/options");
  for (const std::string& folder : SuperProject_PC::popupFolders()) gui.RegisterPopupFolder(folder);
  for (const std::string& folder : SuperProject_PC::menuFolders()) gui.LoadScreens(folder, true);
  loadLanguage(gui);
  TextTable.clear();
  LoadTextTableFiles();
}

// Each popup the shell builds, in the order it builds them, opened on its own over the
// current screen and handed to `opened` with its number and its shown instance, then closed.
void OpenEachPopup(GuiManager& gui,
                   const std::function<void(size_t, const PopupDialog&, const GuiScreen&)>& opened) {
  gui.Update(0, 0, 0);
  const ShellPopups popups = createShellPopups(&gui);
  PopupDialog* const all[] = {popups.deleteProfilePopup.get(), popups.resetHighScoresPopup.get(),
                              popups.pausePopup.get(),         popups.quitPopup.get(),
                              popups.restartPopup.get(),       popups.levelCompletePopup.get(),
                              popups.mapCompletePopup.get(),   popups.gameOverPopup.get(),
                              popups.profilePopup.get()};
  for (size_t i = 0; i < std::size(all); ++i) {
    all[i]->open();
    const GuiScreen* current = gui.CurrentScreen();
    EXPECT_TRUE(current && !current->popups.empty()) << all[i]->getName();
    if (current && !current->popups.empty()) opened(i, *all[i], *current->popups.back());
    all[i]->close();
  }
}

// What the player sees in a language, by control path: the screens the menu start-up loads
// with the language's control texts and credits, as the shell gives them, and each popup
// the shell builds, opened on its own, with its shown controls ("<n>:<popup control>").
std::map<std::string, std::wstring> ShownCaptions(const std::string& code) {
  GuiManager gui;
  LoadMenus(gui, code);
  std::map<std::string, std::wstring> shown;
  const auto collect = [&](const GuiScreen& screen, const std::string& prefix, bool shownOnly) {
    for (const auto& [name, index] : screen.controlIndex) {
      const Super_Control* control = screen.controls[static_cast<size_t>(index)];
      if (shownOnly && control->hidden) continue;
      const std::wstring text = gui.GetControlText(screen.shortName + "/" + name);
      if (!text.empty()) shown[prefix + name] = text;
    }
  };
  for (const std::string& folder : SuperProject_PC::menuFolders())
    for (const GuiScreen* screen : gui.screens)
      if ("Data/data_menu/" + screen->shortName == folder) collect(*screen, screen->shortName + "/", false);
  OpenEachPopup(gui, [&](size_t i, const PopupDialog& popup, const GuiScreen& instance) {
    collect(instance, std::to_string(i) + ":" + popup.getName() + "/", true);
  });
  TextTable.clear();
  return shown;
}

bool HasNonAscii(const std::map<std::string, std::wstring>& table) {
  for (const auto& [key, text] : table)
    for (wchar_t c : text)
      if (c > 0x7F) return true;
  return false;
}

class DemoLanguages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new oztest::TempDir;
    ASSERT_TRUE(tools::WriteDemoTree(dir->path().string()));
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  ~DemoLanguages() override { languageFolder = "Data/localization/en"; }
  static oztest::TempDir* dir;
};
oztest::TempDir* DemoLanguages::dir = nullptr;

TEST_F(DemoLanguages, EveryLanguageHasEveryText) {
  oztest::ScopedWorkingDir cwd(dir->path());
  const auto english = TableOf("Data/localization/en");
  ASSERT_FALSE(english.empty());
  for (const std::string& key : KeysLookedUp()) EXPECT_EQ(english.count(key), 1u) << "en " << key;

  for (const char* code : {"en", "de", "es", "fr", "it"}) {
    const std::string folder = std::string("Data/localization/") + code;
    const auto table = TableOf(folder);
    for (const auto& [key, text] : english) EXPECT_EQ(table.count(key), 1u) << code << ' ' << key;
    for (const std::string& key : KeysLookedUp()) {
      const auto found = table.find(key);
      ASSERT_NE(found, table.end()) << code << ' ' << key;
      EXPECT_FALSE(found->second.empty()) << code << ' ' << key;
    }
    if (std::string(code) == "en") continue;
    // Its own words, with its own letters.
    int translated = 0;
    for (const auto& [key, text] : table) translated += english.count(key) && english.at(key) != text;
    EXPECT_GT(translated, static_cast<int>(table.size()) / 2) << code;
    EXPECT_TRUE(HasNonAscii(table)) << code;
  }
}

TEST_F(DemoLanguages, EveryCaptionAPlayerSeesIsInTheChosenLanguage) {
  // A player who chose German sees no English word: every caption but names and numbers
  // differs from the English one, on every screen and in every popup.
  oztest::ScopedWorkingDir cwd(dir->path());
  const auto english = ShownCaptions("en");
  ASSERT_GT(english.size(), 150u);
  // Among them the pause heading, the new-profile prompt and the HUD's captions.
  for (const char* path : {"2:menu_popupIngame/Heading", "8:menu_popupProfile/prompt",
                           "menu_game/score_caption", "menu_game/bonus_caption",
                           "menu_help/help_tabs/objectives/end", "menu_help/help_tabs/objectives/level_mode"})
    EXPECT_TRUE(english.count(path)) << path;
  // And the help's line on every capsule.
  for (int type = 1; type <= Brixel::kBonusCount; ++type)
    EXPECT_TRUE(english.count(std::string("menu_help/help_tabs/bonuses/") + Brixel::bonusName(type)))
        << Brixel::bonusName(type);
  for (const char* code : {"de", "es", "fr", "it"}) {
    const auto shown = ShownCaptions(code);
    for (const auto& [path, text] : english) {
      if (oztest::NameOrNumber(text)) continue;
      const auto own = shown.find(path);
      ASSERT_NE(own, shown.end()) << path << " shows nothing in " << code;
      EXPECT_NE(oztest::FoldedWords(own->second), oztest::FoldedWords(text))
          << path << " shows the English \"" << ToNarrowString(text) << "\" in " << code;
    }
  }
  std::ofstream("Data/localization/emu_lang.txt") << "en\n";
}

TEST_F(DemoLanguages, EveryPopupShowsItsButtonsCentredOnItsPanel) {
  // A button that stands alone stands in the middle, a pair either side of it.
  oztest::ScopedWorkingDir cwd(dir->path());
  GuiManager gui;
  gui.renderWidth = tools::kMenuWidth;
  gui.renderHeight = tools::kMenuHeight;
  LoadMenus(gui, "en");
  OpenEachPopup(gui, [&](size_t i, const PopupDialog& popup, const GuiScreen& instance) {
    int left = tools::kMenuWidth, right = 0, buttons = 0;
    for (const Super_Control* control : instance.controls) {
      const auto* button = dynamic_cast<const Sub_Button*>(control->implementation);
      if (!button || control->hidden) continue;
      const SpriteRef& face = button->skin.images[1];
      left = std::min(left, face.x);
      right = std::max(right, face.x + face.width);
      ++buttons;
    }
    EXPECT_GT(buttons, 0) << i << ":" << popup.getName();
    EXPECT_NEAR((left + right) / 2.0, tools::kMenuWidth / 2.0, 1.0)
        << i << ":" << popup.getName() << " shows " << buttons << " buttons from " << left
        << " to " << right;
  });
  TextTable.clear();
}

TEST_F(DemoLanguages, TheLanguageFileAndTheCreditsOfEachLanguageReachTheControls) {
  oztest::ScopedWorkingDir cwd(dir->path());
  EXPECT_EQ(chooseLanguageFolder(), "Data/localization/en");
  tools::ScreenWriter credits(640, 480);
  for (const char* label : {"title", "text", "thanks"})
    credits.BeginGroup(std::string("<label name=") + label + ">")
        .Layer(tools::MarkLayer("<label>", 20, 10, 260, 30))
        .EndGroup();
  const std::string folder = dir->file("screens/menu_credits");
  ASSERT_TRUE(credits.Write(folder));
  std::set<std::wstring> titles;
  for (const char* code : {"en", "de", "es", "fr", "it"}) {
    GuiManager gui;
    gui.LoadScreens(folder, true);
    languageFolder = std::string("Data/localization/") + code;
    loadCredits(gui);
    for (const char* label : {"title", "text", "thanks"})
      EXPECT_FALSE(gui.GetControlText(std::string("menu_credits/") + label).empty()) << code << ' ' << label;
    titles.insert(gui.GetControlText("menu_credits/title"));
  }
  EXPECT_EQ(titles.size(), 5u);
}

}  // namespace
