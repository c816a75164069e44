// The save store's whole save (encode, the atomic write with its flush to disk, the
// read-back and decode) beside one plain write of the same 46 980 bytes, and the encode
// and decode alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/backup_save.h"
#include "shell/save_data.h"
#include "tools/save_image_writer.h"

namespace {

// The working directory for the run: a folder of its own below the temporary folder.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "oz_bench_save-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~BenchFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_, previous_;
};

SaveData& FullStore() {
  static SaveData store;
  store.reset();
  store.decodeImage(tools::SaveImageBytes(tools::FullSaveContent()));
  Oz3::SetBackupSaveSize(SaveData::kImageSize);
  return store;
}

void BM_SaveDataSave(benchmark::State& state) {
  BenchFolder folder;
  SaveData& store = FullStore();
  for (auto _ : state) {
    if (!store.save() || !store.lastSaveWritten()) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SaveData::kImageSize);
}

void BM_PlainWrite(benchmark::State& state) {
  BenchFolder folder;
  const std::vector<uint8_t> image = FullStore().encodeImage();
  for (auto _ : state) {
    std::FILE* f = std::fopen(SaveData::kFileName, "wb");
    if (!f || std::fwrite(image.data(), image.size(), 1, f) != 1)
      state.SkipWithError("write failed");
    if (f) std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SaveData::kImageSize);
}

void BM_EncodeDecode(benchmark::State& state) {
  SaveData& store = FullStore();
  for (auto _ : state) {
    std::vector<uint8_t> image = store.encodeImage();
    store.decodeImage(image);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SaveData::kImageSize);
}

BENCHMARK(BM_SaveDataSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
