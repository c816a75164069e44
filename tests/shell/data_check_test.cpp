// What the shell cannot go on without, each case in a process of its own that must stop
// with status 1 naming the file: a popup opened without any of its buttons shown, a
// screen or popup folder whose layer list gives nothing, a menu font whose picture or
// glyph table does not load or is missing, no "Data/" in the working folder. And the
// controls a player needs on the demo menus' screens and popups: each one's file cut
// before it, or the control in a form nobody can use, names the file and the control, while
// a screen that lacks only what adds to it passes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/data_check.h"
#include "gui/gui_screen.h"
#include "gui/markup_tag.h"
#include "shell/popup_dialog.h"
#include "shell/super_project.h"
#include "tests/shell/popup_fixture.h"
#include "tools/font_writer.h"
#include "tools/menu_tree_writer.h"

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

// A file that is there but gives no bytes is told from one that is missing, in the font's
// message and in a layer list's.
TEST_F(DataCheckTest, AFileThatIsThereButCannotBeReadIsNotCalledMissing) {
  const std::string settings = WriteSettings();
  const std::string popup = menu + "menu_popupIngame";
  const std::string layers = layerListOf(popup);
  const std::vector<uint8_t> kept(std::istreambuf_iterator<char>(std::ifstream(layers).rdbuf()),
                                  std::istreambuf_iterator<char>());
  enum class Stand { kRemoved, kFifo, kFolder, kDanglingLink, kLinkToDevice, kEmpty };
  struct Case {
    Stand stand;
    const char* font;    // the font's message after "fonts/menu.data: the font file "
    const char* layers;  // the popup's after "layers_QV.txt: the popup cannot be loaded: it "
  };
  const Case cases[] = {
      {Stand::kRemoved, "is missing\\.", "is missing\\."},
      {Stand::kFifo, "is there but cannot be read \\(a FIFO, not a file\\)\\.",
       "is there but cannot be read \\(a FIFO, not a file\\)\\."},
      {Stand::kFolder, "is there but cannot be read \\(a folder, not a file\\)\\.",
       "is there but cannot be read \\(a folder, not a file\\)\\."},
      {Stand::kDanglingLink, "is there but cannot be read \\(a link to nothing\\)\\.",
       "is there but cannot be read \\(a link to nothing\\)\\."},
      {Stand::kLinkToDevice, "is there but cannot be read \\(not a regular file\\)\\.",
       "is there but cannot be read \\(not a regular file\\)\\."},
      // An empty file opens: the font then fails on its bytes, the popup gives no layers.
      {Stand::kEmpty, nullptr, "is empty or damaged\\."},
  };
  const auto place = [](const std::string& file, Stand stand) {
    fs::remove(file);
    switch (stand) {
      case Stand::kRemoved: break;
      case Stand::kFifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
      case Stand::kFolder: fs::create_directories(file); break;
      case Stand::kDanglingLink: fs::create_symlink(file + ".gone", file); break;
      case Stand::kLinkToDevice: fs::create_symlink("/dev/zero", file); break;
      case Stand::kEmpty: std::ofstream(file, std::ios::trunc); break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stand));
    // Nothing is written through what the last case left.
    fs::remove_all(menu + "fonts/menu.data");
    WriteSettings();
    ASSERT_NO_FATAL_FAILURE(place(menu + "fonts/menu.data", c.stand));
    GuiManager damaged;
    damaged.LoadGlobalSettings(settings);
    if (c.font)
      EXPECT_EXIT(requireGlobalFonts(damaged), testing::ExitedWithCode(1),
                  std::string("Game: .*/data_menu/fonts/menu.data: the font file ") + c.font);
    ASSERT_NO_FATAL_FAILURE(place(layers, c.stand));
    EXPECT_EXIT(requirePopupFolders({popup}), testing::ExitedWithCode(1),
                std::string("Game: .*/menu_popupIngame/layers_QV.txt: the popup cannot be "
                            "loaded: it ") + c.layers);
    fs::remove_all(layers);
    std::ofstream(layers, std::ios::binary)
        .write(reinterpret_cast<const char*>(kept.data()),
               static_cast<std::streamsize>(kept.size()));
  }
  // What the file system says of each, a readable file saying nothing.
  EXPECT_EQ(fileFault(layers), "");
  EXPECT_EQ(fileFault(menu + "nothing_here"), "is missing");
  EXPECT_EQ(fileFault(menu + "fonts/menu.png/below"), "is missing");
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

// Nothing reads in a folder removed under the game: the stop says so, not that the file
// it met is damaged.
TEST_F(DataCheckTest, AFileMetInARemovedFolderIsNotCalledDamaged) {
  const fs::path here = fs::current_path();
  const std::string folder = dir.file("gone");
  fs::create_directories(folder + "/Data");
  fs::current_path(folder);
  const std::string popup = "Data/data_menu/menu_popupIngame/layers_QV.txt";
  EXPECT_EXIT(stopOnDamagedFile(popup, "the popup has none of its buttons: the file is damaged."),
              testing::ExitedWithCode(1), "Game: .*menu_popupIngame/layers_QV.txt: the popup has");
  fs::remove_all(folder);
  EXPECT_EXIT(stopOnDamagedFile(popup, "the popup has none of its buttons: the file is damaged."),
              testing::ExitedWithCode(1),
              "Game: .*menu_popupIngame/layers_QV.txt: cannot be read: the game's folder was "
              "removed while it ran.");
  fs::current_path(here);
}

// The demo tree's menus in the working folder, checked against the shell's table of the
// controls a player needs.
class NeededControlsTest : public guitest::ControlTest {
 protected:
  struct Needed {
    std::string folder, name;
  };

  NeededControlsTest() : here_(fs::current_path()) {
    EXPECT_TRUE(tools::WriteMenuTree(dir.path().string()));
    fs::current_path(dir.path());
    for (const std::string& folder : SuperProject_PC::popupFolders())
      gui.RegisterPopupFolder(folder);
  }
  ~NeededControlsTest() override { fs::current_path(here_); }

  // Every row of the table with its numbered controls spelled out, in table order.
  static std::vector<Needed> Rows() {
    std::vector<Needed> rows;
    for (const NeededControl& n : SuperProject_PC::neededControls()) {
      std::string name = n.control;
      if (const size_t slash = name.find('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
      if (n.count == 0) rows.push_back({n.folder, name});
      for (int i = 1; i <= n.count; ++i) rows.push_back({n.folder, name + std::to_string(i)});
    }
    return rows;
  }
  static std::vector<std::string> Lines(const std::string& folder) {
    std::ifstream in(layerListOf(folder), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
  }
  static void Write(const std::string& folder, const std::vector<std::string>& lines) {
    std::ofstream out(layerListOf(folder), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line;
  }
  // The line of the group that makes the control, or -1.
  static int GroupLine(const std::vector<std::string>& lines, const std::string& name) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("groupBegin `", 0) != 0) continue;
      const size_t open = lines[i].find('`'), close = lines[i].find('`', open + 1);
      MarkupTag tag;
      tag.Parse(lines[i].substr(open + 1, close - open - 1).c_str());
      if (tag.Get("name", 0) == name) return static_cast<int>(i);
    }
    return -1;
  }
  // What the check finds lacking in the folder as its file stands now.
  std::string Lacking(const std::string& folder) {
    GuiScreen screen;
    screen.Load(folder);
    const auto& popups = SuperProject_PC::popupFolders();
    const bool popup = std::find(popups.begin(), popups.end(), folder) != popups.end();
    return lackingControl(screen, SuperProject_PC::neededControls(), popup ? "popup" : "screen");
  }

  oztest::TempDir dir;
  GuiManager gui;

 private:
  fs::path here_;
};

TEST_F(NeededControlsTest, TheDemoMenusHoldEveryControlThePlayerNeeds) {
  for (const Needed& row : Rows()) {
    SCOPED_TRACE(row.folder + " " + row.name);
    EXPECT_TRUE(fs::exists(layerListOf(row.folder)));
    EXPECT_GE(GroupLine(Lines(row.folder), row.name), 0);
    EXPECT_EQ(Lacking(row.folder), "");
  }
  // As the menu start-up runs it: some screens loaded, the rest and the popups from files.
  for (const std::string& folder : SuperProject_PC::menuFolders()) gui.LoadScreens(folder, true);
  for (const std::string& folder : SuperProject_PC::statusFolders()) gui.LoadScreens(folder, true);
  requireLoadedScreens(gui);
  requireNeededControls(gui, SuperProject_PC::neededControls());
}

// Each needed control in turn: its file kept up to the line before the control's group. The
// message names the file and the first control of the table that the cut took away.
TEST_F(NeededControlsTest, AFileCutBeforeANeededControlNamesTheFileAndTheControl) {
  const std::vector<Needed> rows = Rows();
  for (const Needed& row : rows) {
    SCOPED_TRACE(row.folder + " cut before " + row.name);
    const std::vector<std::string> whole = Lines(row.folder);
    const int cut = GroupLine(whole, row.name);
    ASSERT_GT(cut, 0);
    const std::vector<std::string> kept(whole.begin(), whole.begin() + cut);
    std::string first;
    for (const Needed& other : rows)
      if (first.empty() && other.folder == row.folder && GroupLine(kept, other.name) < 0)
        first = other.name;
    ASSERT_NE(first, "");
    Write(row.folder, kept);
    const std::string lacking = Lacking(row.folder);
    EXPECT_NE(lacking.find("lacks the "), std::string::npos) << lacking;
    EXPECT_NE(lacking.find("\"" + first + "\" that the player needs"), std::string::npos)
        << lacking;
    Write(row.folder, whole);
  }
}

// The main menu, a question, the pause and the options, cut before each control they need:
// the start-up check stops the game, naming the file and the control.
TEST_F(NeededControlsTest, TheStartUpCheckStopsOnEachCutNamingTheFileAndTheControl) {
  struct Case {
    const char* folder;
    const char* kind;
    std::vector<const char*> controls;  // in file order, so a cut before one keeps the others
  };
  const Case cases[] = {
      {"Data/data_menu/menu_mainMenu", "screen", {"LevelMode", "ChooseGame", "RandomGame", "Exit"}},
      {"Data/data_menu/menu_popup", "popup", {"Yes", "No"}},
      {"Data/data_menu/menu_popupIngame", "popup", {"Resume", "Exit"}},
      {"Data/data_menu/menu_options", "screen", {"res_list", "Back", "OK"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> whole = Lines(c.folder);
    for (const char* control : c.controls) {
      SCOPED_TRACE(std::string(c.folder) + " cut before " + control);
      const int cut = GroupLine(whole, control);
      ASSERT_GT(cut, 0);
      Write(c.folder, std::vector<std::string>(whole.begin(), whole.begin() + cut));
      EXPECT_EXIT(requireNeededControls(gui, SuperProject_PC::neededControls()),
                  testing::ExitedWithCode(1),
                  std::string("Game: ") + c.folder + "/layers_QV.txt: the " + c.kind +
                      " lacks the [a-z ]+ \"" + control + "\" that the player needs");
    }
    Write(c.folder, whole);
  }
}

// A first line that places no screen, in a screen's and a popup's layer list: the start-up
// check stops on it, naming the file and its design size, before any control is looked at.
TEST_F(NeededControlsTest, AFirstLineThatPlacesNoScreenStopsNamingTheFile) {
  struct Case {
    const char* header;
    const char* size;  // as the message gives it
  };
  const Case cases[] = {
      {"9024 768 1", "9024x768"},          {"-1024 -768 1", "-1024x-768"},
      {"999999999999 768 1", "65536x768"}, {"1024 999999999999 1", "1024x65536"},
      {"0 0 1", "0x0"},                    {"abc def", "0x0"},
  };
  struct Folder {
    const char* folder;
    const char* kind;
  };
  const Folder folders[] = {{"Data/data_menu/menu_mainMenu", "screen"},
                            {"Data/data_menu/menu_popup", "popup"}};
  for (const Folder& f : folders) {
    const std::vector<std::string> whole = Lines(f.folder);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.folder) + ": " + c.header);
      std::vector<std::string> changed = whole;
      changed[0] = std::string(c.header) + "\n";
      Write(f.folder, changed);
      EXPECT_EXIT(requireNeededControls(gui, SuperProject_PC::neededControls()),
                  testing::ExitedWithCode(1),
                  std::string("Game: ") + f.folder + "/layers_QV.txt: the " + f.kind +
                      " is damaged: its first line gives the design size " + c.size);
    }
    Write(f.folder, whole);
  }
  // The screens the manager loads, and every popup folder, are checked alike.
  const std::vector<std::string> menuLines = Lines("Data/data_menu/menu_mainMenu");
  std::vector<std::string> changed = menuLines;
  changed[0] = "0 0 1\n";
  Write("Data/data_menu/menu_mainMenu", changed);
  gui.LoadScreens("Data/data_menu/menu_mainMenu", true);
  EXPECT_EXIT(requireLoadedScreens(gui), testing::ExitedWithCode(1),
              "Game: Data/data_menu/menu_mainMenu/layers_QV.txt: the screen is damaged: its "
              "first line gives the design size 0x0");
  Write("Data/data_menu/menu_mainMenu", menuLines);
  const std::vector<std::string> popupLines = Lines("Data/data_menu/menu_popupIngame");
  changed = popupLines;
  changed[0] = "-1024 768 1\n";
  Write("Data/data_menu/menu_popupIngame", changed);
  EXPECT_EXIT(requirePopupFolders(SuperProject_PC::popupFolders()), testing::ExitedWithCode(1),
              "Game: Data/data_menu/menu_popupIngame/layers_QV.txt: the popup is damaged: its "
              "first line gives the design size -1024x768");
  Write("Data/data_menu/menu_popupIngame", popupLines);
}

// A needed control's layers moved: off the screen at either window size the game runs at,
// the check names the file, the control and the size; a move that keeps it on passes.
TEST_F(NeededControlsTest, ANeededControlMovedOffTheScreenStopsNamingTheFileAndTheControl) {
  struct Case {
    const char* folder;
    const char* control;
    int dx, dy;           // added to each of the control's layers
    const char* message;  // after the file's name; "" when the screen plays on
  };
  const Case cases[] = {
      {"Data/data_menu/menu_mainMenu", "Exit", 5000, 0,
       "the screen's button \"Exit\" cannot be used as the player needs \\(it lies off the "
       "screen at 1024x768"},
      {"Data/data_menu/menu_mainMenu", "Exit", -5000, 0,
       "the screen's button \"Exit\" cannot be used as the player needs \\(it lies off the "
       "screen at 1024x768"},
      {"Data/data_menu/menu_mainMenu", "LevelMode", 0, 5000,
       "the screen's button \"LevelMode\" cannot be used as the player needs \\(it lies off "
       "the screen at 1024x768"},
      {"Data/data_menu/menu_popup", "Yes", 5000, 5000,
       "the popup's button \"Yes\" cannot be used as the player needs \\(it lies off the "
       "screen at 1024x768"},
      {"Data/data_menu/menu_popupIngame", "Exit", 0, -5000,
       "the popup's button \"Exit\" cannot be used as the player needs \\(it lies off the "
       "screen at 1024x768"},
      // On the design's screen, below the wide one's bottom edge.
      {"Data/data_menu/menu_mainMenu", "Exit", 0, 100,
       "the screen's button \"Exit\" cannot be used as the player needs \\(it lies off the "
       "screen at 1280x720"},
      {"Data/data_menu/menu_popupProfile", "name_in", 0, 5000,
       "the popup's text box \"name_in\" cannot be used as the player needs \\(it lies off "
       "the screen at 1024x768"},
      {"Data/data_menu/menu_options", "res_list", -5000, 0,
       "the screen's list \"res_list\" cannot be used as the player needs \\(it lies off the "
       "screen at 1024x768"},
      {"Data/data_menu/menu_mainMenu", "Exit", 20, -20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.control + " moved by " + std::to_string(c.dx) +
                 ", " + std::to_string(c.dy));
    const std::vector<std::string> whole = Lines(c.folder);
    std::vector<std::string> moved = whole;
    const int group = GroupLine(whole, c.control);
    ASSERT_GE(group, 0);
    int depth = 0;
    for (size_t i = group; i < moved.size(); ++i) {
      std::string& line = moved[i];
      if (line.rfind("groupBegin", 0) == 0) ++depth;
      if (line.rfind("groupEnd", 0) == 0 && --depth == 0) break;
      if (line.rfind("layer ", 0) != 0) continue;
      // "layer `image` `name` x y ...": the numbers follow the fourth back-quote.
      size_t at = 0;
      for (int q = 0; q < 4; ++q) at = line.find('`', at) + 1;
      std::istringstream numbers(line.substr(at));
      int x = 0, y = 0;
      numbers >> x >> y;
      std::string rest;
      std::getline(numbers, rest);
      line = line.substr(0, at) + " " + std::to_string(x + c.dx) + " " + std::to_string(y + c.dy) +
             rest + "\n";
    }
    Write(c.folder, moved);
    if (*c.message)
      EXPECT_EXIT(requireNeededControls(gui, SuperProject_PC::neededControls()),
                  testing::ExitedWithCode(1),
                  std::string("Game: ") + c.folder + "/layers_QV.txt: " + c.message);
    else
      EXPECT_EQ(Lacking(c.folder), "");
    Write(c.folder, whole);
  }
}

// A needed control that is there, but in a form a player cannot use, and what may go
// missing without leaving the player stuck.
TEST_F(NeededControlsTest, AControlNobodyCanUseStopsAndAnOrnamentMayGo) {
  // One line of the control's group changed: the first whose text holds `find`.
  struct Case {
    const char* folder;
    const char* control;
    const char* find;
    const char* replace;
    const char* lacking;  // "" when the screen plays on
  };
  const Case cases[] = {
      {"Data/data_menu/menu_mainMenu", "Exit", "name=Exit", "name=Exit hide",
       "the screen's button \"Exit\" cannot be used as the player needs (it is hidden)"},
      {"Data/data_menu/menu_mainMenu", "Exit", "<button", "<label",
       "the screen's button \"Exit\" cannot be used as the player needs (it is not a button)"},
      // The file cut inside its face's record: no size to click.
      {"Data/data_menu/menu_mainMenu", "Exit", "<normal>` 362 608 300 50 0 0 0 BlendMode.NORMAL 1",
       "<normal>` 362 6", "(it has nothing to click)"},
      // The face's record marked hidden: never chosen as the face.
      {"Data/data_menu/menu_mainMenu", "Exit", "<normal>` 362 608 300 50 0 0 0 BlendMode.NORMAL 1",
       "<normal>` 362 608 300 50 0 0 0 BlendMode.NORMAL 0", "(it has nothing to click)"},
      {"Data/data_menu/menu_mainMenu", "LevelMode", " link=menu_levelMode", "",
       "button \"LevelMode\" cannot be used as the player needs (it leads nowhere)"},
      {"Data/data_menu/menu_mainMenu", "LevelMode", "<button", "<radio",
       "button \"LevelMode\" cannot be used as the player needs (it leads nowhere)"},
      {"Data/data_menu/menu_options", "res_list", "<set=res>", "<set=sizes>",
       "list \"res_list\" cannot be used as the player needs (it has nothing to choose from)"},
      {"Data/data_menu/menu_popupProfile", "name_in", "<textbox", "<label",
       "popup's text box \"name_in\" cannot be used as the player needs (it is not a text box)"},
      // What only adds to a screen.
      {"Data/data_menu/menu_mainMenu", "title", "name=title", "name=gone", ""},
      {"Data/data_menu/menu_mainMenu", "Help", "name=Help", "name=gone", ""},
      {"Data/data_menu/menu_popupIngame", "Restart", "name=Restart", "name=gone", ""},
      {"Data/data_menu/menu_popupIngame", "Options", "name=Options", "name=gone", ""},
      {"Data/data_menu/menu_options", "music_vol", "name=music_vol", "name=gone", ""},
      {"Data/data_menu/menu_options", "FullScreen_ch", "name=FullScreen_ch", "name=gone", ""},
      {"Data/data_menu/menu_hs", "Reset", "name=Reset", "name=gone", ""},
      {"Data/data_menu/menu_game", "Menu", "name=Menu", "name=gone", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.control + ": " + c.replace);
    const std::vector<std::string> whole = Lines(c.folder);
    std::vector<std::string> changed = whole;
    int line = GroupLine(whole, c.control);
    ASSERT_GE(line, 0);
    while (line < static_cast<int>(changed.size()) && changed[line].find(c.find) == std::string::npos)
      ++line;
    ASSERT_LT(line, static_cast<int>(changed.size()));
    changed[line].replace(changed[line].find(c.find), std::string(c.find).size(), c.replace);
    Write(c.folder, changed);
    const std::string lacking = Lacking(c.folder);
    if (*c.lacking)
      EXPECT_NE(lacking.find(c.lacking), std::string::npos) << lacking;
    else
      EXPECT_EQ(lacking, "");
    Write(c.folder, whole);
  }
  // The map choice's spare button stays out of view and out of use by design.
  const std::vector<std::string> choice = Lines("Data/data_menu/menu_chooseGame");
  ASSERT_NE(choice[GroupLine(choice, "btnR")].find("disable hide"), std::string::npos);
  EXPECT_EQ(Lacking("Data/data_menu/menu_chooseGame"), "");
}

}  // namespace
}  // namespace shell_test
