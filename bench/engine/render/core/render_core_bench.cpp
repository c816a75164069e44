// The render core's cost per item: a frame of 200 or 2000 submitted parts (submission,
// sorting, culling, light and material binding, drawing through a recording device that
// records nothing) beside a plain std::sort of the same records; and the frame arena
// beside std::pmr::monotonic_buffer_resource serving a frame's mix of requests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory_resource>
#include <random>
#include <vector>

#include "tests/support/test_model.h"

namespace {

constexpr int kMaterials = 24;

// A model of `count` meshes over kMaterials materials (a quarter of them blended), placed
// around the camera so that some fall outside the view, lit by six lights.
struct Scene {
  explicit Scene(int count) : model(device) {
    device.logging = false;
    for (int m = 0; m < kMaterials; ++m)
      model.AddMaterial(std::to_string(m),
                        m % 4 == 3 ? ModelMaterial::kAlphaBlended : ModelMaterial::kOpaque);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-40.0f, 40.0f);
    for (int i = 0; i < count; ++i) {
      model.AddMesh(static_cast<int>(random() % kMaterials));
      placements.push_back(
          oztest::Translation(spread(random), spread(random), spread(random) - 30));
    }
    core.AttachDevice(&device);
    Oz3::PerspectiveDegrees(projection, 60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
  }

  void Frame() {
    core.SetTarget(nullptr, 0, 1.0f);
    const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    core.SetCamera(eye, projection, view);
    ModelLight light;
    const float colour[3] = {1, 1, 1};
    for (int l = 0; l < 6; ++l)
      core.AddLight(&model.object, oztest::Translation(10.0f * l - 30, 5, -30), colour, light);
    RenderItem item;
    item.model = &model.object;
    for (size_t i = 0; i < placements.size(); ++i) {
      item.mesh = static_cast<int>(i);
      core.AddModelNode(item, placements[i], Matrix34::Identity(), nullptr, 0);
    }
    core.RenderFrame(true, true, true);
  }

  oztest::RecordingDevice device;
  oztest::TestModel model;
  CRender core{""};
  Oz3::Matrix4 projection;
  std::vector<Matrix34> placements;
};

void BM_CoreFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Frame();
  benchmark::DoNotOptimize(scene.device.drawCount);
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoreFrame)->Arg(200)->Arg(2000);

// The same records, as the core queues them, sorted by material and model alone.
void BM_StdSortOfTheRecords(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  scene.core.SetTarget(nullptr, 0, 1.0f);
  RenderItem item;
  item.model = &scene.model.object;
  for (size_t i = 0; i < scene.placements.size(); ++i) {
    item.mesh = static_cast<int>(i);
    scene.core.AddModelNode(item, scene.placements[i], Matrix34::Identity(), nullptr, 0);
  }
  std::vector<RenderItem> records = scene.core.OpaqueItems();
  records.insert(records.end(), scene.core.TranslucentItems().begin(),
                 scene.core.TranslucentItems().end());
  std::vector<RenderItem> work;
  for (auto _ : state) {
    work = records;
    std::sort(work.begin(), work.end(), [](const RenderItem& a, const RenderItem& b) {
      std::less<const void*> before;
      if (a.material != b.material) return before(a.material, b.material);
      return before(a.model, b.model);
    });
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StdSortOfTheRecords)->Arg(200)->Arg(2000);

// A frame's requests: override arrays for a tenth of 2000 parts, bone palettes of 40
// bones for 30 skinned draws, 300 transformed 2D quads.
template <class Allocate>
void FrameRequests(Allocate&& allocate) {
  for (int i = 0; i < 2000; ++i) {
    if (i % 10 == 0) benchmark::DoNotOptimize(allocate(16 * (1 + i % 3), 8));
    if (i % 66 == 0) benchmark::DoNotOptimize(allocate(48 * 40, 16));
    if (i % 7 == 0) benchmark::DoNotOptimize(allocate(80, 16));
  }
}

void BM_FrameArena(benchmark::State& state) {
  CRender::FrameArena arena;
  for (auto _ : state) {
    FrameRequests([&](size_t size, size_t alignment) { return arena.Alloc(size, alignment); });
    arena.Reset();
  }
}
BENCHMARK(BM_FrameArena);

// A resource per frame: libstdc++'s release() keeps the grown buffer size, so a reused
// resource would ask for ever larger buffers.
void BM_PmrMonotonicBuffer(benchmark::State& state) {
  for (auto _ : state) {
    std::pmr::monotonic_buffer_resource resource(65536);
    FrameRequests(
        [&](size_t size, size_t alignment) { return resource.allocate(size, alignment); });
    resource.release();
  }
}
BENCHMARK(BM_PmrMonotonicBuffer);

}  // namespace
