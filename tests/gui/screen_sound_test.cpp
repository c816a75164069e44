// A screen's own sounds on a sound device (an OpenAL loopback): the fade-in and fade-out
// sounds are taken from the cache with the resources and heard when the fades start, and
// unloading gives back only what the screen took.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sound/sound.h"
#include "gui/gui_manager.h"
#include "gui/gui_resource_cache.h"
#include "gui/gui_screen.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/gui/gui_test_set.h"
#include "tools/byte_writer.h"
#include "tools/ogg_writer.h"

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

}  // namespace
