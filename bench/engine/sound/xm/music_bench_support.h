// What the music benchmarks share: the 12-channel module they play, and libxmp playing
// it frame by frame (a frame is one tick, 20 ms of music at 125 BPM).
#pragma once

#include <benchmark/benchmark.h>
#include <xmp.h>

#include <cstdint>
#include <vector>

#include "tools/xm_writer.h"

namespace musicbench {

inline constexpr double kSecondsPerTick = 0.02;

inline const std::vector<uint8_t>& TwelveChannelModule() {
  static const std::vector<uint8_t> bytes = tools::WriteXm(tools::WideDemoModule(1));
  return bytes;
}

// Seconds of music per second of processor time.
inline benchmark::Counter RealTime(benchmark::State& state) {
  return benchmark::Counter(static_cast<double>(state.iterations()) * kSecondsPerTick, benchmark::Counter::kIsRate);
}

inline void LibxmpFrames(benchmark::State& state, int rate, int format, int interpolation) {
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
  state.counters["realtime"] = RealTime(state);
  xmp_end_player(c);
  xmp_release_module(c);
  xmp_free_context(c);
}

}  // namespace musicbench
