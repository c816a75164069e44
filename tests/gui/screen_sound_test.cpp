// Sounds on a sound device (an OpenAL loopback): a screen's fade-in and fade-out sounds are
// taken from the cache with the resources and heard when the fades start, unloading gives
// back only what the screen took, and a button is heard when it goes down and comes up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sound/sound.h"
#include "gui/gui_manager.h"
#include "gui/gui_resource_cache.h"
#include "gui/gui_screen.h"
#include "gui/sub_button.h"
#include "tests/gui/control_test_support.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/gui/gui_test_set.h"
#include "tools/byte_writer.h"
#include "tools/ogg_writer.h"
#include "tools/screen_writer_controls.h"

namespace {

std::vector<uint8_t> Tone(int rate) {
  std::vector<float> samples(static_cast<size_t>(rate / 5));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.2f);
  return tools::EncodeOggVorbis({samples}, rate, 0.3f, 1);
}

float Loudest(const std::vector<float>& samples) {
  float most = 0;
  for (float s : samples) most = std::max(most, std::fabs(s));
  return most;
}

class ScreenSoundTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(oztest::Loopback::Start()); }
  oztest::VoiceTableScope scope_;
  oztest::TempDir dir;
};

TEST_F(ScreenSoundTest, FadeSoundsAreHeardAndOnlyHeldSoundsGoBack) {
  // A screen's sounds are as written, relative to the working directory.
  oztest::ScopedWorkingDir cwd(dir.path());
  ASSERT_TRUE(tools::WriteFile("sounds/in.ogg", Tone(22050)));
  ASSERT_TRUE(tools::WriteFile("sounds/click.ogg", Tone(22050)));
  tools::ScreenWriter writer(640, 480);
  writer.Layer(guitest::Marker(
      "<screen sound_in=sounds/in.ogg sound_out=sounds/in.ogg sound_pressed=sounds/click.ogg>"));
  ASSERT_TRUE(writer.Write("menu/main"));

  GuiManager gui;
  GuiScreen screen;
  screen.manager = &gui;
  screen.Load("menu/main");
  GuiResourceCache& cache = *gui.Cache();
  // What a button holds of the pressed sound is its own.
  Oz3::Sound* click = cache.AcquireSound(screen.soundPressed);
  ASSERT_NE(click, nullptr);

  screen.StartFadeIn();  // nothing loaded: nothing heard
  EXPECT_LT(Loudest(oztest::Loopback::Render(4410)), 0.01f);

  screen.LoadResources();
  ASSERT_NE(screen.soundIn, nullptr);
  EXPECT_EQ(screen.soundIn, screen.soundOut);
  screen.state = screen.nextState = GuiScreen::kShown;
  screen.StartFadeIn();
  EXPECT_GT(Loudest(oztest::Loopback::Render(4410)), 0.1f);

  screen.UnloadResources();
  screen.UnloadResources();
  EXPECT_EQ(screen.soundIn, nullptr);
  for (const GuiResourceCache::SoundEntry& entry : cache.Sounds())
    EXPECT_EQ(entry.count, entry.key == screen.soundPressed ? 1 : 0) << entry.key;
  cache.Purge();
  ASSERT_EQ(cache.Sounds().size(), 1u);
  EXPECT_EQ(cache.Sounds()[0].sound, click);
}

// A button's own press and release sounds, in a screen the manager runs: heard when the
// button goes down over it and again when it comes up.
class ButtonSoundTest : public guitest::ControlTest {
 protected:
  void SetUp() override { ASSERT_TRUE(oztest::Loopback::Start()); }
  oztest::VoiceTableScope scope_;
};

TEST_F(ButtonSoundTest, PressAndReleaseSoundsAreHeardWhenTheButtonGoesDownAndUp) {
  oztest::ScopedWorkingDir cwd(dir.path());
  ASSERT_TRUE(tools::WriteFile("sounds/press.ogg", Tone(22050)));
  ASSERT_TRUE(tools::WriteFile("sounds/release.ogg", Tone(22050)));
  tools::ScreenWriter writer(1024, 768);
  // A button's sounds are named on its layers.
  writer.BeginGroup("<button name=go>")
      .Layer(tools::FlatLayer(
          "<normal sound_pressed=sounds/press.ogg sound_released=sounds/release.ogg>", 20, 60,
          100, 40, 0xFF0000FF))
      .EndGroup();
  ASSERT_TRUE(writer.Write("menu/main"));

  GuiManager gui;
  gui.LoadScreens("menu/main", true);
  gui.Update(0, 0, 0);
  gui.Update(0, 0, 0);
  ASSERT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);
  Sub_Button* button = nullptr;
  for (Super_Control* control : gui.CurrentScreen()->controls)
    if (auto* b = dynamic_cast<Sub_Button*>(control->implementation)) button = b;
  ASSERT_NE(button, nullptr);
  Opaque(button->skin);
  ASSERT_NE(button->skin.pressSound.sound, nullptr);
  ASSERT_NE(button->skin.releaseSound.sound, nullptr);
  oztest::Loopback::Render(22050);  // whatever the screen played on entering

  const struct {
    int buttons;
    bool heard;
    const char* step;
  } steps[] = {// the controls see the pointer of the step before
               {0, false, "-"},
               {1, false, "hover"},
               {1, true, "press"},
               {0, false, "held"},
               {0, true, "release"},
               {0, false, "away"}};
  for (const auto& s : steps) {
    gui.Update(60, 80, s.buttons);
    const float loudest = Loudest(oztest::Loopback::Render(4410));
    if (s.heard)
      EXPECT_GT(loudest, 0.1f) << s.step;
    else
      EXPECT_LT(loudest, 0.01f) << s.step;
    oztest::Loopback::Render(22050);  // the rest of the tone
  }
}

}  // namespace
