// Maps: preloading the 1001 generated files (log lines to a file and to /dev/null) beside
// reading the same files raw, and starting a 2 048-brick map with stacking beside copying
// it without the stacking links.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/headless.h"
#include "game/map_file.h"
#include "tools/map_writer.h"

using namespace Brixel;

namespace {

// The 1001 generated maps in a folder of their own, the working directory while the
// benchmarks run.
struct Folder {
  std::filesystem::path path;
  Folder() : path(std::filesystem::temp_directory_path() / ("oz-maps-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path / "Data/maps_pc");
    BrixelData::writeAllMaps((path / "Data/maps_pc").string());
    std::filesystem::current_path(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
const std::filesystem::path& MapFolder() {
  static const Folder folder;
  return folder.path;
}

// Standard output goes to path while the object lives.
class StdoutTo {
 public:
  explicit StdoutTo(const char* path) {
    std::fflush(stdout);
    saved_ = dup(1);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
  }
  ~StdoutTo() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

void PreloadAllMaps(benchmark::State& state, const char* log) {
  MapFolder();
  StdoutTo out(log);
  size_t bricks = 0;
  MapTable table;
  for (auto _ : state) {
    // Freeing the last run's bricks is no part of a start-up's preload.
    state.PauseTiming();
    table.clear();
    state.ResumeTiming();
    preloadMaps(table, nullptr);
    bricks = 0;
    for (const auto& m : table) bricks += m->brickCount();
    benchmark::DoNotOptimize(bricks);
  }
  state.counters["bricks"] = static_cast<double>(bricks);
}
void BM_PreloadAllMapsLogToFile(benchmark::State& state) {
  PreloadAllMaps(state, (MapFolder() / "preload.log").c_str());
}
void BM_PreloadAllMapsLogToDevNull(benchmark::State& state) { PreloadAllMaps(state, "/dev/null"); }
BENCHMARK(BM_PreloadAllMapsLogToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreloadAllMapsLogToDevNull)->Unit(benchmark::kMillisecond);

// The baseline: the same 1001 files read whole, nothing built.
void BM_ReadMapsRaw(benchmark::State& state) {
  MapFolder();
  for (auto _ : state) {
    size_t bytes = 0;
    for (int n = 1; n <= kMapCount; ++n) {
      std::ifstream in(mapFilePath(n), std::ios::binary);
      std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      bytes += b.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadMapsRaw)->Unit(benchmark::kMillisecond);

// 1 024 squares with a circle resting on each: 2 048 bricks, the snapshot's capacity.
std::unique_ptr<MapInfo> StackedMap() {
  auto m = std::make_unique<MapInfo>();
  for (int i = 0; i < 1024; ++i) {
    float x = -7.0f + 0.5f * static_cast<float>(i % 28), y = -7.0f + 0.35f * static_cast<float>(i / 28);
    auto square = makeMapBrick(0, x, y, 0, 0.5f);
    square->shape = std::make_unique<SegmentShape>(BoxF{x - 0.2f, y - 0.15f, 0.4f, 0.3f});
    m->bricks.push_back(std::move(square));
    auto top = makeMapBrick(45, x, y, 0.5f, 0.25f);
    top->shape = std::make_unique<CircleShape>(x, y, 0.1f);
    m->bricks.push_back(std::move(top));
  }
  return m;
}

void StartMap(benchmark::State& state, bool preview) {
  ScriptedHost host;
  game_Brixel_PC game{host};
  installBoard(game, StackedMap());
  for (auto _ : state) {
    game.clearBricks();
    game.startMap(1, false, preview);
    benchmark::DoNotOptimize(game.liveBricks.data());
  }
  state.counters["bricks"] = static_cast<double>(game.liveBricks.size());
}
void BM_StartMapStacked2048(benchmark::State& state) { StartMap(state, false); }
// The baseline: the same copies without linking the stacks (a thumbnail's start).
void BM_StartMapCopyOnly2048(benchmark::State& state) { StartMap(state, true); }
BENCHMARK(BM_StartMapStacked2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartMapCopyOnly2048)->Unit(benchmark::kMicrosecond);

}  // namespace
