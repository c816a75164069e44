// Small sequential reads, as the scene, image and sound readers make them: the file
// layer's read-ahead against the C library's buffered stream over the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/file.h"

namespace {

// Writes one scratch file the first time it is asked for, then reads it to the end in fixed-size
// chunks through each route and reports bytes per second. Both loops open the file inside the
// timed region, so each figure includes that cost as well as the reads.
const std::string& BenchFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "oz_bench_file.bin").string();
    // 8 << 20 is 8,388,608 bytes, so a pass in chunks of 4 takes 2,097,152 reads to cover the
    // file.
    std::vector<char> bytes(8 << 20, 'x');
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }();
  return path;
}

void BM_FileLayerSmallReads(benchmark::State& state) {
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<char> buf(chunk);
  uint64_t total = 0;
  for (auto _ : state) {
    auto f = Oz3::GetFileSystem().Open(BenchFile(), "r");
    while (uint64_t n = f->Read(buf.data(), chunk)) total += n;
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

void BM_StdioSmallReads(benchmark::State& state) {
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<char> buf(chunk);
  uint64_t total = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(BenchFile().c_str(), "rb");
    while (size_t n = std::fread(buf.data(), 1, chunk, f)) total += n;
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

BENCHMARK(BM_FileLayerSmallReads)->Arg(4)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_StdioSmallReads)->Arg(4)->Arg(64)->Arg(1024)->Arg(65536);

}  // namespace
