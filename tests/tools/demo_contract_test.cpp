// The demo tree against what the shell and the game ask of it: every screen they switch to
// is a folder with a layer list, every control path they poll or set is on its screen, every
// text key they look up is in every language folder, every credits section and every
// control text names a control, and every link in every layer list leads to a screen folder.
// Every caption of every screen and popup has its text in every language, in the language's
// own words, drawn with glyphs the fonts have and within its control.
// The tree is written as `brixel-data demo` writes it and read through the GUI's own readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/bonus.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/layers_file.h"
#include "gui/markup_tag.h"
#include "gui/sub_button.h"
#include "gui/sub_label.h"
#include "gui/text_style.h"
#include "gui/text_table.h"
#include "gui/unicode_text_reader.h"
#include "tests/support/caption_words.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_tree.h"
#include "tools/game_screen_writer.h"
#include "tools/language_folder_writer.h"
#include "tools/menu_tree_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string kMenu = "Data/data_menu/";

// The folders the shell loads at the menu start-up, registers as popups, or switches to.
const char* const kStartupScreens[] = {
    "logo1",        "logo2",        "menu_changeProfile", "menu_chooseGame",
    "menu_credits", "menu_game",    "menu_help",          "menu_hs",
    "menu_levelMode", "menu_loading", "menu_mainMenu",    "menu_options"};
const char* const kPopupFolders[] = {"menu_popup", "menu_popupIngame", "menu_popupAfterGame",
                                     "menu_popupProfile"};
// Reached by a request, not loaded at the start-up: the save store's message screen.
const char* const kRequestedScreens[] = {"menu_saveCommunicate"};

// Every control path the shell and the game poll or set, by the screen it lives on.
std::vector<std::string> ControlPaths() {
  std::vector<std::string> paths = {
      // logos, loading, the save store's message
      "menu_loading/progress", "menu_saveCommunicate/text",
      // main menu, credits, help
      "menu_mainMenu/welcome", "menu_mainMenu/Exit", "menu_mainMenu/RandomGame",
      "menu_mainMenu/LevelMode", "menu_mainMenu/ChooseGame", "menu_credits/Back",
      "menu_help/help_tabs/objectives",
      // the game screen: the shell's controls and the HUD's
      "menu_game/Menu", "menu_game/Level_value", "menu_game/totalScoreVal",
      "menu_game/Score_value", "menu_game/Lives_value", "menu_game/Heading",
      // level mode
      "menu_levelMode/Score_value", "menu_levelMode/Level_value", "menu_levelMode/lifes_value",
      "menu_levelMode/Player_value", "menu_levelMode/map_view",
      // high scores, with the pager's controls
      "menu_hs/Reset", "menu_hs/Prev", "menu_hs/Next", "menu_hs/ActPage", "menu_hs/AllPages",
      // profiles
      "menu_changeProfile/OK", "menu_changeProfile/Delete", "menu_changeProfile/NewProfile",
      "menu_changeProfile/Back",
      // map choice, with the pager's controls (lower-case labels here)
      "menu_chooseGame/group5", "menu_chooseGame/Play", "menu_chooseGame/btnR",
      "menu_chooseGame/Prev", "menu_chooseGame/Next", "menu_chooseGame/actPage",
      "menu_chooseGame/allPages",
      // options
      "menu_options/FullScreen_ch", "menu_options/sound_vol", "menu_options/music_vol",
      "menu_options/res_list", "menu_options/OK", "menu_options/Back",
      // popups: question, pause, after game, new profile
      "menu_popup/Yes", "menu_popup/No", "menu_popup/OK", "menu_popup/Content",
      "menu_popupIngame/Resume", "menu_popupIngame/Restart", "menu_popupIngame/Options",
      "menu_popupIngame/Exit", "menu_popupAfterGame/Next", "menu_popupAfterGame/End",
      "menu_popupAfterGame/OK", "menu_popupAfterGame/Heading", "menu_popupAfterGame/Content",
      "menu_popupProfile/Next", "menu_popupProfile/End", "menu_popupProfile/Heading",
      "menu_popupProfile/name_in"};
  const auto numbered = [&](const std::string& head, const std::string& tail, int last) {
    for (int n = 1; n <= last; ++n) paths.push_back(head + std::to_string(n) + tail);
  };
  numbered("menu_game/bonus", "_view", 4);
  numbered("menu_game/bonus", "_counter", 4);
  for (const char* column : {"highlight_", "nr", "name", "level", "score"})
    numbered(std::string("menu_hs/") + column, "", 10);
  numbered("menu_changeProfile/player", "", 5);
  numbered("menu_chooseGame/world", "", 4);
  numbered("menu_chooseGame/map", "", 25);
  numbered("menu_chooseGame/map_view", "", 25);
  numbered("menu_chooseGame/mark", "", 25);
  return paths;
}

// Every text key looked up by name (control texts reach their screens by path as well).
std::vector<std::string> TextKeys() {
  std::vector<std::string> keys = {
      "brx_end_game_over", "brx_end_completed_map", "brx_bonus_header",
      "menu_mainMenu/welcome", "menu_unknownProfile",
      "menu_dataCorrupted", "menu_creatingSave", "menu_dataNoAcces", "menu_clickToGoOn",
      "menu_clickToClose", "menu_saveFailed", "menu_saveNotCreated", "menu_saveUnusable",
      "menu_dataSetAside", "menu_saveUnreachable", "menu_folderNoLock",
      "menu_ok", "menu_question_delete", "menu_question_quitgame", "menu_question_restartgame",
      "menu_question_reseths", "menu_question_answerYes", "menu_question_answerNo",
      "menu_popupIngame/Resume", "menu_popupIngame/Restart", "menu_popupIngame/Options",
      "menu_popupIngame/Exit", "menu_popupAfterGame/Next", "menu_popupAfterGame/End",
      "menu_popupAfterGame/Heading", "menu_popupAfterGame/Content",
      "menu_popupAfterGame/Content2", "menu_popupAfterGameOver/Heading",
      "menu_popupAfterGameOver/Content", "menu_popupProfile/End", "menu_popupProfile/Next",
      "menu_popupProfile/Heading"};
  // A deleted profile's button gets its free-slot text back by its path.
  for (int n = 1; n <= 5; ++n) keys.push_back("menu_changeProfile/player" + std::to_string(n));
  for (int type = 1; type <= Brixel::kBonusCount; ++type)
    keys.push_back(std::string("brx_bonus_") + Brixel::bonusName(type));
  return keys;
}

// The help's lines: how a map ends and what level mode is, then one line per capsule.
std::vector<std::string> HelpLines() {
  std::vector<std::string> paths;
  for (const char* line : {"text", "end", "lives", "level_mode"})
    paths.push_back(std::string("menu_help/help_tabs/objectives/") + line);
  paths.push_back("menu_help/help_tabs/bonuses/text");
  for (int type = 1; type <= Brixel::kBonusCount; ++type)
    paths.push_back(std::string("menu_help/help_tabs/bonuses/") + Brixel::bonusName(type));
  return paths;
}

// The lines of a text file as the GUI reads them.
std::vector<std::wstring> TextLines(const std::string& path) {
  std::vector<std::wstring> lines;
  UnicodeTextReader reader;
  if (!reader.Open(path.c_str())) return lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

// The control paths of a language folder's control texts that name a screen folder's
// controls. Popup folders are left out, since their keys are texts that the shell hands to
// its popups rather than control paths.
std::vector<std::string> ScreenControlTexts(const std::string& folder) {
  const std::set<std::string> popups(std::begin(kPopupFolders), std::end(kPopupFolders));
  std::vector<std::string> paths;
  for (const std::wstring& line : TextLines(folder + "/texts_controll_menu.txt")) {
    if (line.empty() || line.rfind(L"//", 0) == 0) continue;
    const std::string path = ToNarrowString(line.substr(0, line.find(L' ')));
    const size_t slash = path.find('/');
    if (slash == std::string::npos || popups.count(path.substr(0, slash))) continue;
    if (!fs::is_directory(kMenu + path.substr(0, slash))) continue;
    paths.push_back(path);
  }
  return paths;
}

// The tree written once; tests run in its root, as the game does.
class DemoContract : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new oztest::TempDir;
    written = tools::WriteDemoTree(dir->path().string());
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(written);
    cwd = std::make_unique<oztest::ScopedWorkingDir>(dir->path());
  }

  // Every folder below the menu folder that holds a layer list (the settings excepted).
  static std::vector<std::string> ScreenFolders() {
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(kMenu))
      if (entry.is_directory() && entry.path().filename() != "options" &&
          fs::is_regular_file(entry.path() / "layers_QV.txt"))
        folders.push_back(kMenu + entry.path().filename().string());
    return folders;
  }
  // A manager with the settings and every screen folder loaded, popups as screens, so that
  // each control is found under its folder's name.
  static std::unique_ptr<GuiManager> LoadAll() {
    auto gui = std::make_unique<GuiManager>();
    gui->LoadGlobalSettings(kMenu + "options");
    for (const std::string& folder : ScreenFolders()) gui->LoadScreens(folder, true);
    return gui;
  }

  static oztest::TempDir* dir;
  static bool written;
  std::unique_ptr<oztest::ScopedWorkingDir> cwd;
};
oztest::TempDir* DemoContract::dir = nullptr;
bool DemoContract::written = false;

TEST_F(DemoContract, EveryScreenTheShellOpensIsAFolderWithALayerList) {
  std::vector<const char*> folders(std::begin(kStartupScreens), std::end(kStartupScreens));
  folders.insert(folders.end(), std::begin(kPopupFolders), std::end(kPopupFolders));
  folders.insert(folders.end(), std::begin(kRequestedScreens), std::end(kRequestedScreens));
  for (const char* folder : folders)
    EXPECT_TRUE(fs::is_regular_file(kMenu + folder + "/layers_QV.txt")) << folder;
  EXPECT_TRUE(fs::is_regular_file(kMenu + "options/layers_QV.txt"));
}

TEST_F(DemoContract, EveryControlPathTheShellUsesIsOnItsScreen) {
  const std::unique_ptr<GuiManager> gui = LoadAll();
  for (const std::string& path : ControlPaths())
    EXPECT_NE(gui->FindControl(path), nullptr) << path << " is not on its screen";
}

TEST_F(DemoContract, EveryLanguageHasEveryTextKeyTheShellAndTheGameLookUp) {
  const std::vector<std::string> keys = TextKeys();
  for (const char* code : tools::kLanguageCodes) {
    const std::string folder = "Data/localization/" + std::string(code);
    TextTable.clear();
    languageFolder = folder;
    LoadTextTableFiles();
    for (const std::string& key : keys) {
      const auto text = TextTable.find(key);
      EXPECT_TRUE(text != TextTable.end() && !text->second.empty()) << key << " in " << code;
    }
  }
  TextTable.clear();
}

TEST_F(DemoContract, CreditsAndControlTextsNameControlsThatExist) {
  // A text for a path without a control is dropped without a word: the screen shows the
  // file's default instead.
  const std::unique_ptr<GuiManager> gui = LoadAll();
  for (const char* code : tools::kLanguageCodes) {
    const std::string folder = "Data/localization/" + std::string(code);
    int sections = 0;
    for (const std::wstring& line : TextLines(folder + "/text_credits.txt")) {
      if (line.rfind(L">>", 0) != 0) continue;
      ++sections;
      const std::string path = ToNarrowString(line.substr(2));
      EXPECT_NE(gui->FindControl(path), nullptr) << "credits section " << path << " in " << code;
    }
    EXPECT_GT(sections, 0) << code;
    for (const std::string& path : ScreenControlTexts(folder))
      EXPECT_NE(gui->FindControl(path), nullptr) << "control text " << path << " in " << code;
  }
}

TEST_F(DemoContract, EveryControlTextHasALabelLayerToStandIn) {
  // A caption takes the rectangle of its control's "label" layer; a control without one
  // draws the text from the screen's top-left corner.
  size_t texts = 0;
  for (const char* code : tools::kLanguageCodes) {
    const std::string folder = "Data/localization/" + std::string(code);
    for (const std::string& path : ScreenControlTexts(folder)) {
      const std::string control = path.substr(path.rfind('/') + 1);
      LayersFile file;
      file.Load(kMenu + path.substr(0, path.find('/')));
      bool label = false;
      for (const LayerRecord& record : file.layers) {
        MarkupTag group, layer;
        group.Parse(record.groupPath.c_str());
        layer.Parse(record.name.c_str());
        if (group.Has("name", control.c_str()) && layer.Has("label") && record.visible) label = true;
      }
      ++texts;
      EXPECT_TRUE(label) << "control text " << path << " in " << code << " has no label layer";
    }
  }
  EXPECT_GT(texts, 0u);
}

TEST_F(DemoContract, EveryLinkOfEveryLayerListLeadsToAScreenFolder) {
  // Links are read as the GUI reads them: every "link" of a layer's groups and of the layer.
  size_t links = 0;
  for (const std::string& folder : ScreenFolders()) {
    LayersFile file;
    file.Load(folder);
    ASSERT_FALSE(file.layers.empty()) << folder;
    for (const LayerRecord& record : file.layers) {
      MarkupTag tag;
      tag.Parse(record.groupPath.c_str());
      tag.Parse(record.name.c_str());
      for (size_t i = 0; i < tag.Names().size(); ++i) {
        if (tag.Names()[i] != "link" || tag.Values()[i].empty() || tag.Values()[i][0].empty()) continue;
        ++links;
        const std::string target = kMenu + tag.Values()[i][0];
        EXPECT_TRUE(fs::is_regular_file(target + "/layers_QV.txt"))
            << folder << " links to " << tag.Values()[i][0] << ", which is no screen";
      }
    }
  }
  EXPECT_GT(links, 0u);
}

TEST_F(DemoContract, EveryBackButtonLeadsSomewhere) {
  // A Back without a link leaves the player on that screen; the credits' Back is the one
  // the shell hides when it ends the program there.
  for (const std::string& folder : ScreenFolders()) {
    const std::string screen = folder.substr(kMenu.size());
    LayersFile file;
    file.Load(folder);
    for (const LayerRecord& record : file.layers) {
      MarkupTag tag;
      tag.Parse(record.groupPath.c_str());
      if (!tag.Has("name", "Back")) continue;
      EXPECT_FALSE(tag.Get("link", 0).empty()) << screen << "/Back has no link";
    }
  }
}

// ---- Captions in every language ------------------------------------------------------------

// A language's texts by key: both text tables as the GUI reads them, and the credits
// sections by their control paths.
std::map<std::string, std::wstring> LanguageTexts(const std::string& code) {
  const std::string folder = "Data/localization/" + code;
  TextTable.clear();
  languageFolder = folder;
  LoadTextTableFiles();
  std::map<std::string, std::wstring> texts = TextTable;
  TextTable.clear();
  std::string section;
  for (const std::wstring& line : TextLines(folder + "/text_credits.txt")) {
    if (line.empty() || line.rfind(L"//", 0) == 0) continue;
    if (line.rfind(L">>", 0) == 0)
      section = ToNarrowString(line.substr(2));
    else if (!section.empty())
      texts[section] += line;
  }
  return texts;
}

// Every control of the loaded screens that shows a text of its own: path and text.
std::map<std::string, std::wstring> WrittenCaptions(const GuiManager& gui) {
  std::map<std::string, std::wstring> captions;
  for (GuiScreen* screen : gui.screens)
    for (const auto& [name, index] : screen->controlIndex) {
      Super_Control* control = screen->controls[static_cast<size_t>(index)];
      const std::wstring text = control->implementation ? control->implementation->GetText() : L"";
      if (!text.empty()) captions[screen->shortName + "/" + name] = text;
    }
  return captions;
}

std::map<std::string, tools::MenuControlCentre> CentresByPath() {
  std::map<std::string, tools::MenuControlCentre> centres;
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres()) centres[c.screen + "/" + c.control] = c;
  return centres;
}

// A font's glyph widths and line height, from its glyph table in the text form.
struct GlyphWidths {
  int lineHeight = 0;
  std::map<wchar_t, int> widths;

  bool Load(const std::string& path) {
    std::ifstream in(path);
    int count = 0;
    if (!(in >> lineHeight >> count)) return false;
    for (int i = 0; i < count; ++i) {
      int code = 0, x = 0, y = 0, width = 0;
      if (!(in >> code >> x >> y >> width)) return false;
      widths[static_cast<wchar_t>(code)] = width;
    }
    return true;
  }
  int Measure(const std::wstring& text) const {
    int width = 0;
    for (wchar_t c : text) {
      const auto found = widths.find(c);
      if (found != widths.end()) width += found->second;
    }
    return width;
  }
  // Lines a word wrap into the width gives.
  int Lines(const std::wstring& text, int width) const {
    std::wistringstream words(text);
    std::wstring word, line;
    int lines = 0;
    while (words >> word) {
      const std::wstring longer = line.empty() ? word : line + L" " + word;
      if (!line.empty() && Measure(longer) > width) {
        ++lines;
        line = word;
      } else {
        line = longer;
      }
    }
    return lines + (line.empty() ? 0 : 1);
  }
};

// The caption's box and style, for the label and button kinds that have one.
const TextLabel* CaptionOf(const Super_Control* control) {
  if (auto* label = dynamic_cast<Sub_Label*>(control->implementation)) return &label->caption;
  if (auto* button = dynamic_cast<Sub_Button*>(control->implementation)) return &button->caption;
  return nullptr;
}

TEST_F(DemoContract, EveryCaptionOfEveryScreenAndPopupHasItsTextInEveryLanguage) {
  // A caption the shell and the game leave alone is shown from the text table by its key;
  // the tag's own text stands in only when a language lacks it.
  const std::unique_ptr<GuiManager> gui = LoadAll();
  const std::map<std::string, std::wstring> captions = WrittenCaptions(*gui);
  const auto centres = CentresByPath();
  std::map<std::string, std::map<std::string, std::wstring>> languages;
  for (const char* code : tools::kLanguageCodes) languages[code] = LanguageTexts(code);
  size_t keyed = 0;
  for (const auto& [path, text] : captions) {
    const auto centre = centres.find(path);
    ASSERT_NE(centre, centres.end()) << path << " is not in the writer's table";
    if (centre->second.key.empty()) continue;  // the shell or the game writes it
    ++keyed;
    for (const auto& [code, texts] : languages) {
      const auto found = texts.find(centre->second.key);
      EXPECT_TRUE(found != texts.end() && !found->second.empty())
          << path << " (key " << centre->second.key << ") has no text in " << code;
    }
  }
  EXPECT_GT(keyed, 80u);
  // Among them the ones the player meets first and last.
  for (const char* path : {"menu_mainMenu/HighScores", "menu_mainMenu/Help", "menu_help/title",
                           "menu_help/help_tabs/controls/text", "menu_options/res_caption",
                           "menu_chooseGame/world4", "menu_popupIngame/Heading",
                           "menu_popupProfile/prompt", "menu_game/score_caption",
                           "menu_game/lives_caption", "menu_game/level_caption",
                           "menu_game/bonus_caption"})
    EXPECT_TRUE(captions.count(path)) << path << " shows no caption";
  for (const std::string& path : HelpLines()) {
    EXPECT_TRUE(captions.count(path)) << path << " shows no caption";
    const auto centre = centres.find(path);
    ASSERT_NE(centre, centres.end()) << path;
    EXPECT_EQ(centre->second.key, path) << path << " is not looked up by its path";
  }
}

TEST_F(DemoContract, EveryLanguageSaysItsTextsInItsOwnWords) {
  const auto english = LanguageTexts("en");
  for (const char* code : tools::kLanguageCodes) {
    if (std::string(code) == "en") continue;
    const auto texts = LanguageTexts(code);
    for (const auto& [key, text] : texts) {
      const auto own = english.find(key);
      if (own == english.end() || oztest::NameOrNumber(own->second)) continue;
      EXPECT_NE(oztest::FoldedWords(text), oztest::FoldedWords(own->second))
          << key << " in " << code << " is the English text";
    }
  }
}

TEST_F(DemoContract, EveryCaptionFitsItsControlInEveryLanguage) {
  // Measured with the glyph tables of the settings' styles, as the label lays it out: one
  // line within the label's box, or wrapped lines within its height.
  const std::unique_ptr<GuiManager> gui = LoadAll();
  std::map<std::string, GlyphWidths> fonts;
  for (const TextStyle* style : gui->globalStyles)
    ASSERT_TRUE(fonts[style->name].Load(style->glyphTableFile)) << style->glyphTableFile;
  const auto centres = CentresByPath();
  const std::map<std::string, std::wstring> captions = WrittenCaptions(*gui);
  std::set<std::string> measured;
  for (const char* code : tools::kLanguageCodes) {
    auto texts = LanguageTexts(code);
    const auto fits = [&](const std::string& what, const TextLabel& box, const std::wstring& text) {
      const auto font = fonts.find(box.styleName);
      ASSERT_NE(font, fonts.end()) << what << " names the style " << box.styleName;
      for (wchar_t c : text)
        EXPECT_TRUE(font->second.widths.count(c)) << what << " in " << code << ": no glyph for " << int(c);
      if (box.wrap)
        EXPECT_LE(font->second.Lines(text, box.width) * font->second.lineHeight, box.height)
            << what << " in " << code << " takes too many lines";
      else
        EXPECT_LE(font->second.Measure(text), box.width) << what << " in " << code << " is too wide";
    };
    for (const auto& [path, own] : captions) {
      const auto centre = centres.find(path);
      if (centre == centres.end() || centre->second.key.empty()) continue;
      const auto text = texts.find(centre->second.key);
      if (text == texts.end()) continue;
      const TextLabel* box = CaptionOf(gui->FindControl(path));
      ASSERT_NE(box, nullptr) << path;
      fits(path, *box, text->second);
      measured.insert(path + " in " + code);
    }
    // The notice of every bonus in the game screen's heading.
    const TextLabel* heading = CaptionOf(gui->FindControl("menu_game/Heading"));
    ASSERT_NE(heading, nullptr);
    for (int type = 1; type <= Brixel::kBonusCount; ++type) {
      const std::string key = std::string("brx_bonus_") + Brixel::bonusName(type);
      fits(key, *heading, texts[key] + L" " + texts["brx_bonus_header"]);
    }
    // The save store's messages in their label, each with the word on the click after it
    // that the status screen adds to those that wait for one.
    const TextLabel* message = CaptionOf(gui->FindControl("menu_saveCommunicate/text"));
    ASSERT_NE(message, nullptr);
    const std::pair<const char*, const char*> messages[] = {
        {"menu_creatingSave", nullptr},
        {"menu_dataCorrupted", "menu_clickToGoOn"},
        {"menu_saveFailed", "menu_clickToGoOn"},
        {"menu_saveNotCreated", "menu_clickToGoOn"},
        {"menu_saveUnusable", "menu_clickToGoOn"},
        {"menu_dataSetAside", "menu_clickToGoOn"},
        {"menu_saveUnreachable", "menu_clickToGoOn"},
        {"menu_dataNoAcces", "menu_clickToClose"},
        {"menu_folderNoLock", "menu_clickToClose"}};
    for (const auto& [key, click] : messages) {
      // With the longest name a damaged image is kept under.
      std::wstring text = texts[key];
      if (const size_t at = text.find(L"%s"); at != std::wstring::npos)
        text.replace(at, 2, L"Oz3_Backup_Save.dat.bad.100");
      fits(key, *message, click ? text + L" " + texts[click] : text);
    }
    // The help's lines among them, each in its own box.
    for (const std::string& path : HelpLines())
      EXPECT_TRUE(measured.count(path + " in " + code)) << path << " in " << code << " was not measured";
  }
}

}  // namespace
