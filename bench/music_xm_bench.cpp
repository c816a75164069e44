// The module player's cost per tick on a 12-channel module, side by side with libxmp
// playing the same module: once mixing at 44.1 kHz with linear interpolation (what a
// software player pays for a tick of audio), once at 8 kHz mono without interpolation
// (close to its control work alone). Each tick is 20 ms of music at 125 BPM; the
// realtime counter says how many seconds of music one second of processor time plays.
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <map>

#include "engine/memory_file.h"
#include "engine/sound/xm_file_reader.h"
#include "engine/sound/xm_replayer.h"
#include "tools/xm_writer.h"

namespace {

constexpr double kSecondsPerTick = 0.02;

// The demo tune twice over, the second copy an octave up: 12 channels.
const std::vector<uint8_t>& TwelveChannelModule() {
  static const std::vector<uint8_t> bytes = [] {
    tools::XmModuleDef m = tools::DemoModule(1);
    m.bpm = 125;
    m.channels = 12;
    for (tools::XmPatternDef& p : m.patterns) {
      tools::XmPatternDef wide(p.rows, 12);
      for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < 6; ++ch) {
          wide.At(row, ch) = p.At(row, ch);
          tools::XmCellDef up = p.At(row, ch);
          if (up.note >= 1 && up.note <= 84) up.note = static_cast<uint8_t>(up.note + 12);
          wide.At(row, ch + 6) = up;
        }
      }
      p = wide;
    }
    return tools::WriteXm(m);
  }();
  return bytes;
}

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
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSecondsPerTick, benchmark::Counter::kIsRate);
}

void LibxmpFrames(benchmark::State& state, int rate, int format, int interpolation) {
  xmp_context c = xmp_create_context();
  const std::vector<uint8_t>& bytes = TwelveChannelModule();
  if (xmp_load_module_from_memory(c, bytes.data(), static_cast<long>(bytes.size())) != 0) {
    state.SkipWithError("libxmp did not load the module");
    xmp_free_context(c);
    return;
  }
  xmp_start_player(c, rate, format);
  xmp_set_player(c, XMP_PLAYER_INTERP, interpolation);
  for (auto _ : state) xmp_play_frame(c);
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSecondsPerTick, benchmark::Counter::kIsRate);
  xmp_end_player(c);
  xmp_release_module(c);
  xmp_free_context(c);
}

void BM_LibxmpFrameMixed44k(benchmark::State& state) { LibxmpFrames(state, 44100, 0, XMP_INTERP_LINEAR); }
void BM_LibxmpFrameControl8kMono(benchmark::State& state) {
  LibxmpFrames(state, 8000, XMP_FORMAT_MONO, XMP_INTERP_NEAREST);
}

}  // namespace

BENCHMARK(BM_XmTick);
BENCHMARK(BM_LibxmpFrameMixed44k);
BENCHMARK(BM_LibxmpFrameControl8kMono);
