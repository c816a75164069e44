// What a load may build from a file: records naming one record many times over make the
// loader copy what they name once per naming record, so the load holds what it builds to
// a multiple of the file's size and refuses a scene past it, with a line naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/scene/model.h"
#include "engine/render/scene/scene_records.h"
#include "tests/engine/render/scene/held_bytes.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/byte_writer.h"
#include "tools/shared_records_scene.h"
#include "tools/world_scene_writer.h"

namespace {

using tools::SharedRecordsShape;

constexpr uint64_t kFactor = SceneLimits::kBuildFactor;

// What a load may hold beyond its budget: the slack its records may take
// (SceneLimits::kHoldSlack), and a few fixed tables.
constexpr uint64_t kHeldMargin = SceneLimits::kHoldSlack + (uint64_t{256} << 10);

struct Built {
  bool ok = false;
  std::string printed;
  uint64_t fileBytes = 0;
  uint64_t peak = 0;  // the most the load held at once
};

// On a thread of its own, which finds none of the storage a thread keeps between loads.
Built BuildFile(CRender::Object& model, const std::string& path, uint32_t caps = 0) {
  Built out;
  out.fileBytes = std::filesystem::file_size(path);
  std::thread([&] {
    testing::internal::CaptureStdout();
    oztest::ResetHeldPeak();
    out.ok = model.BuildScene(path, caps);
    out.peak = oztest::HeldPeak();
    out.printed = testing::internal::GetCapturedStdout();
  }).join();
  return out;
}

Built BuildShape(CRender::Object& model, const oztest::TempDir& dir, const SharedRecordsShape& shape,
                 uint32_t caps = 0) {
  const std::string path = dir.file("crafted.3dn");
  EXPECT_TRUE(tools::WriteFile(path, tools::WriteSharedRecordsScene(shape)));
  return BuildFile(model, path, caps);
}

// Each way of naming one record many times: the file is a few hundred kilobytes or less,
// what it names would take many times the budget. The load stops before it holds more than
// the budget, says so naming the file, and leaves the model empty.
TEST(SceneBudget, AScenePastItsBudgetIsRefusedWithALineNamingTheFile) {
  struct Case {
    const char* what;
    SharedRecordsShape shape;
    uint64_t maxFileBytes = 200 * 1024;
  };
  const Case cases[] = {
      {"meshes naming one vertex buffer", {.meshes = 4000, .vertices = 3000}},
      {"meshes naming one triangle buffer", {.meshes = 4000, .triangles = 3000}},
      {"nodes naming one mesh's track", {.nodes = 2000, .frames = 1000}},
      {"a chain of nodes naming one mesh's track", {.nodes = 200, .frames = 1000, .chained = true}},
      // Records the load makes itself, for every mesh and node, count as well.
      {"many meshes naming one small vertex buffer", {.meshes = 5000, .vertices = 12}, 400 * 1024},
      {"many meshes naming one vertex buffer", {.meshes = 20000, .vertices = 12000}, 400 * 1024},
      {"many nodes naming one long track", {.nodes = 4000, .frames = 2500}, 600 * 1024},
  };
  oztest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t caps : {0u, static_cast<uint32_t>(kCapsDeviceSkinning)}) {
      CRender::Object model;
      const Built built = BuildShape(model, dir, c.shape, caps);
      EXPECT_FALSE(built.ok);
      EXPECT_LT(built.fileBytes, c.maxFileBytes);
      EXPECT_LE(built.peak, kFactor * built.fileBytes + kHeldMargin)
          << built.peak << " bytes held at most, from " << built.fileBytes;
      std::printf("%s: %llu bytes held at most from %llu, %.1f times\n", c.what,
                  static_cast<unsigned long long>(built.peak), static_cast<unsigned long long>(built.fileBytes),
                  double(built.peak) / double(built.fileBytes));
      const std::string line = "Load(" + dir.file("crafted.3dn") + "): the scene would build more than " +
                               std::to_string(kFactor * built.fileBytes) + " bytes (" + std::to_string(kFactor) +
                               " times its size); it is not loaded\n";
      EXPECT_NE(built.printed.find(line), std::string::npos) << built.printed.substr(0, 400);
      EXPECT_FALSE(model.IsLoaded());
      EXPECT_TRUE(model.nodes.empty() && model.meshes.empty() && model.vertexBuffers.empty());
      EXPECT_EQ(model.builtBytes, 0u);
    }
  }
}

// What is charged is what the load builds: for every mesh its vertices at its layouts' sizes
// (a shared vertex buffer copied first) and its own indices, for every node its track's
// keys. A scene that shares within the budget loads, and counts exactly that.
TEST(SceneBudget, ASharingSceneWithinItsBudgetLoadsAndCountsWhatItBuilt) {
  const SharedRecordsShape shape{.meshes = 6, .vertices = 200, .triangles = 50, .nodes = 5, .frames = 30};
  oztest::TempDir dir;
  CRender::Object model;
  const Built built = BuildShape(model, dir, shape);
  ASSERT_TRUE(built.ok) << built.printed;
  // The tracked mesh and the six sharing ones draw the one buffer (the dummy at 0 has no
  // vertices): a copy of its positions (12 bytes each) and 32-byte vertices of a position
  // and an empty normal; 12 bytes of indices a triangle. Thirty keys of 50 bytes a node.
  const uint64_t perMesh = uint64_t{shape.vertices} * (12 + 32) + uint64_t{shape.triangles} * 12;
  const uint64_t expected = (shape.meshes + 1) * perMesh + static_cast<uint64_t>(shape.nodes) * shape.frames * 50;
  EXPECT_EQ(model.builtBytes, expected);
  EXPECT_LE(model.builtBytes, kFactor * built.fileBytes);
  EXPECT_LE(built.peak, kFactor * built.fileBytes + kHeldMargin);
  ASSERT_EQ(model.meshes.size(), 2u + shape.meshes);
  EXPECT_EQ(model.meshes.back().parts.at(0).indices.size(), 3u * shape.triangles);
}

// The game's own scenes build far less than the budget: the factor leaves them room.
TEST(SceneBudget, TheDemoTreesScenesBuildFarBelowTheBudget) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteWorldScenes(dir.file("Data")));
  int scenes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string path = entry.path().string();
    std::string lower = path;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".3dn") != 0) continue;
    CRender::Object model;
    const Built built = BuildFile(model, path);
    ASSERT_TRUE(built.ok) << path;
    EXPECT_LE(model.builtBytes * 8, kFactor * built.fileBytes)
        << path << ": " << model.builtBytes << " bytes built from " << built.fileBytes;
    EXPECT_LE(built.peak, kFactor * built.fileBytes + kHeldMargin) << path;
    std::printf("%s: %llu bytes built from %llu, %.2f times\n", entry.path().filename().c_str(),
                static_cast<unsigned long long>(model.builtBytes), static_cast<unsigned long long>(built.fileBytes),
                double(model.builtBytes) / double(built.fileBytes));
    ++scenes;
  }
  EXPECT_EQ(scenes, 14);
}

}  // namespace
