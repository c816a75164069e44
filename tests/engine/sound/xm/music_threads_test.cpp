// The module player's timer thread among the sound engine's other threads, built under
// ThreadSanitizer by the test script: OpenAL Soft's null output mixing in real time, the
// sweeper running, modules replaced by modules and by streamed music while they play,
// the music volume changed under them, and stops that must join the timer thread before
// anyone looks at what it touched.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/memory_file.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine/sound/xm/xm_player.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_thread.h"
#include "engine/sound/xm/xm_voice_driver.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/ogg_writer.h"
#include "tools/wav_writer.h"
#include "tools/xm_writer.h"

namespace {

// The engine clock, counting the timer threads' sleeps.
class CountingClock final : public Oz3::XmTickSource {
 public:
  uint64_t NowMicroseconds() override { return Oz3::GetXmClockTickSource().NowMicroseconds(); }
  void SleepMilliseconds(uint32_t milliseconds) override {
    ++sleeps;
    Oz3::GetXmClockTickSource().SleepMilliseconds(milliseconds);
  }
  std::atomic<int> sleeps{0};
};
CountingClock gClock;

// Read without the sound mutex: only safe once the timer thread has been joined, after
// which no timer thread sleeps any more.
void ExpectNothingPlays() {
  const int sleeps = gClock.sleeps.load();
  Oz3::Sleep(45);
  EXPECT_EQ(gClock.sleeps.load(), sleeps);
  const XmPlayerState* s = xm_player_state();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->module, nullptr);
  EXPECT_EQ(s->playing, 0);
  for (uint8_t ch = 0; ch < Oz3::XmVoiceDriver::kChannels; ++ch) EXPECT_FALSE(Oz3::GetXmVoiceDriver().IsPlaying(ch));
}

TEST(MusicThreads, ModulesReplacedAndStoppedWhilePlaying) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  oztest::VoiceTableScope scope;
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteDemoMusic(dir.path().string()));
  const std::string music = dir.file("Data/music/");
  const std::string ogg = dir.file("stream.ogg");
  oztest::WriteBytes(ogg, tools::EncodeOggVorbis(oztest::Sine(2, 8000, 150.0), 44100, 0.2f, 1));

  Oz3::SetXmTickSource(&gClock);
  Oz3::InitSound();
  ASSERT_EQ(Oz3::GetVoiceCount(), 64);
  Oz3::Sound click;
  Oz3::MemoryFile clickFile(tools::PcmWav(1, 44100, 8, std::vector<uint8_t>(600, 200)));
  ASSERT_TRUE(click.LoadFromFile(clickFile));

  const char* modules[] = {"menu.xm", "world1.xm", "world2.xm", "world3.xm", "world4.xm"};
  for (int round = 0; round < 20; ++round) {
    Oz3::PlayMusic(music + modules[round % 5], true);
    for (int i = 0; i < 6; ++i) click.PlaySfx(1.0f, false, 1.0f + i * 0.1f, 100);
    Oz3::SetMusicVolume(static_cast<float>(round % 3) * 0.4f);
    Oz3::Sleep(round % 4 == 0 ? 150 : 25);  // now and then long enough for sweeps
    if (round % 5 == 4) {
      Oz3::StopMusic();
      ExpectNothingPlays();
    } else if (round % 7 == 3) {
      Oz3::PlayMusic(ogg, true);  // a stream in the module's place
      ExpectNothingPlays();
      Oz3::Sleep(30);
    }
  }
  // The shutdown Oz3::Exit runs, with a module playing.
  Oz3::PlayMusic(music + modules[0], true);
  Oz3::Sleep(50);
  Oz3::ShutdownSound();
  ExpectNothingPlays();
  EXPECT_EQ(Oz3::GetVoiceCount(), 0);
  for (int ch = 0; ch < Oz3::XmVoiceDriver::kChannels; ++ch) EXPECT_EQ(Oz3::GetXmVoiceDriver().ChannelVoice(ch), nullptr);
  EXPECT_GT(gClock.sleeps.load(), 30);  // the modules did play
  Oz3::SetXmTickSource(nullptr);
}

}  // namespace
