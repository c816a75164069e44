// Loading a world-sized scene into the model core, in memory and in full onto a device
// that keeps its buffers in memory, against reading its bytes; and node transforms down
// parent chains of depth 1, 8 and 32, against the same number of plain matrix products.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/render/core/crender.h"
#include "engine/render/scene/model.h"
#include "engine/render/scene/scene_container.h"
#include "tests/support/recording_device.h"
#include "tools/scene_author.h"

namespace {

std::string Name(const char* format, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// About the size of a world's elements scene: 60 layers of bricks, each a few meshes with
// 30 frames of animation, a camera and lights.
const std::string& WorldScene() {
  static const std::string path = [] {
    tools::SceneAuthor author;
    int m = author.AddMaterial("brick", {1, 0.5f, 0}, "brick.png");
    for (int layer = 0; layer < 60; ++layer) {
      std::vector<Matrix34> spin;
      for (int f = 0; f <= 30; ++f) spin.push_back(tools::PlacementMatrix(float(layer), 0, 0, 0.2f * float(f % 30)));
      int group = author.AddNode(Name("element%d", layer), 0, layer, spin);
      for (int part = 0; part < 4; ++part)
        author.AddMesh(Name("e%d_%d", layer, part), group, layer,
                       std::vector<Matrix34>(31, tools::TranslationMatrix(float(layer), float(part), 0)),
                       tools::BoxMesh(0.5f, 0.25f, 0.25f, m), std::vector<float>(31, 1.0f));
    }
    author.AddLight("sun", 0, 0, std::vector<Matrix34>(31, tools::TranslationMatrix(0, 0, 50)), {1, 1, 1});
    std::string p = (std::filesystem::temp_directory_path() / "oz_bench_world.3dn").string();
    tools::WriteScene(p, author.Finish());
    return p;
  }();
  return path;
}

// The load prints a progress line per call; the benchmark's own output must stay readable.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    std::fclose(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

void BM_SceneLoadWorld(benchmark::State& state) {
  const std::string& path = WorldScene();
  QuietStdout quiet;
  for (auto _ : state) {
    CRender::Object model;
    benchmark::DoNotOptimize(model.BuildScene(path));
  }
}

// The whole load: in memory, then the buffers onto the device; the unload is not timed.
void BM_SceneLoadWorldOnDevice(benchmark::State& state) {
  const std::string& path = WorldScene();
  QuietStdout quiet;
  oztest::RecordingDevice device;
  device.logging = false;
  CRender core("");
  core.AttachDevice(&device);
  CRender::SetCurrent(&core);
  for (auto _ : state) {
    CRender::Object model;
    benchmark::DoNotOptimize(model.Load(path, nullptr));
    state.PauseTiming();
    model.Unload();
    state.ResumeTiming();
  }
  CRender::SetCurrent(nullptr);
}

void BM_ReadWorldBytes(benchmark::State& state) {
  const std::string& path = WorldScene();
  std::vector<uint8_t> bytes;
  for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(path, bytes));
}

// A chain of animated nodes, each 31 frames.
CRender::Object& Chain(int depth) {
  static std::map<int, std::unique_ptr<CRender::Object>> chains;
  auto& model = chains[depth];
  if (!model) {
    tools::SceneAuthor author;
    int parent = 0;
    for (int d = 1; d <= depth; ++d) {
      std::vector<Matrix34> track;
      for (int f = 0; f <= 30; ++f) track.push_back(tools::PlacementMatrix(float(d), float(f), 0, 0.01f * float(d * f)));
      parent = author.AddNode(Name("n%d", d), parent, 0, track);
    }
    std::string path = (std::filesystem::temp_directory_path() / Name("oz_bench_chain%d.3dn", depth)).string();
    tools::WriteScene(path, author.Finish());
    model = std::make_unique<CRender::Object>();
    QuietStdout quiet;
    // The transforms need the model in memory only.
    model->BuildScene(path);
  }
  return *model;
}

void BM_NodeTransform(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  CRender::Object& model = Chain(depth);
  Matrix34 out;
  float time = 0;
  for (auto _ : state) {
    model.GetNodeTransform(depth, time, out);
    benchmark::DoNotOptimize(out);
    time += 0.37f;
    if (time > 29) time = 0;
  }
}

void BM_PlainProducts(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::vector<Matrix34> matrices(depth, tools::PlacementMatrix(1, 2, 3, 0.5f));
  for (auto _ : state) {
    Matrix34 out = matrices[0];
    for (int d = 1; d < depth; ++d) out = MultiplyMatrix34(matrices[d], out);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(BM_SceneLoadWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoadWorldOnDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWorldBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeTransform)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_PlainProducts)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
