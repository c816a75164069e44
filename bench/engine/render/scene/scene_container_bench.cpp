// Parsing the scene container: many small fields, and one large mesh field, against a
// memcpy of the same bytes (the floor any parser that copies its input has to pay).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/render/scene/scene_container.h"
#include "tools/scene_writer.h"

namespace {

// About 100 000 fields of 4 to 64 bytes over 5 000 nodes, like the keys of records.
const std::vector<uint8_t>& SmallFields() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<tools::SceneContainerNode> nodes(5000);
    for (size_t n = 0; n < nodes.size(); ++n)
      for (int f = 0; f < 20; ++f)
        nodes[n].Add("key_" + std::to_string(f), std::vector<uint8_t>(4 + (n + f) % 61, uint8_t(f)));
    return tools::WriteSceneContainer(nodes);
  }();
  return bytes;
}

// One vertex array of 16 MB.
const std::vector<uint8_t>& LargeMesh() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<tools::SceneContainerNode> nodes(1);
    nodes[0].Add("xyz", std::vector<uint8_t>(16 << 20, 7));
    return tools::WriteSceneContainer(nodes);
  }();
  return bytes;
}

void Parse(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  SceneFile file;
  for (auto _ : state) {
    bool ok = file.LoadFromMemory(bytes);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(file.FindField(0, "xyz"));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Copy(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out(bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_SceneParseSmallFields(benchmark::State& state) { Parse(state, SmallFields()); }
void BM_MemcpySmallFields(benchmark::State& state) { Copy(state, SmallFields()); }
void BM_SceneParseLargeMesh(benchmark::State& state) { Parse(state, LargeMesh()); }
void BM_MemcpyLargeMesh(benchmark::State& state) { Copy(state, LargeMesh()); }

BENCHMARK(BM_SceneParseSmallFields);
BENCHMARK(BM_MemcpySmallFields);
BENCHMARK(BM_SceneParseLargeMesh);
BENCHMARK(BM_MemcpyLargeMesh);

}  // namespace
