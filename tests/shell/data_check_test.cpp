// What the shell cannot go on without, each case in a process of its own that must stop
// with status 1 naming the file: a popup opened without any of its buttons shown, a
// screen or popup folder whose layer list gives nothing, a menu font whose picture or
// glyph table does not load or is missing, no "Data/" in the working folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/data_check.h"
#include "shell/popup_dialog.h"
#include "tests/shell/popup_fixture.h"
#include "tools/font_writer.h"

namespace shell_test {
namespace {

namespace fs = std::filesystem;

class DataCheckTest : public PopupTest {
 protected:
  // The settings folder with one style over the font files of `fonts`.
  std::string WriteSettings() {
    const std::string folder = menu + "options";
    tools::ScreenWriter w(1024, 768);
    w.Layer(tools::MarkLayer("<style style=normal font=fonts/menu.png data=fonts/menu.data>",
                             0, 0, 10, 10));
    EXPECT_TRUE(w.Write(folder));
    fs::create_directories(menu + "fonts");
    EXPECT_TRUE(tools::WriteFont(menu + "fonts/menu.png", menu + "fonts/menu.data",
                                 tools::FontForm::kText));
    return folder;
  }
  void Empty(const std::string& file) { std::ofstream(file, std::ios::trunc); }
};

TEST_F(DataCheckTest, APopupShowingNoneOfItsButtonsStopsNamingItsLayerList) {
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  PopupDialog quit(&gui, "menu_popup");
  quit.addButton(2, "Yes");
  quit.addButton(3, "No");
  // Both hidden: shown, the popup would hold every click with nothing to press.
  quit.hideControl("Yes");
  quit.hideControl("No");
  EXPECT_EXIT(quit.open(), testing::ExitedWithCode(1),
              "Game: .*/data_menu/menu_popup/layers_QV.txt: the popup has none of its buttons");
  // One of them is enough.
  PopupDialog question(&gui, "menu_popup");
  question.addButton(2, "Yes");
  question.addButton(3, "No");
  question.hideControl("Yes");
  question.open();
  EXPECT_TRUE(question.isOpen());
}

TEST_F(DataCheckTest, AScreenOrPopupFolderThatGivesNoLayersStopsNamingItsLayerList) {
  ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main"));
  requireLoadedScreens(gui);
  requirePopupFolders(gui.popupFolders);
  // An empty file and noise give nothing, as a missing one does.
  fs::create_directories(menu + "menu_empty");
  Empty(menu + "menu_empty/layers_QV.txt");
  std::ofstream(menu + "menu_popupIngame/layers_QV.txt", std::ios::binary) << "\x93\x01zq`\n\xff";
  gui.LoadScreens(menu + "menu_empty", true);
  EXPECT_EXIT(requireLoadedScreens(gui), testing::ExitedWithCode(1),
              "Game: .*/menu_empty/layers_QV.txt: the screen cannot be loaded");
  EXPECT_EXIT(requirePopupFolders(gui.popupFolders), testing::ExitedWithCode(1),
              "Game: .*/menu_popupIngame/layers_QV.txt: the popup cannot be loaded");
  EXPECT_EXIT(requirePopupFolders({menu + "menu_nowhere"}), testing::ExitedWithCode(1),
              "Game: .*/menu_nowhere/layers_QV.txt: the popup cannot be loaded");
}

TEST_F(DataCheckTest, AMenuFontThatDoesNotLoadStopsNamingTheFileAtFault) {
  const std::string settings = WriteSettings();
  {
    GuiManager whole;
    whole.LoadGlobalSettings(settings);
    ASSERT_EQ(whole.globalStyles.size(), 1u);
    requireGlobalFonts(whole);
  }
  struct Case {
    const char* file;  // below the menu folder
    bool removed;      // else emptied
    const char* message;
  };
  const Case cases[] = {
      {"fonts/menu.png", false, "fonts/menu.png: the font cannot be loaded"},
      {"fonts/menu.data", false, "fonts/menu.data: the font cannot be loaded"},
      {"fonts/menu.png", true, "fonts/menu.png: the font file is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSettings();
    if (c.removed) fs::remove(menu + c.file);
    else Empty(menu + c.file);
    GuiManager damaged;
    damaged.LoadGlobalSettings(settings);
    EXPECT_EXIT(requireGlobalFonts(damaged), testing::ExitedWithCode(1),
                std::string("Game: .*/data_menu/") + c.message);
  }
}

TEST_F(DataCheckTest, AWorkingFolderWithoutDataStopsNamingIt) {
  const fs::path here = fs::current_path();
  const std::string folder = dir.file("game");
  fs::create_directories(folder);
  fs::current_path(folder);
  EXPECT_EXIT(requireDataFolder(), testing::ExitedWithCode(1),
              "Game: no \"Data/\" folder in .*/game: ");
  fs::create_directories("Data");
  requireDataFolder();
  fs::current_path(here);
}

}  // namespace
}  // namespace shell_test
