// The end-of-game sounds as the menu start-up loads them from the demo tree, on an OpenAL
// loopback device: each decodes into a buffer, they differ, and each one played is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/sound/sound.h"
#include "game/game.h"
#include "gui/text_table.h"
#include "options/config.h"
#include "shell/music.h"
#include "shell/save_data.h"
#include "shell/super_project.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/shell/shell_loop_fixture.h"
#include "tools/demo_tree.h"

namespace {

class EndSoundsTest : public shelltest::ShellLoopTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(oztest::Loopback::Start());
    ASSERT_TRUE(tools::WriteDemoTree("."));
    SaveData::instance().reset();
    ConfigManager::instance().config() = BrixelConfig();
  }
  void TearDown() override {
    app.reset();
    if (auto* game = dynamic_cast<game_Brixel_Base*>(gGame)) {
      game->destroy();
      game->releaseWorldAssets();
    }
    delete gGame;
    gGame = nullptr;
    DestroyGlobalFont();
  }

  // The loudest sample of the next frames of the loopback's output.
  static float Peak(int frames) {
    const std::vector<float> out = oztest::Loopback::Render(frames);
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
  }

  oztest::VoiceTableScope scope;
  std::unique_ptr<SuperProject_PC> app;
};

TEST_F(EndSoundsTest, TheMenuStartUpLoadsTwoDistinctSoundsThatAreHeardWhenPlayed) {
  app = std::make_unique<SuperProject_PC>(host);
  // The loading screen's fades run on the test's clock: each frame moves it on.
  app->loadingPresenter = [](GuiManager& gui) {
    gui.Draw();
    shelltest::gNowUs += 16667;
  };
  testing::internal::CaptureStdout();
  app->init();
  app->loadMenus();
  testing::internal::GetCapturedStdout();
  // Frames of the main loop release what the loading screen's frames still held.
  for (int frame = 0; frame < 2; ++frame) {
    host.beginFrame();
    app->draw();
    host.finishFrame();
  }
  // Only the end sounds are heard below.
  stopMusic();

  struct Case {
    const char* name;
    Oz3::Sound* sound;
  } cases[] = {{"good", &app->goodSound}, {"error", &app->errorSound}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.sound->IsReady());
    EXPECT_FALSE(c.sound->IsStreamed());
    EXPECT_GE(c.sound->GetChannels(), 1);
    EXPECT_GT(c.sound->GetRate(), 0);
    // A real sound: long enough to hear, short enough to end before the popup is read.
    const double seconds = static_cast<double>(c.sound->GetSampleCount()) / c.sound->GetRate();
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 3.0);
  }
  EXPECT_NE(app->goodSound.GetSampleCount(), app->errorSound.GetSampleCount())
      << "the end of a won and of a lost game sound the same";

  const int rate = oztest::Loopback::kRate;
  EXPECT_LT(Peak(rate / 10), 1e-4f) << "something plays before the end sounds";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As the game screen plays them when a game ends.
    c.sound->PlaySfx(1.0f, false, 1.0f, 100);
    EXPECT_GT(Peak(rate / 4), 0.05f);
    // It ends by itself: no loop.
    Peak(rate * 3);
    EXPECT_LT(Peak(rate / 10), 1e-4f);
  }
}

}  // namespace
