// The module player wired into the sound engine: the twelve reserved voices, the music
// entry points replacing, stopping and failing to load modules, and the music volume.
#include <cstdio>
#include <set>

#include "engine/core/clock.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/voice_table.h"
#include "tests/engine/sound/xm/xm_engine_fixture.h"
#include "tests/engine/sound/xm/xm_test_support.h"

namespace {

using xmtest::Cell;

// Instruments 1 to count, each one looping square; notes on the first channels.
tools::XmModuleDef Module(const std::string& name, int instruments, int channels = 4) {
  tools::XmModuleDef m = xmtest::SimpleModule(channels);
  m.name = name;
  while (static_cast<int>(m.instruments.size()) < instruments) m.instruments.push_back(m.instruments[0]);
  for (int ch = 0; ch < channels; ++ch)
    m.patterns[0].At(0, ch) = Cell(static_cast<uint8_t>(49 + ch * 5), static_cast<uint8_t>(1 + ch % instruments));
  return m;
}

using MusicEntryPoints = xmtest::LoopbackMusic;

TEST_F(MusicEntryPoints, TwelveVoicesAreReservedForGood) {
  for (int ch = 0; ch < 12; ++ch) {
    EXPECT_EQ(Driver().ChannelVoice(ch), Oz3::GetVoice(ch)) << ch;
    EXPECT_EQ(Oz3::GetVoiceRecord(ch).priority, Oz3::kModuleChannelPriority) << ch;
  }
  // Even the music's priority takes only the other 52, over and over.
  std::set<int> taken;
  {
    Oz3::SoundLock lock;
    for (int i = 0; i < 200; ++i) {
      Oz3::VoiceHandle handle;
      ASSERT_NE(Oz3::AllocateVoices(Oz3::kMusicPriority, 2, handle), nullptr);
      taken.insert(handle.Index());
    }
  }
  EXPECT_EQ(taken.size(), 64u - 12u);
  EXPECT_EQ(*taken.begin(), 12);
  for (int ch = 0; ch < 12; ++ch) EXPECT_EQ(Oz3::GetVoiceRecord(ch).priority, Oz3::kModuleChannelPriority);
}

TEST_F(MusicEntryPoints, PlayReplacesTheModuleAndStopEndsIt) {
  const std::string first = Write("first.xm", Module("first", 1));
  const std::string second = Write("second.xm", Module("second", 3));
  Oz3::PlayMusic(first, true);
  ASSERT_TRUE(clock.Advance(200000));
  EXPECT_EQ(PlayingModuleName(), "first");
  EXPECT_EQ(SlotsUsed(), 1);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_TRUE(Driver().IsPlaying(static_cast<uint8_t>(ch))) << ch;
    EXPECT_EQ(SourceState(ch), AL_PLAYING) << ch;
  }
  EXPECT_FALSE(Driver().IsPlaying(4));

  clock.Release();
  Oz3::PlayMusic(second, false);
  EXPECT_EQ(PlayingModuleName(), "second");
  EXPECT_EQ(SlotsUsed(), 3);  // the first module's sample is gone

  clock.Release();
  Oz3::StopMusic();
  EXPECT_EQ(xm_player_state()->module, nullptr);
  EXPECT_EQ(xm_player_state()->playing, 0);
  EXPECT_EQ(SlotsUsed(), 0);
  for (int ch = 0; ch < 12; ++ch) {
    EXPECT_FALSE(Driver().IsPlaying(static_cast<uint8_t>(ch))) << ch;
    EXPECT_NE(SourceState(ch), AL_PLAYING) << ch;
  }
  // The timer thread is gone: the clock is asked nothing more.
  const uint64_t sleeps = clock.Sleeps();
  Oz3::Sleep(30);
  EXPECT_EQ(clock.Sleeps(), sleeps);
  // The voices stay reserved.
  for (int ch = 0; ch < 12; ++ch) EXPECT_EQ(Oz3::GetVoiceRecord(ch).priority, Oz3::kModuleChannelPriority);
}

TEST_F(MusicEntryPoints, TheSameModuleTwiceLoadsTheFileAgain) {
  const std::string path = Write("song.xm", Module("one", 1));
  Oz3::PlayMusic(path, true);
  EXPECT_EQ(PlayingModuleName(), "one");
  Write("song.xm", Module("two", 2));
  clock.Release();
  Oz3::PlayMusic(path, true);
  EXPECT_EQ(PlayingModuleName(), "two");
  EXPECT_EQ(SlotsUsed(), 2);
}

TEST_F(MusicEntryPoints, AModuleThatDoesNotLoadLeavesTheMusicSilent) {
  const std::string good = Write("good.xm", Module("good", 1));
  oztest::WriteBytes(dir.file("bad.xm"), std::vector<uint8_t>(100, 'x'));
  for (const std::string& name : {dir.file("missing.xm"), dir.file("bad.xm")}) {
    Oz3::PlayMusic(good, true);
    ASSERT_TRUE(clock.Advance(100000));
    clock.Release();
    testing::internal::CaptureStdout();
    Oz3::PlayMusic(name, true);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
    EXPECT_EQ(xm_player_state()->module, nullptr) << name;
    EXPECT_EQ(SlotsUsed(), 0) << name;
    for (int ch = 0; ch < 12; ++ch) EXPECT_NE(SourceState(ch), AL_PLAYING) << name << " " << ch;
  }
}

// Half the music volume halves every channel's gain at once, before the next tick.
TEST_F(MusicEntryPoints, MusicVolumeReachesTheChannelsAtOnce) {
  tools::XmModuleDef m = Module("volume", 1);
  m.patterns[0].At(0, 1).volume = 0x10 + 32;  // half the volume
  m.patterns[0].At(0, 2).effect = 0x8;        // panned fully left
  m.patterns[0].At(0, 2).parameter = 0;
  Oz3::PlayMusic(Write("volume.xm", m), true);
  ASSERT_TRUE(clock.Advance(100000));
  // The voice plays the mean of left and right: about 0.99 x volume centred, half that aside.
  EXPECT_NEAR(SourceGain(0), 0.99f, 0.01f);
  EXPECT_NEAR(SourceGain(1), 0.99f * 127.0f / 255.0f, 0.01f);
  EXPECT_NEAR(SourceGain(2), 0.5f, 0.01f);
  const float before[2] = {SourceGain(0), SourceGain(1)};
  Oz3::SetMusicVolume(0.5f);
  // Halved; aside, the left gain was cut to 1.0 and now is 255 x 255 / 32767 x 0.5.
  const float after[3] = {before[0] * 0.5f, before[1] * 0.5f, 255 * 255 * 0.5f / 32767.0f / 2};
  for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(SourceGain(ch), after[ch]) << ch;
  // And the ticks after keep it.
  ASSERT_TRUE(clock.Advance(100000));
  for (int ch = 0; ch < 3; ++ch) EXPECT_FLOAT_EQ(SourceGain(ch), after[ch]) << ch;
}

// Without a device the channels have no voices: modules still load and tick, silently.
TEST(MusicWithoutADevice, ModulesTickSilently) {
  oztest::VoiceTableScope scope;
  oztest::TempDir dir;
  testing::internal::CaptureStdout();
  Oz3::InitSoundWith(Oz3::SoundDeviceSetup{});
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  int refusals = 0;
  for (size_t at = out.find("Could not allocate channel\n"); at != std::string::npos;
       at = out.find("Could not allocate channel\n", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 12) << out;
  for (int ch = 0; ch < 12; ++ch) EXPECT_EQ(Oz3::GetXmVoiceDriver().ChannelVoice(ch), nullptr);

  xmtest::VirtualClock clock(false);
  Oz3::SetXmTickSource(&clock);
  const std::string path = dir.file("silent.xm");
  oztest::WriteBytes(path, tools::WriteXm(Module("silent", 1)));
  Oz3::PlayMusic(path, true);
  ASSERT_TRUE(clock.Advance(1000000));
  EXPECT_EQ(xm_player_state()->playing, 1);
  EXPECT_GT(xm_player_state()->row, 5);
  for (uint8_t ch = 0; ch < 12; ++ch) EXPECT_FALSE(Oz3::GetXmVoiceDriver().IsPlaying(ch));
  clock.Release();
  Oz3::StopMusic();
  Oz3::SetXmTickSource(nullptr);
}

}  // namespace
