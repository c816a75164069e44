// The menu set of the demo tree as the shell opens it: written the same twice, every screen
// loads with the controls the shell polls (of the kind it treats them as) and those the
// centre table lists, every link leads to a written screen, the settings folder gives the
// fades, sounds and styles, no two screens share a background colour, and the volume sliders
// keep their thumb on the track.
#include <gtest/gtest.h>

#include <cstdlib>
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
#include "gui/layers_file.h"
#include "gui/markup_tag.h"
#include "gui/slider.h"
#include "gui/text_style.h"
#include "tests/support/temp_dir.h"
#include "tools/bonus_icon_writer.h"
#include "tools/game_screen_writer.h"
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
  // A manager of its own in which the screen is current and shown (no fades).
  void MakeCurrent(const std::string& screen) {
    gui = std::make_unique<GuiManager>();
    gui->fadesEnabled = false;
    gui->LoadGlobalSettings(std::string(kMenu) + "options");
    gui->LoadScreens(kMenu + screen, true);
    gui->Update(0, 0, 0);
    gui->Update(0, 0, 0);
    ASSERT_EQ(gui->GetCurrentScreenState(), 2);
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
    const Super_Control* control = gui->FindControl(path);
    ASSERT_NE(control, nullptr) << path;
    EXPECT_EQ(control->typeName, c.kind) << path;
    EXPECT_EQ(control->hidden != 0, c.hidden) << path;
    EXPECT_TRUE(c.x >= 0 && c.x < tools::kMenuWidth && c.y >= 0 && c.y < tools::kMenuHeight)
        << path << " at " << c.x << ", " << c.y;
    // At 1280x720 the menu's controls move to the middle, the game screen's keep to their
    // edges, and all stay on the screen.
    if (c.screen != "menu_game") {
      EXPECT_EQ(c.wideShiftX, tools::kMenuWideShiftX) << path;
      EXPECT_EQ(c.wideShiftY, tools::kMenuWideShiftY) << path;
    }
    const int wideX = c.x + c.wideShiftX, wideY = c.y + c.wideShiftY;
    EXPECT_TRUE(wideX >= 0 && wideX < 1280 && wideY >= 0 && wideY < 720)
        << path << " at " << wideX << ", " << wideY << " on a 1280x720 screen";
  }
}

// The controls the shell's handlers poll and set, with the kind they rely on: a radio stays
// pressed, a checkbox toggles, a label takes texts, a canvas takes images.
struct ShellControl {
  std::string path;
  std::string kind;  // the registry word
};

std::vector<ShellControl> ShellControls() {
  std::vector<ShellControl> list = {
      {"menu_loading/progress", "progressbar"},
      {"menu_saveCommunicate/text", "label"},
      {"menu_mainMenu/welcome", "label"},
      {"menu_credits/Back", "button"},
      {"menu_help/help_tabs/objectives", "radio"},
      {"menu_game/Menu", "button"},
      {"menu_game/Level_value", "label"},
      {"menu_game/totalScoreVal", "label"},
      {"menu_levelMode/map_view", "canvas"},
      {"menu_hs/Reset", "button"},
      {"menu_hs/ActPage", "label"},
      {"menu_hs/AllPages", "label"},
      {"menu_chooseGame/group5", "checkbox"},
      {"menu_chooseGame/actPage", "label"},
      {"menu_chooseGame/allPages", "label"},
      {"menu_options/FullScreen_ch", "checkbox"},
      {"menu_options/sound_vol", "slider"},
      {"menu_options/music_vol", "slider"},
      {"menu_options/res_list", "list"},
      {"menu_popup/Content", "label"},
      {"menu_popupAfterGame/Heading", "label"},
      {"menu_popupAfterGame/Content", "label"},
      {"menu_popupProfile/Heading", "label"},
      {"menu_popupProfile/name_in", "textbox"},
  };
  const auto add = [&](const std::string& screen, std::vector<std::string> names,
                       const std::string& kind) {
    for (const std::string& n : names) list.push_back({screen + "/" + n, kind});
  };
  add("menu_mainMenu", {"Exit", "RandomGame", "LevelMode", "ChooseGame"}, "button");
  add("menu_levelMode", {"Score_value", "Level_value", "lifes_value", "Player_value"}, "label");
  add("menu_levelMode", {"Play", "Back"}, "button");
  add("menu_changeProfile", {"OK", "Delete", "NewProfile", "Back"}, "button");
  add("menu_chooseGame", {"Play", "btnR", "Prev", "Next", "Back"}, "button");
  add("menu_hs", {"Prev", "Next", "Back"}, "button");
  add("menu_options", {"OK", "Back"}, "button");
  add("menu_popup", {"Yes", "No", "OK"}, "button");
  add("menu_popupIngame", {"Resume", "Restart", "Options", "Exit"}, "button");
  add("menu_popupAfterGame", {"Next", "End", "OK"}, "button");
  add("menu_popupProfile", {"Next", "End"}, "button");
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    list.push_back({"menu_chooseGame/world" + k, "radio"});
    list.push_back({"menu_game/bonus" + k + "_view", "canvas"});
    list.push_back({"menu_game/bonus" + k + "_counter", "label"});
  }
  for (int n = 1; n <= 5; ++n) list.push_back({"menu_changeProfile/player" + std::to_string(n), "radio"});
  for (int r = 1; r <= 10; ++r) {
    const std::string k = std::to_string(r);
    list.push_back({"menu_hs/highlight_" + k, "canvas"});
    for (const char* label : {"nr", "name", "level", "score"}) list.push_back({"menu_hs/" + std::string(label) + k, "label"});
  }
  for (int n = 1; n <= 25; ++n) {
    const std::string k = std::to_string(n);
    list.push_back({"menu_chooseGame/map" + k, "radio"});
    list.push_back({"menu_chooseGame/map_view" + k, "canvas"});
    list.push_back({"menu_chooseGame/mark" + k, "canvas"});
  }
  return list;
}

TEST_F(MenuTree, TheControlsTheShellUsesAreThereAndOfTheirKind) {
  for (const ShellControl& c : ShellControls()) {
    Super_Control* control = gui->FindControl(c.path);
    ASSERT_NE(control, nullptr) << c.path;
    EXPECT_EQ(control->typeName, c.kind) << c.path;
  }
}

TEST_F(MenuTree, RadioGroupsAreTheOnesTheShellExpects) {
  // One selection among the map cells, among the worlds and among the profile slots.
  struct Group {
    std::string first, second;
  } groups[] = {{"menu_chooseGame/map3", "menu_chooseGame/map17"},
                {"menu_chooseGame/world2", "menu_chooseGame/world4"},
                {"menu_changeProfile/player1", "menu_changeProfile/player5"}};
  for (const Group& g : groups) {
    gui->SetControlPressed(g.first, true);
    gui->SetControlPressed(g.second, true);
    EXPECT_FALSE(gui->IsControlPressed(g.first)) << g.first << " stays pressed beside " << g.second;
    EXPECT_TRUE(gui->IsControlPressed(g.second)) << g.second;
  }
  // The world radios leave the page toggle alone.
  gui->SetControlPressed("menu_chooseGame/group5", true);
  gui->SetControlPressed("menu_chooseGame/world1", true);
  EXPECT_TRUE(gui->IsControlPressed("menu_chooseGame/group5"));
}

TEST_F(MenuTree, TheResolutionListScrollsToTheItemOfEachResolution) {
  // The options screen scrolls to column 0 for resolution 1 (1280x720), column 1 for 0.
  const struct {
    int column;
    const char* item;
  } cases[] = {{0, "res2"}, {1, "res1"}};
  ASSERT_NO_FATAL_FAILURE(MakeCurrent("menu_options"));
  for (const auto& c : cases) {
    gui->ScrollListTo("menu_options/res_list", "res", c.column, 0, false);
    EXPECT_EQ(gui->GetListSelection("menu_options/res_list", "res"), c.item) << c.column;
    // The list settles on its middle cell, which is the same one.
    for (int step = 0; step < 10; ++step) gui->Update(0, 0, 0);
    EXPECT_EQ(gui->GetListSelection("menu_options/res_list", "res"), c.item) << c.column;
  }
}

TEST_F(MenuTree, TheVolumeSlidersKeepTheirThumbOnTheTrack) {
  // From 0 to 1 the thumb stands wholly on the track: at 0 at its start, at 1 at its end.
  ASSERT_NO_FATAL_FAILURE(MakeCurrent("menu_options"));
  for (const char* path : {"menu_options/music_vol", "menu_options/sound_vol"}) {
    Super_Control* control = gui->FindControl(path);
    ASSERT_NE(control, nullptr) << path;
    auto* slider = dynamic_cast<Sub_Slider*>(control->implementation);
    ASSERT_NE(slider, nullptr) << path;
    const SpriteRef& track = slider->track;
    ASSERT_GT(slider->thumb.width, 0) << path;
    for (float value : {0.0f, 0.5f, 1.0f}) {
      gui->SetControlValue(path, value);
      gui->Update(0, 0, 0);
      ASSERT_FLOAT_EQ(gui->GetControlValue(path), value) << path;
      const int left = slider->ThumbX(), right = left + slider->thumb.width;
      EXPECT_GE(left, track.x) << path << " at " << value;
      EXPECT_LE(right, track.x + track.width) << path << " at " << value;
      if (value == 0.0f) EXPECT_EQ(left, track.x) << path;
      if (value == 1.0f) EXPECT_EQ(right, track.x + track.width) << path;
    }
  }
}

TEST_F(MenuTree, EachHelpTabShowsItsOwnPage) {
  // Every control of a page, its texts and its icons, shows with its tab and hides with the
  // others.
  ASSERT_NO_FATAL_FAILURE(MakeCurrent("menu_help"));
  const char* const pages[] = {"objectives", "controls", "bonuses"};
  std::map<std::string, int> controls;
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
    for (const char* page : pages)
      if (c.screen == "menu_help" && c.control.rfind(std::string("help_tabs/") + page + "/", 0) == 0)
        ++controls[page];
  EXPECT_EQ(controls["bonuses"], 1 + 2 * 20);  // the line on capsules, then an icon and a line each
  for (const char* tab : pages) {
    gui->SetControlPressed(std::string("menu_help/help_tabs/") + tab, true);
    gui->Update(0, 0, 0);
    for (const tools::MenuControlCentre& c : tools::MenuControlCentres()) {
      if (c.screen != "menu_help" || c.control.rfind("help_tabs/", 0) != 0) continue;
      const std::string page = c.control.substr(10, c.control.find('/', 10) - 10);
      if (page == c.control.substr(10)) continue;  // a tab
      const std::string path = "menu_help/" + c.control;
      const Super_Control* control = gui->FindControl(path);
      ASSERT_NE(control, nullptr) << path;
      EXPECT_EQ(control->hidden == 0, page == tab) << path << " with the tab " << tab;
    }
  }
}

// A help page's controls as the layer list places them: name, kind, rectangle, picture.
struct PagePlace {
  std::string name, kind;
  int x, y, width, height;
  std::string imageFile;
};

std::vector<PagePlace> PagePlaces(const LayersFile& help, const std::string& page) {
  const std::string group = "<tabs name=help_tabs>/<page tab=" + page + ">/";
  std::vector<PagePlace> places;
  for (const LayerRecord& r : help.layers) {
    if (r.groupPath.rfind(group, 0) != 0) continue;
    MarkupTag tag;
    tag.Parse(r.groupPath.substr(group.size()).c_str());
    places.push_back({tag.Get("name", 0), tag.Names().front(), r.x, r.y, r.width, r.height, r.imageFile});
  }
  return places;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(MenuTree, TheHelpShowsEveryCapsuleByTheHudsOwnPictureBesideItsLine) {
  // The HUD's icons by bonus, as the game reads them from its screen.
  LayersFile hud;
  hud.Load(std::string(kMenu) + "menu_game");
  std::map<std::string, std::string> hudIcons;
  for (const LayerRecord& r : hud.layers)
    if (r.groupPath == "<canvas name=bonus_icons hide>")
      hudIcons[r.name.substr(1, r.name.size() - 2)] = FileBytes(std::string(kMenu) + "menu_game/" + r.imageFile);
  ASSERT_EQ(hudIcons.size(), 20u);

  LayersFile help;
  help.Load(std::string(kMenu) + "menu_help");
  const auto picture = [&](const PagePlace& p) { return FileBytes(std::string(kMenu) + "menu_help/" + p.imageFile); };
  std::map<std::string, PagePlace> bonuses;
  for (const PagePlace& p : PagePlaces(help, "bonuses")) bonuses.emplace(p.name, p);
  for (const tools::BonusKind& kind : tools::BonusKinds()) {
    const std::string name = kind.name;
    ASSERT_TRUE(bonuses.count(name + "_icon") && bonuses.count(name)) << name;
    const PagePlace& icon = bonuses.at(name + "_icon");
    const PagePlace& line = bonuses.at(name);
    EXPECT_EQ(icon.kind, "canvas") << name;
    EXPECT_EQ(line.kind, "label") << name;
    // The same picture at its own size, and its line just right of it in the same row.
    EXPECT_TRUE(picture(icon) == hudIcons[name]) << name << " is not the HUD's picture";
    EXPECT_EQ(icon.width, tools::GameScreen::kIconSize) << name;
    EXPECT_EQ(icon.height, tools::GameScreen::kIconSize) << name;
    EXPECT_EQ(line.y, icon.y) << name;
    EXPECT_EQ(line.height, icon.height) << name;
    EXPECT_GT(line.x, icon.x + icon.width) << name;
    EXPECT_LT(line.x, icon.x + icon.width + 16) << name;
  }
  // The goal page shows the end-of-map capsule by the same picture.
  bool end = false;
  for (const PagePlace& p : PagePlaces(help, "objectives"))
    if (p.name == "end_icon") end = picture(p) == hudIcons["next_level"];
  EXPECT_TRUE(end) << "the goal page shows no end-of-map capsule";

  // Every page's controls stand clear of each other, below the tabs and above Back and
  // Credits, within the design.
  for (const char* page : {"objectives", "controls", "bonuses"}) {
    const std::vector<PagePlace> places = PagePlaces(help, page);
    for (size_t i = 0; i < places.size(); ++i) {
      const PagePlace& a = places[i];
      EXPECT_TRUE(a.x >= 0 && a.x + a.width <= tools::kMenuWidth && a.y >= 154 && a.y + a.height <= 690)
          << page << "/" << a.name << " at " << a.x << ", " << a.y;
      for (size_t j = i + 1; j < places.size(); ++j) {
        const PagePlace& b = places[j];
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << page << ": " << a.name << " overlaps " << b.name;
      }
    }
  }
}

TEST_F(MenuTree, TheMapChoiceAndLevelModeLayersGiveTheShellItsPictures) {
  LayersFile choose;
  choose.Load(std::string(kMenu) + "menu_chooseGame");
  for (const char* medal : {"<empty>", "<bronze>", "<silver>", "<gold>"}) {
    const LayerRecord r = choose.Find(std::string("<canvas name=marks>/") + medal);
    EXPECT_TRUE(fs::is_regular_file(std::string(kMenu) + "menu_chooseGame/" + r.imageFile)) << medal;
  }
  // The placeholders: one picture per cell, numbered as the shell reads the group path.
  std::set<int> cells;
  const std::string prefix = "<canvas name=map_view";
  for (const LayerRecord& r : choose.layers) {
    if (r.groupPath.compare(0, prefix.size(), prefix) != 0) continue;
    const int n = std::atoi(r.groupPath.c_str() + prefix.size());
    EXPECT_TRUE(cells.insert(n).second) << "cell " << n << " twice";
    EXPECT_TRUE(fs::is_regular_file(std::string(kMenu) + "menu_chooseGame/" + r.imageFile)) << n;
    if (n == 1) {
      EXPECT_EQ(r.name, "<normal>");
      // A thumbnail keeps the board's 4:3.
      EXPECT_EQ(r.width * 3, r.height * 4);
    }
  }
  EXPECT_EQ(cells.size(), 25u);
  EXPECT_EQ(*cells.begin(), 1);
  EXPECT_EQ(*cells.rbegin(), 25);

  LayersFile level;
  level.Load(std::string(kMenu) + "menu_levelMode");
  // The first "<normal>" layer of the group named map_view gives the preview's size.
  const LayerRecord* preview = nullptr;
  for (const LayerRecord& r : level.layers) {
    MarkupTag tag;
    tag.Parse(r.groupPath.c_str());
    if (tag.Has("name", "map_view") && r.name == "<normal>") {
      preview = &r;
      break;
    }
  }
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->width, 400);
  EXPECT_EQ(preview->height, 300);
}

TEST_F(MenuTree, EveryPopupLoadsAsThePopupTheShellOpens) {
  // The main menu current, as when the shell opens its quit question.
  gui = std::make_unique<GuiManager>();
  gui->LoadGlobalSettings(std::string(kMenu) + "options");
  gui->LoadScreens(std::string(kMenu) + "menu_mainMenu", true);
  for (const char* popup : {"menu_popup", "menu_popupIngame", "menu_popupAfterGame", "menu_popupProfile"})
    gui->RegisterPopupFolder(std::string(kMenu) + popup);
  const struct {
    const char* popup;
    const char* control;
  } cases[] = {{"menu_popup", "Yes"}, {"menu_popupIngame", "Resume"},
               {"menu_popupAfterGame", "Next"}, {"menu_popupProfile", "name_in"}};
  int instance = 0;
  for (const auto& c : cases) {
    const std::string suffix = std::to_string(instance++);
    gui->OpenPopup(c.popup, suffix, "");
    const std::string path = std::string(c.popup) + "_" + suffix + "/" + c.control;
    EXPECT_NE(gui->FindControl(path), nullptr) << path;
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
  EXPECT_EQ(styles, (std::set<std::string>{"normal", "title", "small", "notice"}));
}

}  // namespace
