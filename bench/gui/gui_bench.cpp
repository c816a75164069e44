// Reading a written 200-layer screen folder into its records, paths and tags beside
// reading the same bytes alone (the parse should cost no more than the read), and
// LookupText on a 2 000-key table, per lookup, beside the bare map search and copy.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/file.h"
#include "gui/layers_file.h"
#include "gui/markup_tag.h"
#include "gui/text_table.h"
#include "tools/screen_writer.h"

namespace {

// Writes the screen on the first call and afterwards just returns its folder: 40 groups of 5
// layers make the 200, plus one path of 50 points. The process id in the name keeps simultaneous
// runs apart.
const std::string& ScreenFolder() {
  static const std::string folder = [] {
    const std::string f = (std::filesystem::temp_directory_path() /
                           ("oz_bench_screen_" + std::to_string(getpid()))).string();
    tools::ScreenWriter writer(1024, 768);
    tools::ScreenLayer layer;
    layer.width = 64;
    layer.height = 32;
    layer.image.kind = tools::LayerImage::Kind::kNone;  // the pictures are not read here
    for (int group = 0; group < 40; ++group) {
      writer.BeginGroup("<button name=button_" + std::to_string(group) + " snap=right,bottom>");
      for (const char* state : {"<normal>", "<clicked>", "<over>", "<disabled>", "<label style=title>"}) {
        layer.name = state;
        layer.x = group * 10;
        layer.y = group * 5;
        writer.Layer(layer);
      }
      writer.EndGroup();
    }
    tools::ScreenPath path;
    path.name = "Path 1";
    tools::ScreenPathSegment segment;
    for (int i = 0; i < 50; ++i) segment.points.push_back({float(i), float(i * 2), 1, 2, 3, 4, 5});
    path.segments.push_back(segment);
    writer.Path(path);
    writer.Write(f);
    return f;
  }();
  // Deletes the folder at exit. Statics are destroyed in reverse order, so being declared after
  // folder means the string is still alive here; the error_code form reports a failed delete
  // without throwing from the destructor.
  static const struct Remover {
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } remover;
  return folder;
}

void BM_ScreenFolderReadAndParse(benchmark::State& state) {
  // Fetched ahead of the loop so that writing the files is not timed.
  const std::string folder = ScreenFolder();
  size_t tags = 0;
  for (auto _ : state) {
    LayersFile file;
    file.Load(folder);
    // What the screen makes of each record: its group path and name as one tag.
    for (const LayerRecord& r : file.layers) {
      MarkupTag tag;
      tag.Parse(r.groupPath.c_str());
      tag.Parse(r.name.c_str());
      // The sum is used after the loop, which keeps the compiler from dropping the parsing as
      // unused.
      tags += tag.Names().size();
    }
    benchmark::DoNotOptimize(file.layers.data());
  }
  benchmark::DoNotOptimize(tags);
  state.SetLabel("200 layers, 40 groups, 1 path");
}

void BM_ScreenFolderReadBytesOnly(benchmark::State& state) {
  const std::string folder = ScreenFolder();
  for (auto _ : state) {
    for (const char* name : {"/layers_QV.txt", "/paths.txt"}) {
      const std::string path = folder + name;
      // An absent file is skipped silently, so these names must match what the writer produces for
      // the baseline to read the same bytes.
      if (!Oz3::FileExists(path)) continue;
      std::string bytes(static_cast<size_t>(Oz3::GetFileSize(path)), '\0');
      Oz3::ReadFileAt(path, bytes.data(), bytes.size(), 0);
      benchmark::DoNotOptimize(bytes.data());
    }
  }
}

// Clears first because both lookup benchmarks share the table and the library may call each
// function several times. The keys run from KEY_0 to KEY_1999.
void FillTable() {
  TextTable.clear();
  for (int i = 0; i < 2000; ++i)
    TextTable["KEY_" + std::to_string(i)] = L"Score %d of %d for %s, time %f";
}

void BM_LookupText(benchmark::State& state) {
  FillTable();
  int i = 0;
  for (auto _ : state) {
    // The key is built inside the loop here and in BM_MapFindAndCopy alike, so that cost cancels
    // out when the two are compared.
    std::wstring text = LookupText("KEY_" + std::to_string(i++ % 2000), 12.5f, 100.0f, L"Ann", L"");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel("2000 keys, per lookup");
}

void BM_MapFindAndCopy(benchmark::State& state) {
  FillTable();
  int i = 0;
  for (auto _ : state) {
    const auto found = TextTable.find("KEY_" + std::to_string(i++ % 2000));
    // Needs no check against end(), because the modulus above matches the 2 000 keys FillTable
    // adds; change the two together.
    std::wstring text = found->second;
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel("baseline: the search and copy alone");
}

}  // namespace

// Each benchmark is registered next to its baseline, so the two appear one after the other in the
// results.
BENCHMARK(BM_ScreenFolderReadAndParse);
BENCHMARK(BM_ScreenFolderReadBytesOnly);
BENCHMARK(BM_LookupText);
BENCHMARK(BM_MapFindAndCopy);
