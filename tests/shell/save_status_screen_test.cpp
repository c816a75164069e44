// The save store's status screen on the menu GUI, without a display: a message comes up
// fully (fades take several steps) before the store goes on, the corrupted-data message
// waits for a button release, and every load that showed a message leaves the status
// screen by asking for the profile screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/backup_save.h"
#include "shell/save_data.h"
#include "shell/save_status_screen.h"
#include "shell/super_project.h"
#include "gui/text_table.h"
#include "tests/shell/shell_loop_fixture.h"
#include "tools/menu_tree_writer.h"

namespace {

using shelltest::SetTicks;

const std::string kStatus = SaveStatusScreen::kScreen;
const std::string kProfiles = SaveData::kStatusReturnScreen;
// What a damaged image's message reads once it has been kept aside.
const std::wstring kKeptAside = L"The save is damaged, kept as Oz3_Backup_Save.dat.bad";

class SaveStatusScreenTest : public shelltest::ShellLoopTest {
 protected:
  void WriteMenu(float fadeSeconds) {
    WriteSettings(fadeSeconds);
    WriteScreen("logo1", 0x101010FF);
    WriteStatusScreen();
    WriteScreen("menu_chooseProfile", 0x103010FF);
    AddTextTableLine(L"menu_creatingSave Creating the save");
    AddTextTableLine(L"menu_dataCorrupted The save is damaged");
    AddTextTableLine(L"menu_dataSetAside The save is damaged, kept as %s");
  }

  // The written menu's first screen, shown.
  static void StartOnLogo(GuiManager& gui) {
    gui.LoadGlobalSettings("Data/data_menu/options");
    gui.LoadScreens("Data/data_menu/logo1", false);
    Enter(gui);
  }

  // Steps and frames until the current screen is shown.
  static void Enter(GuiManager& gui) {
    StepUntil(gui, [&] { return gui.GetCurrentScreenState() == GuiScreen::kShown; });
    ASSERT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);
  }
  // Steps and frames, at most 120, until done holds; after each, seen.
  static void StepUntil(GuiManager& gui, const std::function<bool()>& done,
                        const std::function<void()>& seen = {}) {
    for (int i = 0; i < 120 && !done(); ++i) {
      SetTicks(Oz3::GetTicks60() + 1);
      gui.Update(0, 0, 0);
      Oz3::gRender->BeginScreenFrame();
      gui.Draw();
      Oz3::gRender->FinishFrame(true, true, 1, false);
      if (seen) seen();
    }
  }
};

struct CountingDrawable : IDrawable {
  void draw() override { ++draws; }
  int draws = 0;
};

TEST_F(SaveStatusScreenTest, AMessageIsFullyShownBeforeShowStatusReturns) {
  for (float fade : {0.0f, 0.2f, 0.5f}) {
    SCOPED_TRACE(testing::Message() << "fades of " << fade << " s");
    std::filesystem::remove_all("Data");
    WriteMenu(fade);
    GuiManager gui;
    gui.LoadGlobalSettings("Data/data_menu/options");
    gui.LoadScreens("Data/data_menu/logo1", false);
    ASSERT_NO_FATAL_FAILURE(Enter(gui));
    shelltest::ScriptedHost host;
    host.x = 700;
    host.y = 500;
    SaveStatusScreen sink(gui, host);
    CountingDrawable scene;
    sink.setBackdrop(&scene);
    sink.showStatus(SaveStatusKind::kCreatingSave, "menu_creatingSave");
    EXPECT_TRUE(sink.isShown(kStatus)) << gui.GetCurrentScreenPath();
    EXPECT_EQ(gui.GetControlText("menu_saveCommunicate/text"), L"Creating the save");
    // A fade out and a fade in: more than the one update that used to follow the request.
    if (fade > 0) {
      EXPECT_GE(host.StepsAfterFrame(0) + host.frames, 2 * fade * 60);
    }
    EXPECT_EQ(scene.draws, host.frames);
    // The GUI measures the pointer in pixels, as the main loop passes it.
    EXPECT_EQ(gui.mouseX, 700.0f);
    EXPECT_EQ(gui.mouseY, 500.0f);

    // A second message on the shown screen only changes the text.
    const int frames = host.frames;
    sink.showStatus(SaveStatusKind::kCorruptedData, "menu_dataCorrupted");
    EXPECT_EQ(gui.GetControlText("menu_saveCommunicate/text"), L"The save is damaged");
    EXPECT_EQ(host.frames, frames + 1);

    sink.leaveStatus(kProfiles, true);
    EXPECT_TRUE(sink.isShown(kProfiles)) << gui.GetCurrentScreenPath();
  }
}

// Without waiting for the profile screen, the status screen only fades out: a switch asked
// for next replaces the request, and the profile screen never becomes current.
TEST_F(SaveStatusScreenTest, LeavingWithoutWaitingLetsTheNextSwitchReplaceTheRequest) {
  WriteMenu(0.2f);
  WriteScreen("menu_mainMenu", 0x183050FF);
  GuiManager gui;
  ASSERT_NO_FATAL_FAILURE(StartOnLogo(gui));
  shelltest::ScriptedHost host;
  SaveStatusScreen sink(gui, host);
  sink.showStatus(SaveStatusKind::kCreatingSave, "menu_creatingSave");
  ASSERT_TRUE(sink.isShown(kStatus));
  sink.leaveStatus(kProfiles, false);
  EXPECT_EQ(gui.GetCurrentScreenPath(), kStatus);
  EXPECT_EQ(gui.CurrentScreen()->state, GuiScreen::kFadedOut);
  EXPECT_EQ(gui.screens[gui.targetIndex]->folderPath, kProfiles);
  gui.GoToScreen("Data/data_menu/menu_mainMenu", false);
  std::vector<std::string> current;
  StepUntil(gui, [&] { return sink.isShown("Data/data_menu/menu_mainMenu"); }, [&] {
    if (current.empty() || current.back() != gui.GetCurrentScreenPath())
      current.push_back(gui.GetCurrentScreenPath());
  });
  EXPECT_EQ(current, (std::vector<std::string>{"Data/data_menu/menu_mainMenu"}));
}

TEST_F(SaveStatusScreenTest, LoadShowsItsMessagesInTurnAndAlwaysLeavesThem) {
  const struct {
    const char* what;
    std::vector<unsigned char> image;  // the file before the load; empty: none
    bool folder;                       // a folder in the file's place
    std::vector<std::wstring> messages;
    bool result;
    const char* finalScreen;
    size_t sizeAfter;
  } cases[] = {
      {"first start", {}, false, {L"Creating the save"}, false, SaveData::kStatusReturnScreen,
       SaveData::kImageSize},
      {"an image that does not read", {}, true, {kKeptAside, L"Creating the save"},
       false, SaveData::kStatusReturnScreen, SaveData::kImageSize},
      // Read as far as it goes, and left as it is until the next save.
      {"a cut image", std::vector<unsigned char>(1000, 7), false, {}, true,
       "Data/data_menu/logo1", 1000},
      {"a whole image", std::vector<unsigned char>(SaveData::kImageSize, 0), false, {}, true,
       "Data/data_menu/logo1", SaveData::kImageSize},
  };
  WriteMenu(0.2f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SaveData::kFileName);
    std::filesystem::remove_all(std::string(SaveData::kFileName) + ".bad");
    if (!c.image.empty()) oztest::WriteBytes(SaveData::kFileName, c.image);
    if (c.folder) std::filesystem::create_directory(SaveData::kFileName);
    shelltest::ScriptedHost host;
    SuperProject_PC app(host);
    testing::internal::CaptureStdout();
    app.init();
    testing::internal::GetCapturedStdout();
    ASSERT_NO_FATAL_FAILURE(Enter(*app.gui));
    SaveStatusScreen& sink = *app.statusScreen();

    // What each frame shows: the message while the status screen is fully shown, with the
    // size of the file at that moment. The corrupted-data message is clicked away after a
    // few frames.
    std::vector<std::wstring> messages;
    int damagedFrames = 0;
    std::optional<bool> writtenWhenFirstSeen;
    host.onFrame = [&](int) {
      SetTicks(Oz3::GetTicks60() + 1);
      if (!sink.isShown(kStatus)) return;
      const std::wstring text = app.gui->GetControlText("menu_saveCommunicate/text");
      if (messages.empty() || messages.back() != text) messages.push_back(text);
      if (text == L"Creating the save" && !writtenWhenFirstSeen)
        writtenWhenFirstSeen = std::filesystem::exists(SaveData::kFileName) &&
                               std::filesystem::file_size(SaveData::kFileName) == SaveData::kImageSize;
      if (text == kKeptAside) {
        ++damagedFrames;
        if (damagedFrames == 3) host.buttons = 1;
        if (damagedFrames == 6) host.buttons = 0;
      }
    };
    testing::internal::CaptureStdout();
    const bool result = SaveData::instance().load();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(messages, c.messages);
    // The creating-save message is seen before the image is written.
    if (!c.messages.empty()) {
      EXPECT_EQ(writtenWhenFirstSeen, std::optional<bool>(false));
    }
    // The damaged-image message stays until the button is released.
    if (c.messages.size() > 1) {
      EXPECT_GE(damagedFrames, 6);
    }
    // A message's screen is left by asking for the profile choice, which the caller's next
    // switch may replace; asked for and nothing else, it shows.
    if (c.finalScreen == kProfiles) {
      EXPECT_EQ(app.gui->GetCurrentScreenPath(), kStatus);
      EXPECT_EQ(app.gui->CurrentScreen()->state, GuiScreen::kFadedOut);
      EXPECT_EQ(app.gui->screens[app.gui->targetIndex]->folderPath, kProfiles);
      StepUntil(*app.gui, [&] { return sink.isShown(kProfiles); });
    }
    EXPECT_TRUE(sink.isShown(c.finalScreen)) << app.gui->GetCurrentScreenPath();
    EXPECT_EQ(std::filesystem::file_size(SaveData::kFileName), c.sizeAfter);
    EXPECT_EQ(std::filesystem::is_directory(std::string(SaveData::kFileName) + ".bad"), c.folder);
    // A readable image draws nothing of its own.
    if (c.messages.empty()) {
      EXPECT_EQ(host.frames, 0);
    }
  }
  std::filesystem::remove(SaveData::kFileName);
  std::filesystem::remove_all(std::string(SaveData::kFileName) + ".bad");
}

TEST_F(SaveStatusScreenTest, TheDamagedImageMessageWaitsForAllButtonsToBeReleased) {
  const struct {
    const char* what;
    int held;                // buttons down when the message comes up
    std::deque<int> script;  // the buttons after each pump
    int steps;               // update steps until the message goes, with the one after it
  } cases[] = {
      {"a click", 0, {0, 1, 1, 0}, 6},
      {"the press that was held", 1, {1, 0}, 4},
      {"the right button", 0, {2, 0}, 4},
      {"one of two buttons let go first", 0, {3, 1, 0}, 5},
  };
  WriteMenu(0.0f);
  // The failed writes' messages and the one of a save in use wait the same way.
  for (const SaveStatusKind kind : {SaveStatusKind::kCorruptedData, SaveStatusKind::kSaveFailed,
                                    SaveStatusKind::kSaveNotCreated, SaveStatusKind::kNoAccess}) {
    SCOPED_TRACE(static_cast<int>(kind));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      GuiManager gui;
      ASSERT_NO_FATAL_FAILURE(StartOnLogo(gui));
      shelltest::ScriptedHost host;
      SaveStatusScreen sink(gui, host);
      sink.showStatus(kind, "menu_dataCorrupted");
      ASSERT_TRUE(sink.isShown(kStatus));
      host.log.clear();
      host.buttons = c.held;
      host.buttonScript = c.script;
      sink.hideStatus(kind);
      EXPECT_EQ(static_cast<int>(std::count(host.log.begin(), host.log.end(), 'S')), c.steps)
          << host.log;
    }
  }
}

TEST_F(SaveStatusScreenTest, OnTheDemoMenuSetAFirstStartAsksForTheProfileChoice) {
  ASSERT_TRUE(tools::WriteMenuTree("."));
  AddTextTableLine(L"menu_creatingSave Creating the save");
  std::filesystem::remove(SaveData::kFileName);
  shelltest::ScriptedHost host;
  SuperProject_PC app(host);
  testing::internal::CaptureStdout();
  app.init();
  testing::internal::GetCapturedStdout();
  ASSERT_NO_FATAL_FAILURE(Enter(*app.gui));
  SaveStatusScreen& sink = *app.statusScreen();
  int shownFrames = 0;
  host.onFrame = [&](int) {
    SetTicks(Oz3::GetTicks60() + 1);
    if (sink.isShown(kStatus) &&
        app.gui->GetControlText("menu_saveCommunicate/text") == L"Creating the save")
      ++shownFrames;
  };
  testing::internal::CaptureStdout();
  EXPECT_FALSE(SaveData::instance().load());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" FIRST START"), std::string::npos) << out;
  EXPECT_GT(shownFrames, 0);
  // Asked for, not yet shown: the logo's switch to the main menu comes first.
  EXPECT_EQ(app.gui->GetCurrentScreenPath(), kStatus);
  EXPECT_EQ(app.gui->CurrentScreen()->state, GuiScreen::kFadedOut);
  EXPECT_EQ(app.gui->screens[app.gui->targetIndex]->folderPath, kProfiles);
  EXPECT_EQ(std::filesystem::file_size(SaveData::kFileName), SaveData::kImageSize);
  std::filesystem::remove(SaveData::kFileName);
}

// The demo tree's status screen: the messages that wait for a click say what it does; a
// message whose text the table lacks shows the label's own words, not an empty screen.
TEST_F(SaveStatusScreenTest, TheDamagedMessageSaysAClickGoesOnAndAMissingTextKeepsTheLabels) {
  ASSERT_TRUE(tools::WriteMenuTree("."));
  GuiManager gui;
  ASSERT_NO_FATAL_FAILURE(StartOnLogo(gui));
  shelltest::ScriptedHost host;
  SaveStatusScreen sink(gui, host);
  const struct {
    const char* what;
    std::vector<const wchar_t*> table;
    SaveStatusKind kind;
    const char* key;
    const wchar_t* shown;
    std::string fileName = {};
  } cases[] = {
      {"damaged", {L"menu_dataCorrupted The save is damaged.", L"menu_clickToGoOn Click on."},
       SaveStatusKind::kCorruptedData, "menu_dataCorrupted", L"The save is damaged. Click on."},
      {"creating", {L"menu_creatingSave Creating.", L"menu_clickToGoOn Click on."},
       SaveStatusKind::kCreatingSave, "menu_creatingSave", L"Creating."},
      {"damaged, no word on the click", {L"menu_dataCorrupted The save is damaged."},
       SaveStatusKind::kCorruptedData, "menu_dataCorrupted", L"The save is damaged."},
      {"damaged, only the word on the click", {L"menu_clickToGoOn Click on."},
       SaveStatusKind::kCorruptedData, "menu_dataCorrupted", L"Click on."},
      {"no texts at all", {}, SaveStatusKind::kCreatingSave, "menu_creatingSave", L"Please wait"},
      {"a failed write", {L"menu_saveFailed Not saved.", L"menu_clickToGoOn Click on."},
       SaveStatusKind::kSaveFailed, "menu_saveFailed", L"Not saved. Click on."},
      {"no save made", {L"menu_saveNotCreated None made.", L"menu_clickToGoOn Click on."},
       SaveStatusKind::kSaveNotCreated, "menu_saveNotCreated", L"None made. Click on."},
      // This copy ends at the click: the word says so, not that it goes on.
      {"in use", {L"menu_dataNoAcces In use.", L"menu_clickToGoOn Click on.",
                  L"menu_clickToClose Click to close."},
       SaveStatusKind::kNoAccess, "menu_dataNoAcces", L"In use. Click to close."},
      // The damaged image is named where it was kept.
      {"kept aside", {L"menu_dataSetAside Kept as %s here.", L"menu_clickToGoOn Click on."},
       SaveStatusKind::kDataSetAside, "menu_dataSetAside",
       L"Kept as Oz3_Backup_Save.dat.bad.2 here. Click on.", "Oz3_Backup_Save.dat.bad.2"},
      {"unreachable", {L"menu_saveUnreachable Not there.", L"menu_clickToGoOn Click on."},
       SaveStatusKind::kSaveUnreachable, "menu_saveUnreachable", L"Not there. Click on."},
      {"no lock", {L"menu_folderNoLock No lock.", L"menu_clickToGoOn Click on.",
                   L"menu_clickToClose Click to close."},
       SaveStatusKind::kNoLock, "menu_folderNoLock", L"No lock. Click to close."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextTable.clear();
    for (const wchar_t* line : c.table) AddTextTableLine(line);
    sink.showStatus(c.kind, c.key, c.fileName);
    EXPECT_EQ(gui.GetControlText(SaveStatusScreen::kLabel), c.shown);
  }
}

TEST_F(SaveStatusScreenTest, ASaveWithoutAMessageStaysOnItsScreen) {
  WriteMenu(0.2f);
  shelltest::ScriptedHost host;
  SuperProject_PC app(host);
  testing::internal::CaptureStdout();
  app.init();
  testing::internal::GetCapturedStdout();
  ASSERT_NO_FATAL_FAILURE(Enter(*app.gui));
  SaveData& store = SaveData::instance();
  store.createProfile(1, L"Ada");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(store.save());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(app.gui->GetCurrentScreenPath(), "Data/data_menu/logo1");
  EXPECT_EQ(host.frames, 0);
  std::filesystem::remove(SaveData::kFileName);
}

}  // namespace
