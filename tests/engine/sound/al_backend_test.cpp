// The OpenAL backend on a loopback device: what the voices render, the head-and-loop
// queue kept going by the sweeper, sweeper passes run by hand, loaded and streamed sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/core/memory_file.h"
#include "engine/sound/al_backend.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_loader.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tools/ogg_writer.h"
#include "tools/wav_writer.h"

namespace {

using oztest::Loopback;

class ALBackendTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Loopback::Start()); }

  // A voice taken from the table for a test of its own.
  Oz3::ALVoice* TakeVoice(Oz3::VoiceHandle* handle = nullptr) {
    Oz3::SoundLock lock;
    Oz3::VoiceHandle h;
    auto* voice = static_cast<Oz3::ALVoice*>(Oz3::AllocateVoices(100, 1, h));
    if (handle) *handle = h;
    return voice;
  }

  // Left channel of the rendered frames.
  static std::vector<float> RenderLeft(int frames) {
    std::vector<float> both = Loopback::Render(frames);
    std::vector<float> left(frames);
    for (int i = 0; i < frames; ++i) left[i] = both[2 * i];
    return left;
  }

  oztest::VoiceTableScope scope_;
};

std::vector<int16_t> Block(int frames, int16_t start, int16_t step) {
  std::vector<int16_t> out(frames);
  for (int i = 0; i < frames; ++i) out[i] = static_cast<int16_t>(start + (i % 200) * step);
  return out;
}

// The gain the mixer gives a centred mono source, from a sample where the input is large.
float PanGain(const std::vector<float>& out, size_t at, int16_t input) {
  return out[at] / (input / 32768.0f);
}

// A looping sample with a loop part plays its head once, then the loop part over and over,
// past the 50 copies first queued, while the sweeper recycles them.
TEST_F(ALBackendTest, HeadThenLoopRepeatsTheLoop) {
  constexpr int kHead = 1000, kLoop = 200;
  std::vector<int16_t> samples(kHead, 28000);
  for (int i = 0; i < kLoop; ++i) samples.push_back(static_cast<int16_t>(-12000 + i * 100));
  Oz3::MemSoundLoader loader(samples.data(), 3, 1, Loopback::kRate, kHead + kLoop);
  std::unique_ptr<Oz3::ALBuffer> buffer(Oz3::ALBuffer::Create(3, kHead + kLoop, 1, kHead));
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(buffer->HasLoopPart());
  ASSERT_TRUE(buffer->Upload(loader));

  Oz3::ALVoice* voice = TakeVoice();
  {
    Oz3::SoundLock lock;
    voice->SetBuffer(buffer.get(), 0, true);
    voice->SetState(Oz3::kVoicePlaying);
  }
  EXPECT_EQ(voice->LoopQueueState(), 1);
  std::vector<float> out;
  const int total = kHead + kLoop * 80;  // 80 loops: more than the 50 queued copies
  while (static_cast<int>(out.size()) < total) {
    std::vector<float> chunk = RenderLeft(1024);
    out.insert(out.end(), chunk.begin(), chunk.end());
    Oz3::SweepVoices();
  }
  EXPECT_EQ(voice->LoopQueueState(), 2);
  float gain = PanGain(out, 500, 28000);
  ASSERT_GT(gain, 0.3f);
  for (int t = 128; t < total; ++t) {
    int16_t expected = t < kHead ? samples[t] : samples[kHead + (t - kHead) % kLoop];
    ASSERT_NEAR(out[t], gain * expected / 32768.0f, 0.002f) << "frame " << t;
  }
  Oz3::SoundLock lock;
  EXPECT_EQ(voice->GetState(), Oz3::kVoicePlaying);
  voice->SetState(Oz3::kVoiceStopped);
}

// A loop start of 0 gives one buffer that OpenAL loops itself; nothing is queued.
TEST_F(ALBackendTest, LoopStartZeroLoopsTheWholeBuffer) {
  std::vector<int16_t> samples = Block(300, -9000, 90);
  Oz3::MemSoundLoader loader(samples.data(), 3, 1, Loopback::kRate, 300);
  std::unique_ptr<Oz3::ALBuffer> buffer(Oz3::ALBuffer::Create(3, 300, 1, 0));
  ASSERT_TRUE(buffer->Upload(loader));
  EXPECT_FALSE(buffer->HasLoopPart());
  Oz3::ALVoice* voice = TakeVoice();
  {
    Oz3::SoundLock lock;
    voice->SetBuffer(buffer.get(), 0, true);
    voice->SetState(Oz3::kVoicePlaying);
    EXPECT_NEAR(voice->GetLengthSeconds(), 300.0f / Loopback::kRate, 1e-6);
  }
  EXPECT_EQ(voice->LoopQueueState(), 0);
  std::vector<float> out = RenderLeft(3000);
  Oz3::SweepVoices();
  float gain = PanGain(out, 250, samples[250]);
  for (int t = 128; t < 3000; ++t) ASSERT_NEAR(out[t], gain * samples[t % 300] / 32768.0f, 0.002f) << t;
  Oz3::SoundLock lock;
  EXPECT_EQ(voice->GetState(), Oz3::kVoicePlaying);
  voice->SetState(Oz3::kVoiceStopped);
}

// A sound decoded whole plays through a handle; the sweeper frees the voice once it ends,
// and the sound's buffer can then be deleted (the free let go of it).
TEST_F(ALBackendTest, SweeperFreesAFinishedVoiceAndItsBuffer) {
  std::vector<int16_t> samples = Block(400, -5000, 40);
  Oz3::MemoryFile file(tools::PcmWav16(1, Loopback::kRate, samples));
  auto sound = std::make_unique<Oz3::Sound>();
  ASSERT_TRUE(sound->LoadFromFile(file));
  EXPECT_EQ(sound->GetSampleCount(), 400);
  Oz3::VoiceHandle handle = sound->PlaySfx(1.0f, false, 1.0f, 100);
  ASSERT_GE(handle.Value(), 0);
  int index = handle.Index();
  uint32_t serial = Oz3::GetVoiceRecord(index).serial;
  Oz3::SweepVoices();
  EXPECT_EQ(Oz3::GetVoiceRecord(index).priority, 100);  // still playing

  std::vector<float> out = RenderLeft(2048);
  float gain = PanGain(out, 300, samples[300]);
  for (int t = 128; t < 400; ++t) ASSERT_NEAR(out[t], gain * samples[t] / 32768.0f, 0.002f) << t;
  Oz3::SweepVoices();
  EXPECT_EQ(Oz3::GetVoiceRecord(index).priority, Oz3::kFreePriority);
  EXPECT_NE(Oz3::GetVoiceRecord(index).serial, serial);
  {
    Oz3::SoundLock lock;
    int resolved;
    EXPECT_EQ(handle.Resolve(resolved), nullptr);
  }
  ALint attached = -1;
  alGetSourcei(static_cast<Oz3::ALVoice*>(Oz3::GetVoice(index))->Source(), AL_BUFFER, &attached);
  EXPECT_EQ(attached, 0);
  alGetError();
  sound.reset();
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Paused voices and voices never started are left alone by the sweeper.
TEST_F(ALBackendTest, SweeperLeavesPausedAndUnstartedVoices) {
  std::vector<int16_t> samples = Block(100, 0, 10);
  Oz3::MemoryFile file(tools::PcmWav16(1, Loopback::kRate, samples));
  Oz3::Sound sound;
  ASSERT_TRUE(sound.LoadFromFile(file));
  Oz3::VoiceHandle paused = sound.Play(1.0f, false, 1.0f, 100);
  paused.SetState(Oz3::kVoicePaused);
  Oz3::VoiceHandle unstarted;
  {
    Oz3::SoundLock lock;
    Oz3::AllocateVoices(100, 1, unstarted);
  }
  RenderLeft(1024);
  Oz3::SweepVoices();
  EXPECT_EQ(Oz3::GetVoiceRecord(paused.Index()).priority, 100);
  EXPECT_EQ(Oz3::GetVoiceRecord(unstarted.Index()).priority, 100);
  paused.SetState(Oz3::kVoicePlaying);
  RenderLeft(1024);
  Oz3::SweepVoices();
  EXPECT_EQ(Oz3::GetVoiceRecord(paused.Index()).priority, Oz3::kFreePriority);
}

// The stream voice asks for blocks while fewer than 4 are queued and recycles played ones.
// After running dry it plays only what comes next, never a block it already played.
TEST_F(ALBackendTest, StreamVoiceQueuesBlocksAndRestartsCleanAfterRunningDry) {
  Oz3::ALVoice* voice = TakeVoice();
  std::vector<int16_t> first = Block(4096, 20000, 0);   // constant, then silence
  std::vector<int16_t> second = Block(4096, -8000, 60);
  int format = 0;
  Oz3::SoundLock lock;
  voice->BeginStream(1, Loopback::kRate);
  voice->SetState(Oz3::kVoicePlaying);
  EXPECT_EQ(voice->GetState(), Oz3::kVoicePlaying);  // a stream answers its wanted state
  EXPECT_EQ(voice->StreamNeedsBytes(&format), 16384);
  EXPECT_EQ(format, 3);
  voice->StreamQueue(first.data(), 8192);
  std::vector<float> out = RenderLeft(6000);  // past the end: the source runs dry
  float gain = PanGain(out, 1000, 20000);
  EXPECT_NEAR(out[5000], 0.0f, 1e-4);
  voice->StreamQueue(second.data(), 8192);
  out = RenderLeft(2000);
  for (int t = 128; t < 2000; ++t) ASSERT_NEAR(out[t], gain * second[t] / 32768.0f, 0.002f) << t;

  for (int i = 0; i < 3; ++i) voice->StreamQueue(second.data(), 8192);
  EXPECT_EQ(voice->StreamNeedsBytes(&format), 0);  // four waiting
  RenderLeft(2200);
  EXPECT_EQ(voice->StreamNeedsBytes(&format), 16384);  // the played block is recycled
  voice->StreamQueue(second.data(), 8192);
  EXPECT_EQ(voice->StreamNeedsBytes(&format), 0);
  voice->StreamQueue(nullptr, 0);
  EXPECT_EQ(voice->StreamNeedsBytes(&format), -1);
  EXPECT_TRUE(voice->StreamEnded());
  voice->SetState(Oz3::kVoiceStopped);
}

// A streamed Ogg sound plays through its feeder: what the device renders follows what
// vorbisfile decodes.
TEST_F(ALBackendTest, StreamedSoundRendersItsDecodedSamples) {
  std::vector<std::vector<float>> planes = oztest::Sine(1, 30000, 200.0);
  Oz3::MemoryFile file(tools::EncodeOggVorbis(planes, Loopback::kRate, 0.6f, 9));
  Oz3::Sound sound;
  ASSERT_TRUE(sound.OpenStream(file));
  EXPECT_TRUE(sound.IsStreamed());
  Oz3::VoiceHandle handle = sound.Play(1.0f, false, 1.0f, 100);
  ASSERT_GE(handle.Value(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the feeder fills the queue
  std::vector<float> out = RenderLeft(8192);
  float peak = 0.0f;
  for (int t = 1000; t < 8192; ++t) peak = std::max(peak, std::fabs(out[t]));
  EXPECT_GT(peak, 0.25f);
  // Zero crossings every 100 frames, as in the sine.
  int crossings = 0;
  for (int t = 1001; t < 8001; ++t) crossings += (out[t - 1] < 0) != (out[t] < 0);
  EXPECT_NEAR(crossings, 70, 2);
  handle.SetState(Oz3::kVoiceStopped);
}

// An unseekable Ogg cannot tell its length: it is decoded to its end before the upload.
TEST_F(ALBackendTest, LoadOfALengthlessStreamBuffersItFirst) {
  class Unseekable final : public Oz3::IFile {
   public:
    explicit Unseekable(std::vector<uint8_t> b) : inner_(std::move(b)) {}
    uint32_t GetCaps() const override { return kReadable; }
    const std::string& GetPath() const override { return inner_.GetPath(); }
    uint64_t Read(void* b, uint64_t n) override { return inner_.Read(b, n); }
    uint64_t Write(const void*, uint64_t) override { return 0; }
    uint64_t Tell() const override { return inner_.Tell(); }
    bool Seek(uint64_t p) override { return inner_.Seek(p); }
    uint64_t GetSize() override { return inner_.GetSize(); }
    std::unique_ptr<IFile> Clone() override { return nullptr; }

   private:
    Oz3::MemoryFile inner_;
  } file(tools::EncodeOggVorbis(oztest::Sine(2, 10000, 100.0), 22050, 0.3f, 4));
  Oz3::Sound sound;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(sound.LoadFromFile(file));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Buffered 10000 samples from a stream source\n");
  EXPECT_EQ(sound.GetSampleCount(), 10000);
  EXPECT_TRUE(sound.IsReady());
}

TEST_F(ALBackendTest, BuffersOnlyForPlayableFormats) {
  EXPECT_EQ(Oz3::ALBuffer::Create(3, 10, 3, 0), nullptr);
  EXPECT_EQ(Oz3::ALBuffer::Create(7, 10, 1, 0), nullptr);
  EXPECT_EQ(Oz3::ALBuffer::Create(0, 10, 1, 0), nullptr);
  std::unique_ptr<Oz3::ALBuffer> eight(Oz3::ALBuffer::Create(2, 10, 2, 0));
  EXPECT_NE(eight, nullptr);
  Oz3::MemoryFile bad(tools::PcmWav(3, 8000, 16, std::vector<uint8_t>(60)));
  Oz3::Sound sound;
  EXPECT_FALSE(sound.LoadFromFile(bad));  // three channels: nothing can play it
  EXPECT_EQ(sound.Play(1.0f, false, 1.0f, 100).Value(), -1);
}

}  // namespace
