// The engine's side of the module player: its file reader, the sample loader, the sample
// slots, the channel gains and the timer thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/sound/xm/xm_gains.h"
#include "engine/sound/xm/xm_sample_loader.h"
#include "engine/sound/xm/xm_sample_slots.h"
#include "engine/sound/xm/xm_thread.h"
#include "tests/engine/sound/xm/xm_test_support.h"

namespace {

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i % 251 + 1);
  return bytes;
}

TEST(XmFileReader, ReadsAcrossItsBufferAndStopsAtTheEnd) {
  xmtest::MemoryFileSystem fs;
  const std::vector<uint8_t> bytes = Counting(5000);
  fs.Put("f", bytes);
  Oz3::XmFileReader r(&fs);
  EXPECT_EQ(r.Read8(), 0);  // closed
  EXPECT_EQ(r.Tell(), 0u);
  ASSERT_EQ(r.Open("f", false), XmFileHooks::kOpened);
  EXPECT_EQ(r.Open("f", false), XmFileHooks::kAlreadyOpen);
  EXPECT_EQ(r.Size(), 5000u);
  for (size_t i = 0; i < 4094; ++i) ASSERT_EQ(r.Read8(), bytes[i]) << i;
  EXPECT_EQ(r.Read32(), uint32_t(bytes[4094]) | bytes[4095] << 8 | bytes[4096] << 16 | uint32_t(bytes[4097]) << 24);
  std::vector<uint8_t> rest(1000);
  r.Read(rest.data(), 1000);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end() - 98, bytes.begin() + 4098));
  // Past the end: zeros, never bytes left in the buffer from before.
  EXPECT_TRUE(std::all_of(rest.end() - 98, rest.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(r.Read16(), 0);
  EXPECT_EQ(r.Tell(), 5000u + 98 + 2);
  r.Close();
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(r.Open("missing", false), XmFileHooks::kOpenFailed);
}

TEST(XmFileReader, SeeksAndReadsBigEndian) {
  xmtest::MemoryFileSystem fs;
  const std::vector<uint8_t> bytes = Counting(9000);
  fs.Put("f", bytes);
  Oz3::XmFileReader r(&fs);
  ASSERT_EQ(r.Open("f", true), XmFileHooks::kOpened);
  r.Seek(8190);
  EXPECT_EQ(r.Tell(), 8190u);
  EXPECT_EQ(r.Read16(), bytes[8190] << 8 | bytes[8191]);
  EXPECT_EQ(r.Read32(), uint32_t(bytes[8192]) << 24 | bytes[8193] << 16 | bytes[8194] << 8 | bytes[8195]);
  r.Seek(3);
  EXPECT_EQ(r.Read8(), bytes[3]);
  r.Seek(20000);
  EXPECT_EQ(r.Read8(), 0);
  r.Seek(8999);
  EXPECT_EQ(r.Read8(), bytes[8999]);
  EXPECT_EQ(r.Read8(), 0);
}

// Differences decoded in 8 and 16 bits, wrapping; the rest of the sample skipped at the end.
TEST(XmSampleLoader, DecodesDifferencesAndSkipsTheRest) {
  xmtest::MemoryFileSystem fs;
  fs.Put("f", {10, 0xFB, 0x80, 0x80, /*16-bit*/ 0x00, 0x80, 0xFF, 0xFF, 0x02, 0x00, 0xAA, 0xBB, 0x77});
  Oz3::XmFileReader r(&fs);
  ASSERT_EQ(r.Open("f", false), XmFileHooks::kOpened);
  {
    XMSoundLoader eight(r, XmSampleUpload::kFormat8, 3, 4);
    int format = 0, channels = 0, rate = 0, count = 0;
    EXPECT_EQ(eight.GetFormat(format, channels, rate, count), 3);
    EXPECT_EQ(format, 2);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 64000);
    int8_t out[4] = {};
    EXPECT_EQ(eight.ReadInterleaved(out, 4), 3);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], -123);  // 5 - 128
  }
  EXPECT_EQ(r.Tell(), 4u);
  {
    XMSoundLoader sixteen(r, XmSampleUpload::kFormat16, 2, 8);
    int16_t out[2] = {};
    EXPECT_EQ(sixteen.ReadInterleaved(out, 2), 2);
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[1], 32767);  // wraps
    EXPECT_EQ(sixteen.ReadInterleaved(out, 2), 0);
  }
  EXPECT_EQ(r.Tell(), 12u);
  EXPECT_EQ(r.Read8(), 0x77);
}

struct FakeBuffer {
  int format;
  uint32_t frames;
  uint32_t loopStart;
};

std::unique_ptr<FakeBuffer> MakeBuffer(int format, uint32_t frames, int, uint32_t loopStart) {
  if (format < 1 || format > 6) return nullptr;
  return std::make_unique<FakeBuffer>(FakeBuffer{format, frames, loopStart});
}

TEST(XmSampleSlots, BuffersTheLoopAndRunOutAtAHundred) {
  xmtest::MemoryFileSystem fs;
  fs.Put("f", std::vector<uint8_t>(8000));
  Oz3::XmFileReader r(&fs);
  ASSERT_EQ(r.Open("f", false), XmFileHooks::kOpened);
  Oz3::XmSampleSlots<FakeBuffer> slots;

  // A 16-bit sample looping 500 to 2000 keeps 2000 frames split at 500.
  XMSoundLoader looping(r, XmSampleUpload::kFormat16, 2000, 6000);
  EXPECT_EQ(slots.Upload({XmSampleUpload::kFormat16, 1, 500, 2000, 3000, &looping}, MakeBuffer), 0);
  ASSERT_NE(slots.Get(0), nullptr);
  EXPECT_EQ(slots.Get(0)->buffer->format, 3);
  EXPECT_EQ(slots.Get(0)->buffer->frames, 2000u);
  EXPECT_EQ(slots.Get(0)->buffer->loopStart, 500u);
  EXPECT_EQ(slots.Get(0)->loop, 1);
  EXPECT_EQ(slots.Get(0)->rate, 64000);

  // Ping-pong loops as forward; a sample without loop keeps the loader's count whole.
  XMSoundLoader pingPong(r, XmSampleUpload::kFormat8, 300, 300);
  EXPECT_EQ(slots.Upload({XmSampleUpload::kFormat8, 2, 0, 300, 300, &pingPong}, MakeBuffer), 1);
  EXPECT_EQ(slots.Get(1)->loop, 1);
  EXPECT_EQ(slots.Get(1)->buffer->loopStart, 0u);
  XMSoundLoader once(r, XmSampleUpload::kFormat8, 700, 700);
  EXPECT_EQ(slots.Upload({XmSampleUpload::kFormat8, 0, 0, 0, 700, &once}, MakeBuffer), 2);
  EXPECT_EQ(slots.Get(2)->loop, 0);
  EXPECT_EQ(slots.Get(2)->buffer->frames, 700u);
  EXPECT_EQ(slots.Get(2)->buffer->format, 2);

  // 4-bit samples make no buffer.
  XMSoundLoader fourBit(r, XmSampleUpload::kFormat4, 10, 5);
  EXPECT_EQ(slots.Upload({XmSampleUpload::kFormat4, 0, 0, 0, 10, &fourBit}, MakeBuffer), -1);

  for (int i = 3; i < 100; ++i) {
    XMSoundLoader l(r, XmSampleUpload::kFormat8, 1, 1);
    ASSERT_EQ(slots.Upload({XmSampleUpload::kFormat8, 0, 0, 0, 1, &l}, MakeBuffer), i);
  }
  XMSoundLoader full(r, XmSampleUpload::kFormat8, 1, 1);
  EXPECT_EQ(slots.Upload({XmSampleUpload::kFormat8, 0, 0, 0, 1, &full}, MakeBuffer), -1);
  slots.Free(42);
  slots.Free(-1);
  slots.Free(100);
  EXPECT_EQ(slots.Get(42), nullptr);
  XMSoundLoader again(r, XmSampleUpload::kFormat8, 1, 1);
  EXPECT_EQ(slots.Upload({XmSampleUpload::kFormat8, 0, 0, 0, 1, &again}, MakeBuffer), 42);
}

TEST(XmSampleSlots, ShortLoopsAreUnrolledWhole) {
  // Frames 0-3 lead in, 4-6 loop, 7-8 never play.
  std::vector<uint8_t> frames = {0, 1, 2, 3, 10, 11, 12, 90, 91};
  EXPECT_EQ(Oz3::XmUnrollShortLoop(frames, 1, 4, 7, 8), 13u);
  EXPECT_EQ(frames, (std::vector<uint8_t>{0, 1, 2, 3, 10, 11, 12, 10, 11, 12, 10, 11, 12}));

  std::vector<uint8_t> wide = {1, 0, 2, 0, 3, 0};
  EXPECT_EQ(Oz3::XmUnrollShortLoop(wide, 2, 1, 3, 5), 7u);
  EXPECT_EQ(wide.size(), 14u);
  EXPECT_EQ(wide[12], 3);

  std::vector<uint8_t> longLoop(5000, 7);
  EXPECT_EQ(Oz3::XmUnrollShortLoop(longLoop, 1, 0, 4000), 4000u);
  EXPECT_EQ(longLoop.size(), 4000u);
  std::vector<uint8_t> none = {1, 2};
  EXPECT_EQ(Oz3::XmUnrollShortLoop(none, 1, 5, 9), 2u);
}

TEST(XmGains, PanTimesVolumeTimesMaster) {
  struct Case {
    int volume;
    int panning;
    float master;
    float left;
    float right;
  };
  const Case cases[] = {
      {255, 128, 1.0f, 127 * 255 / 32767.0f, 128 * 255 / 32767.0f},
      {255, 0, 1.0f, 1.0f, 0.0f},  // 255 x 255 / 32767 is more than 1
      {255, 255, 1.0f, 0.0f, 1.0f},
      {128, 128, 1.0f, 127 * 128 / 32767.0f, 128 * 128 / 32767.0f},
      {255, 128, 0.5f, 127 * 255 * 0.5f / 32767.0f, 128 * 255 * 0.5f / 32767.0f},
      {0, 64, 1.0f, 0.0f, 0.0f},
      {255, 128, 0.0f, 0.0f, 0.0f},
      {255, 128, 7.0f, 127 * 255 / 32767.0f, 128 * 255 / 32767.0f},
  };
  for (const Case& c : cases) {
    float gains[Oz3::kXmGainCount];
    std::fill(std::begin(gains), std::end(gains), 9.0f);
    Oz3::XmChannelGains(c.volume, c.panning, c.master, gains);
    EXPECT_FLOAT_EQ(gains[0], c.left) << c.volume << " " << c.panning << " " << c.master;
    EXPECT_FLOAT_EQ(gains[1], c.right) << c.volume << " " << c.panning << " " << c.master;
    for (int i = 2; i < Oz3::kXmGainCount; ++i) EXPECT_EQ(gains[i], 0.0f);
  }
  // The voice plays the mean: about 0.99 centred at full volume, half that fully aside.
  float g[Oz3::kXmGainCount];
  Oz3::XmChannelGains(255, 128, 1.0f, g);
  EXPECT_NEAR((g[0] + g[1]) / 2, 0.99f, 0.005f);
  Oz3::XmChannelGains(255, 0, 1.0f, g);
  EXPECT_FLOAT_EQ((g[0] + g[1]) / 2, 0.5f);
}

// A clock of the test's own: sleeping moves it on, and so may a tick that runs late.
class FakeSource final : public Oz3::XmTickSource {
 public:
  uint64_t NowMicroseconds() override { return now.load(); }
  void SleepMilliseconds(uint32_t ms) override {
    sleeps.push_back(ms);
    now += uint64_t{ms} * 1000;
  }
  std::atomic<uint64_t> now{1000000};
  std::vector<uint32_t> sleeps;  // written by the timer thread only
};

struct TickRecord {
  static inline FakeSource* source = nullptr;
  static inline std::vector<uint64_t> times;
  static inline std::atomic<int> ticks{0};
  static inline int stopAt = 0;
  static inline int lateAt = -1;
  static inline uint64_t lateBy = 0;
  static inline std::atomic<bool> done{false};
  static inline bool locked = false;
  static inline int lockCount = 0;

  static void Tick() {
    EXPECT_TRUE(locked);
    times.push_back(source->now.load());
    const int n = ++ticks;
    if (n == lateAt) source->now += lateBy;
    if (n == stopAt) done = true;
  }
  static void Lock() {
    locked = true;
    ++lockCount;
  }
  static void Unlock() { locked = false; }
};

const XmLockHooks kRecordLock{&TickRecord::Lock, &TickRecord::Unlock};

// Runs the thread until it has ticked n times and returns the tick times.
std::vector<uint64_t> RunThread(uint32_t period, int n, FakeSource& source, int lateAt = -1, uint64_t lateBy = 0) {
  TickRecord::source = &source;
  TickRecord::times.clear();
  TickRecord::ticks = 0;
  TickRecord::stopAt = n;
  TickRecord::lateAt = lateAt;
  TickRecord::lateBy = lateBy;
  TickRecord::done = false;
  std::atomic<uint32_t> tickPeriod{period};
  const Oz3::xm_thread::TickCallback callback = &TickRecord::Tick;
  // The n-th tick raises done; the thread is stopped from here, as the engine stops it.
  auto* thread = new Oz3::xm_thread(&tickPeriod, &callback, kRecordLock, source);
  thread->Start(false);
  while (!TickRecord::done.load()) std::this_thread::yield();
  thread->Stop();
  EXPECT_FALSE(thread->IsStarted());
  delete thread;
  std::vector<uint64_t> times = TickRecord::times;
  times.resize(n);
  return times;
}

TEST(XmThread, TicksEvery20000MicrosecondsAt125Bpm) {
  FakeSource source;
  const std::vector<uint64_t> times = RunThread(2500000 / 125, 10, source);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(times[k], 1000000u + 20000u * (k + 1)) << k;
  EXPECT_EQ(source.sleeps[0], 20u);
  EXPECT_GE(TickRecord::lockCount, 10);
}

// 16666 microseconds: the sleeps are whole milliseconds, but the schedule is absolute, so
// each tick lands within a millisecond before its time and the tempo holds on average.
TEST(XmThread, Keeps16666MicrosecondsOnAverageAt150Bpm) {
  FakeSource source;
  EXPECT_EQ(2500000 / 150, 16666);
  const std::vector<uint64_t> times = RunThread(2500000 / 150, 60, source);
  for (int k = 0; k < 60; ++k) {
    const uint64_t due = 1000000u + 16666u * (k + 1);
    EXPECT_LE(times[k], due) << k;
    EXPECT_GT(times[k] + 1000, due) << k;
  }
  EXPECT_NE(std::find(source.sleeps.begin(), source.sleeps.end(), 17u), source.sleeps.end());
}

// A tick that runs 65 ms late is followed by the ticks it delayed, without sleeping.
TEST(XmThread, CatchesUpAfterALateTick) {
  FakeSource source;
  const std::vector<uint64_t> times = RunThread(20000, 8, source, 2, 65000);
  EXPECT_EQ(times[1], 1040000u);
  EXPECT_EQ(times[2], 1105000u);  // due at 1060000
  EXPECT_EQ(times[3], 1105000u);  // due at 1080000
  EXPECT_EQ(times[4], 1105000u);  // due at 1100000
  EXPECT_EQ(times[5], 1120000u);  // back on the schedule
}

// A stall of five seconds is not made up in full: about one second of ticks runs back to
// back, then the ticks are on a schedule 20 ms apart again.
TEST(XmThread, CatchesUpAtMostOneSecondAfterAStall) {
  FakeSource source;
  const std::vector<uint64_t> times = RunThread(20000, 120, source, 2, 5000000);
  EXPECT_EQ(times[1], 1040000u);
  const auto burst = std::count(times.begin(), times.end(), 6040000u);
  EXPECT_GE(burst, 49);
  EXPECT_LE(burst, 51);
  for (size_t k = 2 + burst; k < times.size(); ++k) EXPECT_EQ(times[k], times[k - 1] + 20000) << k;
}

// On the engine clock: Stop joins a thread that sleeps between its ticks.
TEST(XmThread, StopJoinsWithinATickPeriod) {
  std::atomic<uint32_t> period{5000};
  static std::atomic<int> ticks{0};
  const Oz3::xm_thread::TickCallback callback = [] { ++ticks; };
  Oz3::xm_thread thread(&period, &callback, Oz3::kXmNoLocks);
  thread.Start(false);
  while (ticks.load() < 3) std::this_thread::yield();
  thread.Stop();
  const int after = ticks.load();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(ticks.load(), after);
}

}  // namespace
