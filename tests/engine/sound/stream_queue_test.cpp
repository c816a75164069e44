// Stream feeders against fake voices: whole streams, looping streams, streams that yield
// nothing, voices stopped or taken under a feeder, and the music entry points on top.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "engine/core/memory_file.h"
#include "engine/sound/music.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/sound.h"
#include "engine/sound/stream_queue.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/wav_writer.h"

namespace {

using Oz3::SoundLock;

// Polls a condition under the sound mutex for up to five seconds.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 5000; ++i) {
    {
      SoundLock lock;
      if (condition()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool WaitForFeeders() {
  for (int i = 0; i < 5000 && Oz3::StreamQueue::LiveCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Oz3::StreamQueue::LiveCount() == 0;
}

std::vector<int16_t> Ramp16(size_t n) {
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(i * 37 - 20000);
  return out;
}

class StreamQueueTest : public testing::Test {
 protected:
  void SetUp() override { fakes_ = std::make_unique<oztest::FakeVoices>(2); }
  void TearDown() override {
    EXPECT_TRUE(WaitForFeeders());
    fakes_.reset();
  }
  oztest::FakeVoice& Voice(int i) { return fakes_->voices[i]; }

  Oz3::VoiceHandle PlayStream(Oz3::Sound& sound, const std::vector<uint8_t>& wav, bool loop,
                              int priority = 100) {
    Oz3::MemoryFile file(wav);
    EXPECT_TRUE(sound.OpenStream(file));
    float gains[8] = {1.0f, 1.0f};
    return sound.PlayStream(gains, loop, 1.0f, priority);
  }

  oztest::VoiceTableScope scope_;
  std::unique_ptr<oztest::FakeVoices> fakes_;
};

TEST_F(StreamQueueTest, FeedsAWholeStreamThenEnds) {
  std::vector<int16_t> samples = Ramp16(20000);  // 10000 stereo frames
  Voice(0).blocksWanted = 100;
  testing::internal::CaptureStdout();
  Oz3::Sound sound;
  Oz3::VoiceHandle handle = PlayStream(sound, tools::PcmWav16(2, 22050, samples), false);
  ASSERT_EQ(handle.Index(), 0);
  ASSERT_TRUE(WaitFor([&] { return Voice(0).streamEnded; }));
  ASSERT_TRUE(WaitForFeeders());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Voice(0).channels, 2);
  EXPECT_EQ(Voice(0).rate, 22050);
  EXPECT_EQ(Voice(0).received, samples);
  EXPECT_EQ(Voice(0).blockSizes, (std::vector<int>{16384, 16384, 7232}));
  EXPECT_EQ(Voice(0).states.back(), Oz3::kVoicePlaying);
  EXPECT_EQ(Oz3::GetStreamOwner(0), nullptr);
  EXPECT_NE(out.find("Allocated QPBC"), std::string::npos) << out;
  EXPECT_NE(out.find(" [2 22050]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("QPBC break due to eof and no eof lock\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Releasing QPBC"), std::string::npos) << out;
}

// A looping stream fills every block completely, wrapping as often as needed, and a stop
// ends its feeder. Mono: a block is 8192 frames.
TEST_F(StreamQueueTest, LoopingStreamFillsEveryBlockUntilStopped) {
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  Voice(0).blocksWanted = 3;
  testing::internal::CaptureStdout();
  Oz3::Sound sound;
  Oz3::VoiceHandle handle = PlayStream(sound, tools::PcmWav(1, 8000, 8, bytes), true);
  ASSERT_TRUE(WaitFor([&] { return Voice(0).blockSizes.size() == 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the feeder now polls a full voice
  handle.SetState(Oz3::kVoiceStopped);
  ASSERT_TRUE(WaitForFeeders());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Voice(0).blockSizes, (std::vector<int>{16384, 16384, 16384}));
  ASSERT_EQ(Voice(0).received.size(), 3u * 8192);
  for (size_t i = 0; i < Voice(0).received.size(); ++i)
    ASSERT_EQ(Voice(0).received[i], (bytes[i % 1000] - 128) * 256) << i;
  EXPECT_NE(out.find("QPBC break due to stream stop\n"), std::string::npos) << out;
}

// A looping stream with no frames at all ends instead of rewinding for ever.
TEST_F(StreamQueueTest, EmptyLoopingStreamEnds) {
  Voice(0).blocksWanted = 5;
  Oz3::Sound sound;
  PlayStream(sound, tools::PcmWav(2, 8000, 16, {}), true);
  ASSERT_TRUE(WaitFor([&] { return Voice(0).streamEnded; }));
  EXPECT_TRUE(Voice(0).received.empty());
}

TEST_F(StreamQueueTest, FeederStopsWhenItsVoiceIsTaken) {
  fakes_.reset();
  fakes_ = std::make_unique<oztest::FakeVoices>(1);
  Voice(0).blocksWanted = 1;
  testing::internal::CaptureStdout();
  Oz3::Sound music;
  PlayStream(music, tools::PcmWav16(2, 8000, Ramp16(2000)), true, Oz3::kMusicPriority);
  ASSERT_TRUE(WaitFor([&] { return Voice(0).blockSizes.size() == 1; }));
  {
    SoundLock lock;
    Oz3::VoiceHandle other;
    ASSERT_NE(Oz3::AllocateVoices(Oz3::kMusicPriority, 2, other), nullptr);
  }
  ASSERT_TRUE(WaitForFeeders());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("stream tag [1] or context [0] mismatch, voice probably stopped\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("QPBC break due to stream stop\n"), std::string::npos);
}

// A play that takes the voice of a stream before that stream's feeder has started keeps
// it: the first feeder does not enter itself as the owner over the second one's.
struct VoiceTakenAtPlay {
  static inline Oz3::Sound* thief = nullptr;
  static inline Oz3::VoiceHandle stolen;
  static void Take(Oz3::VoiceHandle) {
    Oz3::SetStreamPlayHookForTesting(nullptr);
    float gains[8] = {1.0f, 1.0f};
    stolen = thief->PlayStream(gains, false, 1.0f, 100);
  }
};

TEST_F(StreamQueueTest, AVoiceTakenBeforeTheFeederStartsStaysWithItsNewStream) {
  fakes_.reset();
  fakes_ = std::make_unique<oztest::FakeVoices>(1);
  Voice(0).blocksWanted = 10;
  std::vector<int16_t> theirs = Ramp16(3000);
  Oz3::Sound first;
  Oz3::Sound second;
  Oz3::MemoryFile secondFile(tools::PcmWav16(1, 8000, theirs));
  ASSERT_TRUE(second.OpenStream(secondFile));
  VoiceTakenAtPlay::thief = &second;
  Oz3::SetStreamPlayHookForTesting(&VoiceTakenAtPlay::Take);
  Oz3::VoiceHandle handle = PlayStream(first, tools::PcmWav16(1, 8000, Ramp16(5000)), false);
  Oz3::SetStreamPlayHookForTesting(nullptr);
  ASSERT_EQ(VoiceTakenAtPlay::stolen.Index(), 0);
  {
    SoundLock lock;
    int index;
    EXPECT_EQ(handle.Resolve(index), nullptr);  // the first play's handle went stale
  }
  ASSERT_TRUE(WaitFor([&] { return Voice(0).streamEnded; }));
  EXPECT_EQ(Voice(0).received, theirs);
}

// A file whose reads wait while its gate is shut, as a read from a stalled disk would.
class GatedFile final : public Oz3::IFile {
 public:
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool shut = false;
    void Set(bool s) {
      std::lock_guard<std::mutex> lock(mutex);
      shut = s;
      opened.notify_all();
    }
  };
  GatedFile(std::vector<uint8_t> bytes, Gate& gate) : file_(std::move(bytes)), gate_(gate) {}
  uint32_t GetCaps() const override { return file_.GetCaps(); }
  const std::string& GetPath() const override { return file_.GetPath(); }
  uint64_t Read(void* buffer, uint64_t count) override {
    std::unique_lock<std::mutex> lock(gate_.mutex);
    gate_.opened.wait(lock, [&] { return !gate_.shut; });
    return file_.Read(buffer, count);
  }
  uint64_t Write(const void* buffer, uint64_t count) override { return file_.Write(buffer, count); }
  uint64_t Tell() const override { return file_.Tell(); }
  bool Seek(uint64_t position) override { return file_.Seek(position); }
  uint64_t GetSize() override { return file_.GetSize(); }
  std::unique_ptr<IFile> Clone() override {
    auto copy = std::make_unique<GatedFile>(file_.Bytes(), gate_);
    copy->Seek(Tell());
    return copy;
  }

 private:
  Oz3::MemoryFile file_;
  Gate& gate_;
};

// The shutdown waits a bounded time for a feeder stuck in a read, then goes on.
TEST_F(StreamQueueTest, ShutdownDoesNotWaitForEverForAStuckFeeder) {
  GatedFile::Gate gate;
  Voice(0).blocksWanted = 100;
  Oz3::Sound sound;
  GatedFile file(tools::PcmWav16(2, 8000, Ramp16(40000)), gate);
  ASSERT_TRUE(sound.OpenStream(file));
  gate.Set(true);
  float gains[8] = {1.0f, 1.0f};
  testing::internal::CaptureStdout();
  ASSERT_FALSE(sound.PlayStream(gains, false, 1.0f, 100).IsNone());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the feeder is in its read
  auto shutdown = std::async(std::launch::async, [] { Oz3::ShutdownSound(); });
  const bool returned = shutdown.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  gate.Set(false);
  shutdown.wait();
  ASSERT_TRUE(WaitForFeeders());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(returned);
  EXPECT_NE(out.find("Sound shutdown: 1 stream feeder(s) still running, not waited for\n"),
            std::string::npos)
      << out;
}

// Several plays of one streamed sound decode their own copies.
TEST_F(StreamQueueTest, TwoPlaysOfOneSoundFeedIndependently) {
  std::vector<int16_t> samples = Ramp16(3000);
  Voice(0).blocksWanted = 10;
  Voice(1).blocksWanted = 10;
  Oz3::Sound sound;
  Oz3::MemoryFile file(tools::PcmWav16(1, 8000, samples));
  ASSERT_TRUE(sound.OpenStream(file));
  float gains[8] = {1.0f, 1.0f};
  sound.PlayStream(gains, false, 1.0f, 100);
  sound.PlayStream(gains, false, 1.0f, 100);
  ASSERT_TRUE(WaitFor([&] { return Voice(0).streamEnded && Voice(1).streamEnded; }));
  EXPECT_EQ(Voice(0).received, samples);
  EXPECT_EQ(Voice(1).received, samples);
}

// Unloading a sound that never played stops nothing: the music's voice has no owner tag.
TEST_F(StreamQueueTest, UnloadingAnEmptySoundLeavesTheMusicAlone) {
  Voice(0).blocksWanted = 1;
  Oz3::Sound music;
  PlayStream(music, tools::PcmWav16(2, 8000, Ramp16(2000)), true, Oz3::kMusicPriority);
  ASSERT_TRUE(WaitFor([&] { return Voice(0).blockSizes.size() == 1; }));
  size_t before;
  {
    SoundLock lock;
    before = Voice(0).states.size();
  }
  Oz3::Sound empty;
  empty.Unload();
  {
    SoundLock lock;
    EXPECT_EQ(Voice(0).states.size(), before);
  }
  music.Unload();  // the stream source goes; the feeder plays on from its own copy
  {
    SoundLock lock;
    EXPECT_FALSE(Voice(0).streamEnded);
  }
  Oz3::VoiceHandle handle = Oz3::VoiceHandle::Make(0, Oz3::GetVoiceRecord(0).serial);
  handle.SetState(Oz3::kVoiceStopped);
}

TEST_F(StreamQueueTest, MusicEntryPointsStreamVolumeAndStop) {
  oztest::TempDir dir;
  std::string path = dir.file("tune.XM");  // capitals: not a module, tried as a stream
  oztest::WriteBytes(path, tools::PcmWav16(2, 8000, Ramp16(4000)));
  Voice(0).blocksWanted = 2;
  Oz3::PlayMusic(path, true);
  Oz3::VoiceHandle handle = Oz3::GetMusicHandle();
  EXPECT_EQ(handle.Index(), 0);
  ASSERT_TRUE(WaitFor([&] { return Voice(0).blockSizes.size() == 2; }));
  EXPECT_EQ(Oz3::GetVoiceRecord(0).priority, Oz3::kMusicPriority);

  Oz3::SetMusicVolume(0.5f);
  {
    SoundLock lock;
    EXPECT_EQ(Voice(0).gain, 0.5f);
  }
  Oz3::SetMusicVolume(1.0f);
  Oz3::StopMusic();
  ASSERT_TRUE(WaitForFeeders());
  EXPECT_EQ(Voice(0).states.back(), Oz3::kVoiceStopped);

  Oz3::PlayMusic(dir.file("missing.ogg"), false);
  EXPECT_EQ(Oz3::GetVoiceRecord(1).priority, -1);
}

}  // namespace
