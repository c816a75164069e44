// The demo tree is the same bytes on every run: two writes into two folders hold the same
// files with the same contents, and nothing of the folder's own path leaks into them. Its
// gameplay effects decode as the game's sound loader reads them, each its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cmath>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "engine/core/file.h"
#include "engine/sound/ogg_loader.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_tree.h"
#include "tools/gameplay_sound_writer.h"

namespace {

namespace fs = std::filesystem;

// Every file below root by its relative path, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST(DemoTree, TwoWritesIntoTwoFoldersAreTheSameBytes) {
  oztest::TempDir a, b;
  // Folders of different depth, so that a path written into a file shows.
  const fs::path second = b.path() / "deeper" / "tree";
  ASSERT_TRUE(tools::WriteDemoTree(a.path().string()));
  ASSERT_TRUE(tools::WriteDemoTree(second.string()));
  const auto first = Files(a.path()), other = Files(second);
  ASSERT_GT(first.size(), 1000u);  // the maps alone are 1001 files
  for (const auto& [path, bytes] : first) {
    const auto match = other.find(path);
    if (match == other.end()) {
      ADD_FAILURE() << path << " is written only once";
      continue;
    }
    if (match->second == bytes) continue;
    size_t at = 0;
    while (at < bytes.size() && at < match->second.size() && bytes[at] == match->second[at]) ++at;
    ADD_FAILURE() << path << " differs from byte " << at << " (sizes " << bytes.size() << ", "
                  << match->second.size() << ")";
  }
  for (const auto& [path, bytes] : other)
    if (!first.count(path)) ADD_FAILURE() << path << " is written only once";
}

struct Heard {
  std::string file;
  int channels = 0, rate = 0;
  std::vector<float> samples;
  // Sign changes per second: about twice a tone's pitch, high for noise.
  double Crossings() const {
    int n = 0;
    for (size_t i = 1; i < samples.size(); ++i) n += (samples[i] < 0.0f) != (samples[i - 1] < 0.0f);
    return samples.empty() ? 0.0 : static_cast<double>(n) * rate / samples.size();
  }
  double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0.0; }
};

Heard Decode(const std::string& path) {
  Heard h;
  h.file = path;
  Oz3::OggLoader loader;
  std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
  if (!file || !loader.OpenFile(file.release(), true)) return h;
  int format = 0, count = 0;
  loader.GetFormat(format, h.channels, h.rate, count);
  if (h.channels != 1 || count <= 0) return h;
  h.samples.resize(static_cast<size_t>(count));
  void* planes[1] = {h.samples.data()};
  h.samples.resize(static_cast<size_t>(loader.ReadPlanar(planes, count)));
  return h;
}

TEST(DemoTree, TheThirteenGameplayEffectsDecodeAndEachIsItsOwn) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteGameplaySounds(dir.path().string()));
  const std::vector<tools::InterfaceSound> sounds = tools::GameplaySounds();
  ASSERT_EQ(sounds.size(), 13u);
  std::vector<Heard> heard;
  for (const tools::InterfaceSound& sound : sounds) {
    const Heard h = Decode(dir.file(sound.file));
    ASSERT_EQ(h.channels, 1) << sound.file;
    EXPECT_EQ(h.rate, tools::kInterfaceSoundRate) << sound.file;
    EXPECT_GT(h.Seconds(), 0.03) << sound.file;
    EXPECT_LT(h.Seconds(), 1.0) << sound.file;
    float peak = 0.0f;
    for (float s : h.samples) peak = std::fmax(peak, std::fabs(s));
    EXPECT_GT(peak, 0.2f) << sound.file << " is too quiet to hear";
    heard.push_back(h);
  }
  for (size_t a = 0; a < heard.size(); ++a)
    for (size_t b = a + 1; b < heard.size(); ++b) {
      const double ca = heard[a].Crossings(), cb = heard[b].Crossings();
      const bool pitch = std::fabs(ca - cb) > 0.15 * std::fmax(ca, cb);
      const bool length = std::fabs(heard[a].Seconds() - heard[b].Seconds()) > 0.015;
      EXPECT_TRUE(pitch || length) << heard[a].file << " and " << heard[b].file << " sound alike";
    }
}

}  // namespace
