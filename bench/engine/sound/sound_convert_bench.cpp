// Sample conversions in MB/s of source data against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/sound/sample_convert.h"
#include "engine/sound/sound_loader.h"

namespace {

constexpr size_t kSamples = 1 << 20;

void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = kSamples * static_cast<size_t>(state.range(0));
  std::vector<uint8_t> in(bytes, 1), out(bytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy)->Arg(1)->Arg(2)->Arg(4);

// Arguments: source code, target code.
void BM_Convert(benchmark::State& state) {
  const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
  const size_t inSize = Oz3::GetBitsPerSample(from) / 8, outSize = Oz3::GetBitsPerSample(to) / 8;
  std::vector<uint8_t> in(kSamples * inSize), out(kSamples * outSize);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 31);
  if (from >= 5) {
    auto* f = reinterpret_cast<float*>(in.data());
    for (size_t i = 0; i < kSamples; ++i) f[i] = static_cast<float>(i % 2001) / 1000.0f - 1.0f;
  }
  for (auto _ : state) {
    Oz3::ConvertSamples(in.data(), from, out.data(), to, kSamples);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Convert)
    ->Args({1, 3})   // unsigned 8 -> signed 16 (WAV effects)
    ->Args({2, 1})   // signed 8 -> unsigned 8 (module samples)
    ->Args({3, 4})   // byte swap
    ->Args({5, 3})   // float -> signed 16 (Ogg streams)
    ->Args({3, 5})
    ->Args({5, 1});

}  // namespace
