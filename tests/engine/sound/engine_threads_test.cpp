// The whole sound engine with its threads at once, built under ThreadSanitizer in CI:
// OpenAL Soft's null output mixing in real time, the sweeper freeing voices, feeders
// streaming music that is switched, stopped and taken, handle and volume changes from
// the main thread, then the shutdown Oz3::Exit runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/memory_file.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine/sound/stream_queue.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/ogg_writer.h"
#include "tools/wav_writer.h"

namespace {

TEST(SoundEngineThreads, PlayStreamSwitchAndShutDown) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  oztest::VoiceTableScope scope;
  oztest::TempDir dir;
  std::string ogg = dir.file("music.ogg"), wav = dir.file("music.wav");
  oztest::WriteBytes(ogg, tools::EncodeOggVorbis(oztest::Sine(2, 4000, 150.0), 44100, 0.2f, 1));
  std::vector<int16_t> samples(2 * 3000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 13);
  oztest::WriteBytes(wav, tools::PcmWav16(2, 22050, samples));

  Oz3::InitSound();
  ASSERT_EQ(Oz3::GetVoiceCount(), 64);
  Oz3::Sound click, hum;
  Oz3::MemoryFile clickFile(tools::PcmWav(1, 44100, 8, std::vector<uint8_t>(300, 180)));
  ASSERT_TRUE(click.LoadFromFile(clickFile));
  Oz3::MemoryFile humFile(tools::PcmWav16(2, 44100, samples));
  ASSERT_TRUE(hum.LoadFromFile(humFile));
  Oz3::Sound stream;
  ASSERT_TRUE(stream.OpenStream(wav));

  Oz3::VoiceHandle looping = hum.PlaySfx(1.0f, true, 1.0f, 100);
  for (int round = 0; round < 12; ++round) {
    Oz3::PlayMusic(round % 2 ? ogg : wav, true);
    for (int i = 0; i < 8; ++i) click.PlaySfx(1.0f, false, 1.0f + i * 0.1f, 100);
    // A short stream that ends by itself, and one whose voice is taken at once.
    stream.Play(1.0f, false, 1.0f, 200);
    Oz3::VoiceHandle taken = stream.Play(1.0f, true, 1.0f, 90);
    {
      Oz3::SoundLock lock;
      Oz3::VoiceHandle thief;
      Oz3::AllocateVoices(90, 2, thief);
    }
    taken.SetState(Oz3::kVoicePaused);
    Oz3::SetMusicVolume(round % 3 * 0.4f);
    Oz3::SetSfxVolume(1.0f - round * 0.05f);
    float gains[8] = {0.5f, 0.5f};
    looping.SetVolume(gains);
    Oz3::Sleep(round % 4 == 0 ? 150 : 30);  // long enough now and then for sweeps
    if (round % 5 == 4) Oz3::StopMusic();
  }
  Oz3::ShutdownSound();
  EXPECT_EQ(Oz3::StreamQueue::LiveCount(), 0);
  EXPECT_EQ(Oz3::GetVoiceCount(), 0);
  // Silent afterwards, as without a device.
  EXPECT_EQ(click.PlaySfx(1.0f, false, 1.0f, 100).Value(), -1);
}

}  // namespace
