// Lookups that a node's key summary turns away before any key is compared: every key a
// node holds is still found, and near misses (another number, one byte more or less,
// another case) are not, in small nodes searched in order and in large indexed ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/scene/scene_container.h"
#include "tools/scene_writer.h"

namespace {

using tools::SceneContainerNode;

TEST(SceneContainerLookup, PresentKeysAreFoundAndNearMissesAreNot) {
  // Keys as records use them, of three node sizes: below, at and above the size searched
  // in file order.
  const std::vector<std::string> base = {"xyz", "normal", "uvw0", "weight0", "bone0", "a", "", "ab", "ba"};
  std::vector<std::vector<std::string>> present(3, base);
  for (int i = 0; present[1].size() < SceneFile::kLinearSearchFields; ++i)
    present[1].push_back("key" + std::to_string(i));
  for (int i = 0; present[2].size() < 3 * SceneFile::kLinearSearchFields; ++i)
    present[2].push_back("k" + std::to_string(i * 7));
  std::vector<SceneContainerNode> nodes(present.size());
  for (size_t n = 0; n < present.size(); ++n)
    for (size_t k = 0; k < present[n].size(); ++k)
      nodes[n].AddInt(present[n][k], static_cast<int32_t>(100 * n + k));
  const std::vector<uint8_t> bytes = tools::WriteSceneContainer(nodes);

  SceneFile file;
  ASSERT_TRUE(file.LoadInPlace(bytes));
  for (size_t n = 0; n < present.size(); ++n) {
    SCOPED_TRACE(n);
    const int node = static_cast<int>(n);
    for (size_t k = 0; k < present[n].size(); ++k) {
      const SceneFile::Field* field = file.FindField(node, present[n][k]);
      ASSERT_NE(field, nullptr) << present[n][k];
      int32_t value = -1;
      ASSERT_EQ(field->data.size(), 4u);
      std::memcpy(&value, field->data.data(), 4);
      EXPECT_EQ(value, static_cast<int32_t>(100 * n + k)) << present[n][k];
    }
    std::vector<std::string> misses = {"XYZ", "xy", "xyzz", "b", "aa", "A", "abc", "normaL"};
    for (int i = 1; i < 16; ++i)
      for (const char* prefix : {"uvw", "weight", "bone"}) misses.push_back(prefix + std::to_string(i));
    for (int i = 0; i < 400; ++i) misses.push_back("k" + std::to_string(i * 7 + 1));
    for (const std::string& key : misses) EXPECT_EQ(file.FindField(node, key), nullptr) << key;
  }
  // Nor does a node outside the container.
  EXPECT_EQ(file.FindField(3, "xyz"), nullptr);
  EXPECT_EQ(file.FindField(-1, ""), nullptr);
}

}  // namespace
