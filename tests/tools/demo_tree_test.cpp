// The demo tree is the same bytes on every run: two writes into two folders hold the same
// files with the same contents, and nothing of the folder's own path leaks into them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/demo_tree.h"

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

}  // namespace
