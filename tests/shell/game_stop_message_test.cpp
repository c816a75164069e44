// The program Game on the demo tree with a file it cannot go on without made unusable: a
// screen or popup emptied, a popup left without its buttons, a menu font emptied. It stops
// with status 1, naming the file on standard error and in a message box over its window
// (closed here with Return), never leaving a window that takes no input. Started in a
// folder without "Data/", it names that folder and writes nothing. The pictures of the
// boxes stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/game_screen.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The first `lines` lines of a text file.
std::string FirstLines(const std::string& path, int lines) {
  std::ifstream in(path);
  std::string line, kept;
  for (int i = 0; i < lines && std::getline(in, line); ++i) kept += line + "\n";
  return kept;
}

enum class Way { kNone, kExitQuestion };

struct Case {
  const char* name;  // also the screenshot's
  const char* file;
  int keptLines;  // 0: the file emptied, else only its first lines kept
  Way way;        // what opens the damaged popup after the main menu
};

const Case kCases[] = {
    {"empty_main_menu", "Data/data_menu/menu_mainMenu/layers_QV.txt", 0, Way::kNone},
    {"empty_quit_popup", "Data/data_menu/menu_popup/layers_QV.txt", 0, Way::kNone},
    {"empty_pause_popup", "Data/data_menu/menu_popupIngame/layers_QV.txt", 0, Way::kNone},
    {"empty_menu_font", "Data/data_menu/fonts/menu.png", 0, Way::kNone},
    // Its panel and text: the popup would show, holding every click, with nothing to press.
    {"quit_popup_without_buttons", "Data/data_menu/menu_popup/layers_QV.txt", 11,
     Way::kExitQuestion},
};

TEST(GameStopMessage, AFileTheGameCannotGoOnWithoutStopsItNamingTheFileInABox) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    oztest::DemoTreeGame game(std::string("stop_message_") + c.name + "_");
    ASSERT_TRUE(game.WriteTree());
    const std::string path = game.File(c.file);
    const std::string content = c.keptLines ? FirstLines(path, c.keptLines) : "";
    ASSERT_EQ(c.keptLines > 0, !content.empty());
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << content;

    ASSERT_TRUE(game.Start()) << game.process().Stderr();
    if (c.way == Way::kExitQuestion) {
      ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120)) << game.Hex();
      ASSERT_TRUE(game.Focus());
      // Clicked again while a slow frame swallows the click.
      for (int attempt = 0; attempt < 5 && !game.MessageBoxShown() && !game.Ended(); ++attempt) {
        game.Click("menu_mainMenu", "Exit");
        for (int i = 0; i < 50 && !game.MessageBoxShown() && !game.Ended(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    EXPECT_TRUE(game.CloseMessageBox("box", 180))
        << "no message box; stderr: " << game.process().Stderr();
    const std::optional<int> status = game.process().WaitForExit(30000);
    EXPECT_EQ(status, std::optional<int>(1)) << game.process().Stderr();
    const std::string err = game.process().Stderr();
    EXPECT_NE(err.find(std::string("Game: ") + c.file + ": "), std::string::npos) << err;
  }
}

TEST(GameStopMessage, WithoutDataFolderItNamesTheFolderOnStandardErrorAndWritesNothing) {
  oztest::TempDir dir;
  const std::string folder = dir.file("game"), output = dir.file("output");
  fs::create_directories(folder);
  fs::create_directories(output);
  oztest::GameProcess game(folder, output, true);
  // No window comes: the check runs before the renderer opens one.
  EXPECT_EQ(game.WaitForWindow(), 0u);
  EXPECT_EQ(game.WaitForExit(60000), std::optional<int>(1)) << game.Stderr();
  const std::string err = game.Stderr();
  EXPECT_NE(err.find("Game: no \"Data/\" folder in " + fs::canonical(folder).string()),
            std::string::npos)
      << err;
  EXPECT_TRUE(fs::is_empty(folder)) << "written: " << fs::directory_iterator(folder)->path();
}

}  // namespace
