// The voice driver's entries on voices and buffers of the test's own: what each channel
// tells its voice, the gains, the slots and their buffers, and the channels it ignores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_loader.h"
#include "engine/sound/xm/xm_voice_driver.h"
#include "tests/engine/sound/xm/xm_test_support.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {

// Every call the driver makes, in order.
class LogVoice final : public oztest::FakeVoice {
 public:
  void SetState(int s) override {
    log.push_back("state " + std::to_string(s));
    FakeVoice::SetState(s);
  }
  void SetPitch(float p) override {
    log.push_back("pitch");
    FakeVoice::SetPitch(p);
  }
  void SetVolume(const float* g) override {
    left = g[0];
    right = g[1];
    for (int i = 2; i < Oz3::kVoiceGainCount; ++i) EXPECT_EQ(g[i], 0.0f);
    log.push_back("gain");
    FakeVoice::SetVolume(g);
  }
  void SetBuffer(Oz3::HWBuffer* b, int channel, bool l) override {
    log.push_back("buffer");
    FakeVoice::SetBuffer(b, channel, l);
  }

  std::vector<std::string> log;
  float left = -1.0f, right = -1.0f;
};

// A buffer that keeps what it was made for and the frames it was given, widened.
class TestBuffer final : public Oz3::HWBuffer {
 public:
  TestBuffer(int format, int frames, int loopStart) : format(format), frames(frames), loopStart(loopStart) {}
  bool Upload(Oz3::BasicSoundLoader& loader) override {
    const Oz3::SoundFormat f = loader.Format();
    rate = f.rate;
    std::vector<int16_t> wide(frames);
    data.assign(wide.begin(), wide.begin() + std::max(loader.ReadInterleavedAs(wide.data(), frames, Oz3::kSampleS16), 0));
    return true;
  }
  int format, frames, loopStart, rate = 0;
  std::vector<int16_t> data;
};

Oz3::HWBuffer* MakeTestBuffer(int format, int frames, int channels, int loopStart) {
  if (format < 1 || format > 6 || channels != 1) return nullptr;
  return new TestBuffer(format, frames, loopStart);
}

struct DriverFixture : testing::Test {
  DriverFixture() {
    for (int ch = 0; ch < 12; ++ch) driver.SetChannelVoice(ch, &voices[ch]);
    files.Put("samples", std::vector<uint8_t>(1 << 16, 1));
    EXPECT_EQ(reader.Open("samples", false), XmFileHooks::kOpened);
  }
  ~DriverFixture() override { Oz3::SetMusicVolume(1.0f); }

  // A sample whose stored differences are all 1: a ramp 1, 2, 3, ... (wrapping).
  int32_t Upload(int format, int loopKind, uint32_t loopStart, uint32_t loopEnd, uint32_t length) {
    const uint32_t frames = loopKind ? loopEnd : length;
    const uint64_t bytes = format == XmSampleUpload::kFormat16 ? uint64_t{length} * 2 : length;
    XMSoundLoader loader(reader, format, frames, bytes);
    return driver.UploadSample({format, loopKind, loopStart, loopEnd, length, &loader});
  }
  const TestBuffer* Buffer(int32_t slot) {
    const auto* s = driver.Slots().Get(slot);
    return s ? static_cast<const TestBuffer*>(s->buffer.get()) : nullptr;
  }

  Oz3::XmVoiceDriver driver{&MakeTestBuffer};
  LogVoice voices[12];
  xmtest::MemoryFileSystem files;
  Oz3::XmFileReader reader{&files};
};

TEST_F(DriverFixture, PlayStartsTheVoiceOnceItIsPitched) {
  const int32_t slot = Upload(XmSampleUpload::kFormat8, 1, 0, 300, 300);
  ASSERT_EQ(slot, 0);
  EXPECT_FALSE(driver.IsPlaying(3));
  driver.Play(3, slot, 1234);
  EXPECT_TRUE(driver.IsPlaying(3));
  EXPECT_EQ(voices[3].buffer, driver.Slots().Get(slot)->buffer.get());
  EXPECT_TRUE(voices[3].loop);
  driver.SetVolume(3, 255);
  driver.SetPanning(3, 128);
  driver.SetFrequency(3, 32000);
  EXPECT_EQ(voices[3].log, (std::vector<std::string>{"buffer", "gain", "gain", "pitch", "state 2"}));
  EXPECT_FLOAT_EQ(voices[3].pitch, 0.5f);  // the slot's rate is 64000

  // A second play stops the voice first; a play without a pitch starts at the tick's end.
  voices[3].log.clear();
  driver.Play(3, slot, 0);
  driver.StartPendingVoices();
  driver.StartPendingVoices();
  EXPECT_EQ(voices[3].log, (std::vector<std::string>{"state 0", "buffer", "state 2"}));

  // Stop ends it until the next play; a stopped channel takes no settings.
  voices[3].log.clear();
  driver.Stop(3);
  driver.Stop(3);
  driver.SetVolume(3, 10);
  driver.SetFrequency(3, 8000);
  EXPECT_FALSE(driver.IsPlaying(3));
  EXPECT_EQ(voices[3].log, (std::vector<std::string>{"state 0"}));

  // A stop before the voice started cancels the start.
  voices[3].log.clear();
  driver.Play(3, slot, 0);
  driver.Stop(3);
  driver.StartPendingVoices();
  EXPECT_EQ(voices[3].log, (std::vector<std::string>{"buffer", "state 0"}));
}

TEST_F(DriverFixture, UnplayableSlotsChannelsAndVoicelessChannelsDoNothing) {
  const int32_t slot = Upload(XmSampleUpload::kFormat8, 0, 0, 0, 10);
  ASSERT_EQ(slot, 0);
  for (int32_t bad : {-1, 1, 99, 100, 1000}) driver.Play(0, bad, 0);
  EXPECT_FALSE(driver.IsPlaying(0));
  for (uint8_t ch : {12, 13, 31, 255}) {
    driver.Play(ch, slot, 0);
    driver.SetVolume(ch, 200);
    driver.SetFrequency(ch, 8000);
    EXPECT_FALSE(driver.IsPlaying(ch));
    driver.Stop(ch);
  }
  driver.SetChannelVoice(5, nullptr);
  driver.Play(5, slot, 0);
  EXPECT_FALSE(driver.IsPlaying(5));
  for (LogVoice& v : voices) EXPECT_TRUE(v.log.empty());
  EXPECT_EQ(driver.ChannelCount() & 0xFF, 12u);
}

// left = (255 - p) x v x m / 32767 and right = p x v x m / 32767, set on every change, and
// again for every channel when the music volume changes.
TEST_F(DriverFixture, GainsArePanTimesVolumeTimesMusicVolume) {
  const int32_t slot = Upload(XmSampleUpload::kFormat8, 0, 0, 0, 10);
  struct Case {
    uint8_t volume, panning;
    float left, right;
  };
  const Case cases[] = {
      {255, 128, 127 * 255 / 32767.0f, 128 * 255 / 32767.0f},
      {255, 0, 1.0f, 0.0f},
      {64, 255, 0.0f, 255 * 64 / 32767.0f},
      {0, 128, 0.0f, 0.0f},
  };
  for (int i = 0; i < 4; ++i) {
    driver.Play(static_cast<uint8_t>(i), slot, 0);
    driver.SetVolume(static_cast<uint8_t>(i), cases[i].volume);
    driver.SetPanning(static_cast<uint8_t>(i), cases[i].panning);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(voices[i].left, cases[i].left) << i;
    EXPECT_FLOAT_EQ(voices[i].right, cases[i].right) << i;
  }
  Oz3::SetMusicVolume(0.5f);
  driver.UpdateGains();
  // Halved, except where the full-scale product was cut to 1.0: 255 x 255 / 32767 x 0.5.
  EXPECT_FLOAT_EQ(voices[0].left, cases[0].left * 0.5f);
  EXPECT_FLOAT_EQ(voices[0].right, cases[0].right * 0.5f);
  EXPECT_FLOAT_EQ(voices[1].left, 255 * 255 * 0.5f / 32767.0f);
  EXPECT_FLOAT_EQ(voices[2].right, cases[2].right * 0.5f);
  // A channel never played keeps volume 255 and panning 0.
  EXPECT_FLOAT_EQ(voices[7].left, 255 * 255 * 0.5f / 32767.0f);
  EXPECT_FLOAT_EQ(voices[7].right, 0.0f);
}

TEST_F(DriverFixture, BuffersHoldTheSampleUpToItsLoopEnd) {
  // A 16-bit sample looping 500 to 2000: 2000 frames split at 500, nothing after 2000.
  const int32_t a = Upload(XmSampleUpload::kFormat16, 1, 500, 2000, 3000);
  ASSERT_NE(Buffer(a), nullptr);
  EXPECT_EQ(Buffer(a)->format, 3);
  EXPECT_EQ(Buffer(a)->frames, 2000);
  EXPECT_EQ(Buffer(a)->loopStart, 500);
  EXPECT_EQ(Buffer(a)->rate, 64000);
  ASSERT_EQ(Buffer(a)->data.size(), 2000u);
  EXPECT_EQ(Buffer(a)->data[1999], static_cast<int16_t>(2000 * 0x0101));  // differences of 0x0101
  EXPECT_EQ(driver.Slots().Get(a)->loop, 1);

  // 8-bit data arrives as the signed values it decodes to.
  const int32_t b = Upload(XmSampleUpload::kFormat8, 0, 0, 0, 200);
  ASSERT_NE(Buffer(b), nullptr);
  EXPECT_EQ(Buffer(b)->format, 2);
  EXPECT_EQ(Buffer(b)->loopStart, 0);
  ASSERT_EQ(Buffer(b)->data.size(), 200u);
  EXPECT_EQ(Buffer(b)->data[126], 127 << 8);
  EXPECT_EQ(Buffer(b)->data[127], -128 << 8);  // wrapped
  EXPECT_EQ(driver.Slots().Get(b)->loop, 0);

  // A loop from frame 0 loops whole, however short; 4-bit samples make no buffer.
  const int32_t c = Upload(XmSampleUpload::kFormat8, 2, 0, 4, 4);
  ASSERT_NE(Buffer(c), nullptr);
  EXPECT_EQ(Buffer(c)->frames, 4);
  EXPECT_EQ(Upload(XmSampleUpload::kFormat4, 0, 0, 0, 64), -1);
}

// A later loop part of 32 frames lasts under 2 ms at a high note: it is repeated whole
// behind itself until it outlasts the time between two sweeps.
TEST_F(DriverFixture, ShortLoopPartsAreUnrolled) {
  const int32_t slot = Upload(XmSampleUpload::kFormat16, 1, 64, 96, 200);
  const TestBuffer* b = Buffer(slot);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->loopStart, 64);
  const int loopFrames = b->frames - 64;
  EXPECT_GE(static_cast<uint32_t>(loopFrames), Oz3::kXmMinLoopFrames);
  EXPECT_EQ(loopFrames % 32, 0);
  ASSERT_EQ(b->data.size(), static_cast<size_t>(b->frames));
  for (int i = 64; i < b->frames; ++i) ASSERT_EQ(b->data[i], b->data[64 + (i - 64) % 32]) << i;
  EXPECT_EQ(b->data[95], static_cast<int16_t>(96 * 0x0101));
}

TEST_F(DriverFixture, HundredSlotsThenNone) {
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Upload(XmSampleUpload::kFormat8, 0, 0, 0, 4), i);
  EXPECT_EQ(Upload(XmSampleUpload::kFormat8, 0, 0, 0, 4), -1);

  // Freeing a slot that a channel plays stops the channel first.
  driver.Play(2, 42, 0);
  driver.SetFrequency(2, 64000);
  voices[2].log.clear();
  driver.FreeSample(42);
  EXPECT_FALSE(driver.IsPlaying(2));
  EXPECT_EQ(voices[2].log, (std::vector<std::string>{"state 0"}));
  EXPECT_EQ(driver.Slots().Get(42), nullptr);
  EXPECT_EQ(Upload(XmSampleUpload::kFormat8, 0, 0, 0, 4), 42);

  driver.Play(0, 1, 0);
  driver.Play(11, 2, 0);
  driver.StopAll();
  EXPECT_FALSE(driver.IsPlaying(0));
  EXPECT_FALSE(driver.IsPlaying(11));
}

}  // namespace
