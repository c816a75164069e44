// The module player's control work per tick (xm_tick on a driver that keeps nothing) on a
// 12-channel module, side by side with libxmp playing the same module at 8 kHz mono
// without interpolation, close to its control work alone. The mixing itself is measured
// by bench_music_mix. The realtime counter says how many seconds of music one second of
// processor time plays.
#include <map>

#include "bench/engine/sound/xm/music_bench_support.h"
#include "engine/core/memory_file.h"
#include "engine/sound/xm/xm_file_reader.h"
#include "engine/sound/xm/xm_replayer.h"

namespace {

using musicbench::TwelveChannelModule;

class OneFile final : public Oz3::IFileSystem {
 public:
  std::unique_ptr<Oz3::IFile> Open(const std::string& path, const char*) override {
    return std::make_unique<Oz3::MemoryFile>(TwelveChannelModule(), path);
  }
};

// Keeps what a driver must keep to answer the player, and nothing else.
class NullDriver final : public Oz3::XmDriver {
 public:
  void SetTickCallback(void (*)()) override {}
  void SetTickPeriod(uint32_t) override {}
  void Play(uint8_t channel, int32_t, uint32_t) override { playing_[channel % 12] = true; }
  void Stop(uint8_t channel) override { playing_[channel % 12] = false; }
  void SetVolume(uint8_t, uint8_t volume) override { benchmark::DoNotOptimize(volume); }
  void SetPanning(uint8_t, uint8_t panning) override { benchmark::DoNotOptimize(panning); }
  void SetFrequency(uint8_t, uint32_t hertz) override {
    benchmark::DoNotOptimize(hertz);
    ++sounding;
  }
  bool IsPlaying(uint8_t channel) override { return playing_[channel % 12]; }
  int32_t UploadSample(const XmSampleUpload&) override { return next_++ % 100; }
  void FreeSample(int32_t) override {}
  void StopAll() override {
    for (bool& p : playing_) p = false;
  }
  uint32_t ChannelCount() override { return 268; }

  // Channel-ticks that reached the output, to show the module really plays.
  int64_t sounding = 0;

 private:
  bool playing_[12] = {};
  int32_t next_ = 0;
};

void BM_XmTick(benchmark::State& state) {
  static OneFile files;
  static Oz3::XmFileReader reader(&files);
  static NullDriver driver;
  static XmModule* module = [] {
    xm_set_memory_hooks(&Oz3::kXmHeapMemory);
    xm_set_lock_hooks(&Oz3::kXmNoLocks);
    xm_set_file_hooks(&reader);
    xm_set_driver(&driver);
    XmModule* m = xm_new_module();
    xm_load_module("bench.xm", m, true, true);
    return m;
  }();
  xm_set_module(module);
  xm_start();
  driver.sounding = 0;
  for (auto _ : state) xm_tick();
  state.counters["channels"] = benchmark::Counter(static_cast<double>(driver.sounding) / state.iterations());
  state.counters["realtime"] = musicbench::RealTime(state);
}

void BM_LibxmpFrameControl8kMono(benchmark::State& state) {
  musicbench::LibxmpFrames(state, 8000, XMP_FORMAT_MONO, XMP_INTERP_NEAREST);
}

}  // namespace

BENCHMARK(BM_XmTick);
BENCHMARK(BM_LibxmpFrameControl8kMono);
