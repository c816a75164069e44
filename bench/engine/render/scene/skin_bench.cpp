// CPU skinning throughput in vertices per second, plain and SSE kernels, at 1 000, 10 000
// and 100 000 vertices of a 24-bone palette, beside memcpy of the same vertex records as
// the memory-bound limit. Each writes the loader's layout: position and normal, 32 bytes a
// vertex, 16-byte aligned.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/render/scene/model.h"
#include "engine/render/scene/model_skin.h"

namespace {

// Skins the same pseudo-random vertices with each kernel and copies them with memcpy, so the three
// rates can be compared directly. Workload builds the input, the palette and the output buffer
// before timing starts, and its fixed seed gives every run of one size identical data. Finish
// turns the iteration count into vertex and byte rates.
constexpr int kBones = 24;

struct Workload {
  std::vector<SkinVertex> vertices;
  std::vector<Matrix34> palette;
  // The buffer comes from std::aligned_alloc, so it has to be released with free and not delete[].
  std::unique_ptr<uint8_t[], decltype(&::free)> out{nullptr, &::free};
  Skinning::Destination to;

  explicit Workload(size_t count) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-1, 1);
    // Both bounds are inclusive, so indices run from 0 to 23 and stay inside the palette.
    std::uniform_int_distribution<int32_t> bone(0, kBones - 1);
    palette.resize(kBones);
    for (Matrix34& m : palette)
      for (float& e : m.m) e = value(random);
    vertices.resize(count);
    for (SkinVertex& v : vertices) {
      for (int c = 0; c < 4; ++c) {
        v.position[c] = value(random);
        v.normal[c] = value(random);
        // Four equal weights sum to 1, and every vertex blends four influences.
        v.weights[c] = 0.25f;
        v.bones[c] = bone(random);
      }
    }
    // Room for the memcpy baseline's 64-byte records too.
    out.reset(static_cast<uint8_t*>(std::aligned_alloc(16, count * sizeof(SkinVertex))));
    to.base = out.get();
    // Vertex i has its position at 32 * i and its normal 16 bytes later: vertex 3 uses offsets 96
    // and 112. Both remain multiples of 16 from an aligned base.
    to.stride = 32;
    to.normalOffset = 16;
  }
};

void Finish(benchmark::State& state, size_t count) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
  // Bytes are counted as source records for all three benchmarks, although the kernels write only
  // 32 bytes per vertex.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * sizeof(SkinVertex)));
}

void BM_SkinPlain(benchmark::State& state) {
  Workload w(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    Skinning::SkinPlain(w.vertices.data(), w.vertices.size(), w.palette.data(), kBones, w.to);
    benchmark::DoNotOptimize(w.out.get());
    benchmark::ClobberMemory();
  }
  Finish(state, w.vertices.size());
}

void BM_SkinSse(benchmark::State& state) {
  Workload w(static_cast<size_t>(state.range(0)));
  // SkinSse is called directly below, so this check confirms that the chooser would pick the
  // aligned kernel for this palette and destination.
  if (Skinning::ChooseKernel(w.palette.data(), true, w.to) != Skinning::Kernel::kSseAligned) {
    state.SkipWithError("the layout does not take the aligned SSE kernel");
    return;
  }
  for (auto _ : state) {
    Skinning::SkinSse(w.vertices.data(), w.vertices.size(), w.palette.data(), kBones, w.to, true);
    benchmark::DoNotOptimize(w.out.get());
    benchmark::ClobberMemory();
  }
  Finish(state, w.vertices.size());
}

void BM_MemcpyVertices(benchmark::State& state) {
  Workload w(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::memcpy(w.out.get(), w.vertices.data(), w.vertices.size() * sizeof(SkinVertex));
    benchmark::DoNotOptimize(w.out.get());
    benchmark::ClobberMemory();
  }
  Finish(state, w.vertices.size());
}

BENCHMARK(BM_SkinPlain)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_SkinSse)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_MemcpyVertices)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
