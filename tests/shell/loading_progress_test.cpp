// The loading bar without a window: frames counted through the presenter, the screen's fade
// states driven by its own GUI manager, the bar's value along the menu start-up's steps.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "shell/loading_progress.h"
#include "tests/shell/loading_screen_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kBar = "menu_loading/progress";

class LoadingProgressTest : public testing::Test {
 protected:
  // The screen lands in menu/menu_loading and the settings in menu/options, the paths Make hands
  // on. EXPECT is used because the ASSERT macros return from the function, which a constructor
  // does not allow.
  LoadingProgressTest() {
    EXPECT_TRUE(shelltest::WriteLoadingScreen(dir.file("menu")));
    EXPECT_TRUE(shelltest::WriteLoadingSettings(dir.file("menu/options")));
  }

  LoadingProgress Make(const std::string& screen = "menu/menu_loading") {
    return LoadingProgress(dir.file(screen), kBar, dir.file("menu/options"));
  }
  // Repeats the step until it answers false; the steps taken, or -1 after too many.
  static int RunUntilDone(LoadingProgress& progress, bool (LoadingProgress::*step)()) {
    // With a sleep of one millisecond per turn, the 0.15 second fades get at least two seconds
    // before the count runs out. The call that answers false is counted too, so a step that is
    // done at once gives 1.
    for (int n = 1; n <= 2000; ++n) {
      if (!(progress.*step)()) return n;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }
  // Asks for the manager on each call, so it stays right after a second begin(). Before the first
  // begin() gui() is null and this must not be called.
  static float Bar(const LoadingProgress& progress) { return progress.gui()->GetControlValue(kBar); }

  oztest::TempDir dir;
};

TEST_F(LoadingProgressTest, BeforeBeginNothingHappens) {
  LoadingProgress progress = Make();
  int presented = 0;
  progress.setFramePresenter([&](GuiManager& gui) {
    gui.Draw();
    ++presented;
  });
  progress.setPercent(50);
  progress.advance(10);
  // Without begin() both steps answer false on the first call, so a caller looping on them ends at
  // once.
  EXPECT_FALSE(progress.fadeInStep());
  EXPECT_FALSE(progress.finishStep());
  EXPECT_EQ(progress.gui(), nullptr);
  EXPECT_EQ(progress.frameCount(), 0);
  EXPECT_EQ(presented, 0);
}

TEST_F(LoadingProgressTest, TheMenuStartUpSequence) {
  LoadingProgress progress = Make();
  GuiManager* drawn = nullptr;
  int presented = 0;
  progress.setFramePresenter([&](GuiManager& gui) {
    gui.Draw();
    drawn = &gui;
    ++presented;
  });
  progress.begin();
  ASSERT_NE(progress.gui(), nullptr);
  EXPECT_EQ(Bar(progress), 0.0f);  // not the file's 0.5

  const int fadeIn = RunUntilDone(progress, &LoadingProgress::fadeInStep);
  // The count includes the last call, so more than 2 means that at least two steps answered that
  // the fade was still running.
  ASSERT_GT(fadeIn, 2) << "the screen was shown without fading in";
  EXPECT_EQ(progress.gui()->GetCurrentScreenState(), GuiScreen::kShown);
  EXPECT_EQ(drawn, progress.gui());
  // As many frames as calls: the step that answers false presents one as well.
  EXPECT_EQ(presented, fadeIn);

  // 1, 20 once the screens are loaded, 15 per 250 maps of the 1 000, 5 per world, 100.
  const struct {
    // True sets the bar to amount percent, false adds amount to it: 20 set and then 15 added gives
    // 0.35.
    bool set;
    int amount;
    float bar;
  } steps[] = {{true, 1, 0.01f},   {true, 20, 0.20f},  {false, 15, 0.35f}, {false, 15, 0.50f},
               {false, 15, 0.65f}, {false, 15, 0.80f}, {false, 5, 0.85f},  {false, 5, 0.90f},
               {false, 5, 0.95f},  {false, 5, 1.00f},  {true, 100, 1.00f}};
  for (const auto& s : steps) {
    const long frames = progress.frameCount();
    if (s.set)
      progress.setPercent(s.amount);
    else
      progress.advance(s.amount);
    EXPECT_NEAR(Bar(progress), s.bar, 1e-5f) << s.amount;
    EXPECT_EQ(progress.frameCount(), frames + 1) << "one frame per step";
  }
  EXPECT_EQ(Bar(progress), 1.0f);

  const std::string screen = progress.gui()->GetCurrentScreenPath();
  const int fadeOut = RunUntilDone(progress, &LoadingProgress::finishStep);
  ASSERT_GT(fadeOut, 2) << "the screen vanished without fading out";
  EXPECT_EQ(progress.gui()->GetCurrentScreenState(), GuiScreen::kFadedOut);
  // The screen that names no folder was asked for, never entered.
  EXPECT_EQ(progress.gui()->GetCurrentScreenPath(), screen);
  EXPECT_EQ(presented, progress.frameCount());

  // A second start: a fresh manager with the bar at 0 and the screen to fade in again.
  progress.begin();
  EXPECT_EQ(Bar(progress), 0.0f);
  EXPECT_GT(RunUntilDone(progress, &LoadingProgress::fadeInStep), 2);
}

TEST_F(LoadingProgressTest, FinishingWhileFadingInWaitsUntilShown) {
  LoadingProgress progress = Make();
  progress.setFramePresenter([](GuiManager& gui) { gui.Draw(); });
  progress.begin();
  // A single step, so that the fade-in is still unfinished when finishStep() takes over.
  EXPECT_TRUE(progress.fadeInStep());
  EXPECT_NE(progress.gui()->GetCurrentScreenState(), GuiScreen::kShown);
  bool shown = false;
  // The body runs only after a step that answered true, so kShown has to be seen between the two
  // fades, before the loop ends.
  for (int n = 0; n < 2000 && progress.finishStep(); ++n) {
    shown = shown || progress.gui()->GetCurrentScreenState() == GuiScreen::kShown;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(progress.gui()->GetCurrentScreenState(), GuiScreen::kFadedOut);
}

TEST_F(LoadingProgressTest, AMissingLoadingScreenStillEndsBothLoops) {
  LoadingProgress progress = Make("menu/none");
  progress.setFramePresenter([](GuiManager& gui) { gui.Draw(); });
  progress.begin();
  // Above 0 rules out the -1 of RunUntilDone; ending on the very first call, a count of 1, is
  // accepted.
  EXPECT_GT(RunUntilDone(progress, &LoadingProgress::fadeInStep), 0);
  progress.setPercent(40);
  progress.advance(10);
  EXPECT_GT(RunUntilDone(progress, &LoadingProgress::finishStep), 0);
}

}  // namespace
