// The application object's main loop on written screens, driven tick by tick: drift
// correction against catch-up, the typed character the loop takes, the screen history
// across screens without a handler, and the render-target sizes read from the screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/save_status_screen.h"
#include "shell/super_project.h"
#include "tests/shell/shell_loop_fixture.h"

namespace {

using shelltest::ScriptedHost;
using shelltest::SetTicks;

const char* const kBar = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n";
const std::string kDriftMessage =
    std::string(kBar) + "TIMER DESYNCHRONIZATION! CORRECTING...\n" + kBar;

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class MainLoopTest : public shelltest::ShellLoopTest {};

TEST_F(MainLoopTest, DriftOverSixtyTicksIsCorrectedOnceAndNotCaughtUp) {
  WriteScreen("logo1");
  const struct {
    // The limit is 60 ticks in both directions. A jump of 60 is caught up with 60 steps, while 61
    // prints the message and runs none. A clock that went back by 60 gives neither message nor
    // steps.
    int jump;  // ticks the clock moves after the first frame
    bool message;
    int steps;  // update steps before the second frame
  } cases[] = {{61, true, 0}, {60, false, 60}, {-61, true, 0}, {-60, false, 0},
               {1, false, 1}, {600, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "jump " << c.jump);
    // The clock is set before the application object is made, and each case has its own host and
    // object, so no tick or log carries over. This host hides the fixture's.
    SetTicks(1000);
    ScriptedHost host;
    SuperProject_PC app(host);
    // Frame 1 moves the clock, the loop reacts to the jump, and frame 2 ends the run; the steps
    // between the two frames are what the case measures.
    host.onFrame = [&](int frame) {
      if (frame == 1) SetTicks(1000 + c.jump);
      if (frame == 2) app.quitRequested = 1;
    };
    testing::internal::CaptureStdout();
    app.run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(host.StepsAfterFrame(0), 0);
    EXPECT_EQ(host.StepsAfterFrame(1), c.steps);
    EXPECT_EQ(Count(out, kDriftMessage), c.message ? 1u : 0u) << out;
    // The shorter search also finds a message whose bars differ from the expected text, which the
    // full one would miss.
    EXPECT_EQ(Count(out, "TIMER DESYNCHRONIZATION"), c.message ? 1u : 0u);
    // After a correction the loop's tick is the clock's: nothing is left to catch up.
    if (c.message || (c.jump > 0 && c.jump <= 60)) {
      // The -60 case is left out: it is neither corrected nor stepped, so the clock's value is not
      // expected here.
      EXPECT_EQ(app.tick, 1000 + c.jump);
    }
  }
}

TEST_F(MainLoopTest, EveryStepRunsTheGuiTheScreenOneTypedCharacterAndThePumpInOrder) {
  WriteScreen("logo1");
  SuperProject_PC app(host);
  host.onFrame = [&](int frame) {
    // Three ticks per frame: the clock stands at 1003 after frame 1, and three steps follow. Frame
    // 2 moves it on as well but asks to quit, so no step comes after the last F.
    SetTicks(1000 + 3 * frame);
    if (frame == 2) app.quitRequested = 1;
  };
  testing::internal::CaptureStdout();
  app.run();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(host.log, "FSCPSCPSCPF");
}

TEST_F(MainLoopTest, ACharacterTheLoopTakesNeverReachesTheTextBox) {
  WriteScreen("logo1", 0x204060FF,
              {{"<textbox name=entry>", tools::FlatLayer("<normal>", 100, 100, 300, 30, 0xFFFFFFFF)}});
  const struct {
    // The loop takes one character per step for as long as the box has no focus. With one step
    // before the focus it takes x, and the box drains 13 and y but shows only y, as the 13 adds no
    // text.
    int stepsBeforeFocus;
    const wchar_t* boxText;
    std::vector<uint32_t> takenByLoop;
  } cases[] = {{0, L"xy", {}},
               {1, L"y", {'x'}},
               {2, L"y", {'x', 13}},
               {3, L"", {'x', 13, 'y'}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stepsBeforeFocus << " steps before the focus");
    SetTicks(1000);
    ScriptedHost host;
    SuperProject_PC app(host);
    // Three frames enter the screen, then the characters wait in the queue while the box
    // has no focus; the box drains what is left in the step after it takes the focus.
    constexpr int kTyped = 3;
    host.onFrame = [&](int frame) {
      // One tick per frame gives one update step per frame, which lets the cases count steps in
      // frames.
      SetTicks(Oz3::GetTicks60() + 1);
      if (frame == kTyped) {
        for (uint32_t code : {uint32_t('x'), uint32_t(13), uint32_t('y')}) Oz3::PushTypedChar(code);
        // Drops what was logged while the screen was being entered, so that taken holds only the
        // characters pushed here.
        host.taken.clear();
      }
      // With 0 steps before the focus this runs in the same callback as the pushes, so the loop
      // has no step in which to take a character first.
      if (frame == kTyped + c.stepsBeforeFocus) app.gui->SetControlPressed("logo1/entry", true);
      if (frame == kTyped + c.stepsBeforeFocus + 2) app.quitRequested = 1;
    };
    testing::internal::CaptureStdout();
    app.run();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.gui->GetControlText("logo1/entry"), c.boxText);
    EXPECT_EQ(host.taken, c.takenByLoop);
    // Nothing is left over: each character went either to the loop or to the box.
    EXPECT_EQ(Oz3::PopTypedChar(), 0u);
  }
}

TEST_F(MainLoopTest, TheScreenHistoryFollowsScreensWithoutAHandler) {
  for (const char* name : {"logo1", "menu_chooseMode", "menu_mainMenu", "menu_saveCommunicate"})
    WriteScreen(name);
  const std::string menu = kMenu;
  const struct {
    const char* goTo;
    const char* current;
    const char* previous;
  } visits[] = {{"menu_chooseMode", "menu_chooseMode", "logo1"},
                {"menu_mainMenu", "menu_mainMenu", "menu_chooseMode"},
                {"menu_saveCommunicate", "menu_saveCommunicate", "menu_mainMenu"},
                {"logo1", "logo1", "menu_saveCommunicate"}};
  SuperProject_PC app(host);
  std::vector<std::pair<std::string, std::string>> seen;
  const int n = static_cast<int>(std::size(visits));
  host.onFrame = [&](int frame) {
    SetTicks(Oz3::GetTicks60() + 1);
    // Two frames per visit: the switch is asked for, then the step that makes it runs, then
    // one more step before the names are read.
    if (frame % 2 != 0) return;
    const int k = frame / 2;
    // Frame 2k reads the result of visit k - 1 and then asks for visit k. With four visits, frame
    // 4 reads the first, and frame 10 reads the last and quits.
    if (k >= 2) seen.emplace_back(app.currentScreen, app.previousScreen);
    if (k <= n)
      app.gui->GoToScreen(menu + visits[k - 1].goTo, true);
    else
      app.quitRequested = 1;
  };
  EXPECT_EQ(app.previousScreen, "");
  testing::internal::CaptureStdout();
  app.run();
  testing::internal::GetCapturedStdout();
  // ASSERT, because the loop below indexes seen by visit and would run past its end if the run had
  // stopped early.
  ASSERT_EQ(seen.size(), std::size(visits));
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(visits[i].goTo);
    EXPECT_EQ(seen[i].first, menu + visits[i].current);
    EXPECT_EQ(seen[i].second, menu + visits[i].previous);
  }
  for (const char* unserved : {"menu_chooseMode", "menu_chooseWorld", "menu_saveCommunicate"})
    EXPECT_EQ(SuperProject_PC::findHandler(menu + unserved), nullptr) << unserved;
}

TEST_F(MainLoopTest, RenderTargetSizesComeFromTheCanvasesOfTheWrittenScreens) {
  using Groups = std::vector<std::pair<std::string, tools::ScreenLayer>>;
  // The layer's position, 10 and 20, differs from the sizes in the table, so a position read in
  // place of a size would show up.
  const auto canvas = [](const std::string& group, const std::string& layer, int w, int h) {
    return std::make_pair(group, tools::FlatLayer(layer, 10, 20, w, h, 0x000000FF));
  };
  const struct {
    const char* what;
    Groups levelMode, chooseGame;  // empty: the folder is not written
    // 400x300 and 80x60 are the sizes used when no usable canvas is found. One bad side discards
    // the pair: a canvas of 0x240 gives 400x300, not 400x240.
    int previewW, previewH, thumbW, thumbH;
  } cases[] = {
      {"no screens", {}, {}, 400, 300, 80, 60},
      {"both canvases",
       {canvas("<canvas name=map_view>", "<normal>", 320, 240)},
       {canvas("<canvas name=map_view1>", "<normal>", 96, 72)},
       320, 240, 96, 72},
      {"a canvas without a normal layer",
       {canvas("<canvas name=map_view>", "<area>", 320, 240)},
       {canvas("<canvas name=map_view1>", "<over>", 96, 72)},
       400, 300, 80, 60},
      {"other names",
       {canvas("<canvas name=map_view1>", "<normal>", 320, 240)},
       {canvas("<canvas name=map_view>", "<normal>", 96, 72)},
       400, 300, 80, 60},
      {"the first of two",
       {canvas("<canvas name=map_view>", "<normal>", 200, 150),
        canvas("<canvas name=map_view>", "<normal>", 320, 240)},
       {canvas("<canvas name=map_view1>", "<normal>", 40, 30),
        canvas("<canvas name=map_view1>", "<normal>", 96, 72)},
       200, 150, 40, 30},
      {"sizes no target can have",
       {canvas("<canvas name=map_view>", "<normal>", 0, 240)},
       {canvas("<canvas name=map_view1>", "<normal>", 100000, 72)},
       400, 300, 80, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Screens left by the case before would supply their canvases to this one. The path is
    // relative to the working directory, so the test must run where Data is its own.
    std::filesystem::remove_all("Data");
    if (!c.levelMode.empty()) WriteScreen("menu_levelMode", 0x000000FF, c.levelMode);
    if (!c.chooseGame.empty()) WriteScreen("menu_chooseGame", 0x000000FF, c.chooseGame);
    SuperProject_PC app(host);
    app.createRenderTargets();
    EXPECT_EQ(app.previewTarget.GetWidth(), c.previewW);
    EXPECT_EQ(app.previewTarget.GetHeight(), c.previewH);
    EXPECT_EQ(app.thumbnailWidth, c.thumbW);
    EXPECT_EQ(app.thumbnailHeight, c.thumbH);
    for (Oz3::Bitmap& target : app.thumbnailTargets) {
      EXPECT_EQ(target.GetWidth(), c.thumbW);
      EXPECT_EQ(target.GetHeight(), c.thumbH);
    }
    // The scene target keeps its size in all the cases, whatever the screens say.
    EXPECT_EQ(app.sceneTarget.GetWidth(), 1024);
    EXPECT_EQ(app.sceneTarget.GetHeight(), 768);
  }
}

TEST_F(MainLoopTest, InitOpensTheFirstLogoAndResetsTheGameSetup) {
  WriteScreen("logo1");
  // Values that differ from the expected ones, so that a reset which did nothing would be noticed.
  gGameSetup.mapIndex = 77;
  gGameStrings.assign(2, "x");
  SuperProject_PC app(host);
  testing::internal::CaptureStdout();
  app.init();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(app.currentScreen, "Data/data_menu/logo1");
  // After init() both names are the first logo, so previousScreen is no longer the empty string it
  // holds before the start.
  EXPECT_EQ(app.previousScreen, "Data/data_menu/logo1");
  EXPECT_NE(out.find("SAVE SIZE = 46980 B\n"), std::string::npos) << out;
  EXPECT_EQ(SaveData::instance().statusSink(), app.statusScreen());
  EXPECT_EQ(gGameSetup.mapIndex, 1);
  EXPECT_EQ(gGameSetup.value0, 1);
  EXPECT_EQ(gGameSetup.value2, 0);
  EXPECT_EQ(gGameStrings, std::vector<std::string>(5));
  // Init prepares the setup only; no game exists yet.
  EXPECT_EQ(gGame, nullptr);
}

}  // namespace
