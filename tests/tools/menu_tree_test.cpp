// The menu set of the demo tree as the shell opens it: written the same twice, every screen
// loads with the controls the shell polls (of the kind it treats them as) and those the
// centre table lists, every link leads to a written screen, the settings folder gives the
// fades, sounds and styles, and no two screens share a background colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/text_style.h"
#include "tests/support/temp_dir.h"
#include "tools/menu_tree_writer.h"

namespace {

namespace fs = std::filesystem;

const char* const kMenu = "Data/data_menu/";

// Every file below root, by its path relative to root, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The tree written once into a working folder, loaded as the shell loads it: the settings,
// the popup folders and every written screen with its links.
class MenuTree : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new oztest::TempDir;
    written = tools::WriteMenuTree(dir->path().string());
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(written);
    cwd = std::make_unique<oztest::ScopedWorkingDir>(dir->path());
    gui = std::make_unique<GuiManager>();
    gui->LoadGlobalSettings(std::string(kMenu) + "options");
    for (const std::string& screen : tools::MenuScreenNames())
      gui->LoadScreens(kMenu + screen, true);
  }
  void TearDown() override {
    gui.reset();
    cwd.reset();
  }

  static oztest::TempDir* dir;
  static bool written;
  std::unique_ptr<oztest::ScopedWorkingDir> cwd;
  std::unique_ptr<GuiManager> gui;
};
oztest::TempDir* MenuTree::dir = nullptr;
bool MenuTree::written = false;

TEST(MenuTreeWriter, WritesTheSameBytesEveryTime) {
  oztest::TempDir a, b;
  ASSERT_TRUE(tools::WriteMenuTree(a.path().string()));
  ASSERT_TRUE(tools::WriteMenuTree(b.path().string()));
  const auto first = Files(a.path()), second = Files(b.path());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.size(), second.size());
  for (const auto& [path, bytes] : first) {
    const auto other = second.find(path);
    ASSERT_NE(other, second.end()) << path;
    EXPECT_TRUE(other->second == bytes) << path << " differs between two writes";
  }
}

TEST(MenuTreeWriter, NoTwoScreensShareABackgroundColour) {
  std::map<uint32_t, std::string> seen;
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours()) {
    const auto [at, fresh] = seen.emplace(c.rgb, c.screen);
    EXPECT_TRUE(fresh) << c.screen << " and " << at->second << " share the colour " << std::hex
                       << c.rgb;
  }
}

TEST_F(MenuTree, EveryLinkLeadsToAWrittenScreen) {
  // A link to a folder that is not written loads as an empty screen the player cannot leave.
  const std::vector<std::string> names = tools::MenuScreenNames();
  const std::set<std::string> writtenFolders = [&] {
    std::set<std::string> set;
    for (const std::string& n : names) set.insert(kMenu + n);
    return set;
  }();
  for (const std::string& folder : gui->loadedFolders)
    EXPECT_TRUE(writtenFolders.count(folder)) << folder << " is linked but not written";
  EXPECT_EQ(gui->screens.size(), names.size());
}

TEST_F(MenuTree, EveryScreenHasTheControlsOfItsCentreTable) {
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres()) {
    const std::string path = c.screen + "/" + c.control;
    EXPECT_NE(gui->FindControl(path), nullptr) << path;
    EXPECT_TRUE(c.x >= 0 && c.x < tools::kMenuWidth && c.y >= 0 && c.y < tools::kMenuHeight)
        << path << " at " << c.x << ", " << c.y;
  }
}

// The controls the shell's handlers poll and set, with the kind they rely on.
struct ShellControl {
  const char* path;
  const char* kind;  // registry word; "" for a plain group
};
const ShellControl kShellControls[] = {
    {"menu_loading/progress", "progressbar"},
    {"menu_saveCommunicate/text", "label"},
};

TEST_F(MenuTree, TheControlsTheShellUsesAreThereAndOfTheirKind) {
  for (const ShellControl& c : kShellControls) {
    Super_Control* control = gui->FindControl(c.path);
    ASSERT_NE(control, nullptr) << c.path;
    EXPECT_EQ(control->typeName, c.kind) << c.path;
  }
}

TEST_F(MenuTree, TheSettingsGiveFadesTheClickAndStylesWithFonts) {
  EXPECT_FLOAT_EQ(gui->fadeInTime, 0.25f);
  EXPECT_FLOAT_EQ(gui->fadeOutTime, 0.25f);
  EXPECT_EQ(gui->fadeInColour, -1);
  EXPECT_EQ(gui->fadeOutColour, -1);
  EXPECT_EQ(gui->soundPressed, std::string(kMenu) + "../sounds/click2.ogg");
  std::set<std::string> styles;
  for (const TextStyle* style : gui->globalStyles) {
    styles.insert(style->name);
    EXPECT_TRUE(fs::exists(style->fontImageFile)) << style->fontImageFile;
    EXPECT_TRUE(fs::exists(style->glyphTableFile)) << style->glyphTableFile;
  }
  EXPECT_EQ(styles, (std::set<std::string>{"normal", "title", "small"}));
}

}  // namespace
