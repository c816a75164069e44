// The program Game on the demo tree with a file it cannot go on without made unusable: a
// screen or popup emptied, a popup left without its buttons, a menu font emptied, the main
// menu, a question, the pause or the options cut before a control the player needs. It stops
// with status 1, naming the file on standard error and in a message box over its window
// (closed here with Return), never leaving a window that takes no input. Started in a
// folder without "Data/", it names that folder and writes nothing. The pictures of the
// boxes stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

// Game on a fresh demo tree whose `file` holds only the first lines of its own, as many as
// `keptLines` gives from its path (0: the file emptied). It must stop by itself, its message
// box closed with Return, with status 1 and standard error naming the file; that error.
std::string StoppedGame(const std::string& shot, const std::string& file,
                        const std::function<int(const std::string& path)>& keptLines) {
  oztest::DemoTreeGame game("stop_message_" + shot + "_");
  if (!game.WriteTree()) {
    ADD_FAILURE() << "no demo tree";
    return "";
  }
  const std::string path = game.File(file);
  const int kept = keptLines(path);
  const std::string content = kept > 0 ? FirstLines(path, kept) : "";
  EXPECT_EQ(kept > 0, !content.empty());
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << content;

  if (!game.Start()) {
    ADD_FAILURE() << game.process().Stderr();
    return "";
  }
  EXPECT_TRUE(game.CloseMessageBox("box", 180))
      << "no message box; stderr: " << game.process().Stderr();
  const std::optional<int> status = game.process().WaitForExit(30000);
  EXPECT_EQ(status, std::optional<int>(1)) << game.process().Stderr();
  const std::string err = game.process().Stderr();
  EXPECT_NE(err.find("Game: " + file + ": "), std::string::npos) << err;
  return err;
}

// The line of the group whose mark-up names the control, or -1.
int GroupLine(const std::string& path, const std::string& control) {
  std::ifstream in(path);
  std::string line;
  for (int i = 0; std::getline(in, line); ++i)
    if (line.rfind("groupBegin `", 0) == 0 && line.find(" name=" + control + " ") != std::string::npos)
      return i;
  return -1;
}

TEST(GameStopMessage, AFileTheGameCannotGoOnWithoutStopsItNamingTheFileInABox) {
  struct Case {
    const char* name;  // also the screenshot's
    const char* file;
    int keptLines;  // 0: the file emptied, else only its first lines kept
  };
  const Case cases[] = {
      {"empty_main_menu", "Data/data_menu/menu_mainMenu/layers_QV.txt", 0},
      {"empty_quit_popup", "Data/data_menu/menu_popup/layers_QV.txt", 0},
      {"empty_pause_popup", "Data/data_menu/menu_popupIngame/layers_QV.txt", 0},
      {"empty_menu_font", "Data/data_menu/fonts/menu.png", 0},
      // Its panel and text: the popup would show, holding every click, with nothing to
      // press. The menus' start-up finds it, before the player opens it.
      {"quit_popup_without_buttons", "Data/data_menu/menu_popup/layers_QV.txt", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppedGame(c.name, c.file, [&](const std::string&) { return c.keptLines; });
  }
}

// Cut before the group of a control that the player needs: the menus' loading finds it,
// before the main menu shows, and names the control too.
TEST(GameStopMessage, AScreenOrPopupCutBeforeAControlThePlayerNeedsStopsItAtTheStart) {
  struct Cut {
    const char* file;
    const char* control;
  };
  // Each file's controls in file order: a cut before one keeps those before it.
  const Cut cuts[] = {
      {"Data/data_menu/menu_mainMenu/layers_QV.txt", "LevelMode"},
      {"Data/data_menu/menu_mainMenu/layers_QV.txt", "ChooseGame"},
      {"Data/data_menu/menu_mainMenu/layers_QV.txt", "RandomGame"},
      {"Data/data_menu/menu_mainMenu/layers_QV.txt", "Exit"},
      {"Data/data_menu/menu_popup/layers_QV.txt", "Yes"},
      {"Data/data_menu/menu_popup/layers_QV.txt", "No"},
      {"Data/data_menu/menu_popupIngame/layers_QV.txt", "Resume"},
      {"Data/data_menu/menu_popupIngame/layers_QV.txt", "Exit"},
      {"Data/data_menu/menu_options/layers_QV.txt", "res_list"},
      {"Data/data_menu/menu_options/layers_QV.txt", "Back"},
      {"Data/data_menu/menu_options/layers_QV.txt", "OK"},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(std::string(c.file) + " cut before " + c.control);
    const std::string shot =
        "cut_" + fs::path(c.file).parent_path().filename().string() + "_before_" + c.control;
    const std::string err = StoppedGame(shot, c.file, [&](const std::string& path) {
      const int line = GroupLine(path, c.control);
      EXPECT_GT(line, 0);
      return line;
    });
    EXPECT_NE(err.find(std::string("\"") + c.control + "\" that the player needs"),
              std::string::npos)
        << err;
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
