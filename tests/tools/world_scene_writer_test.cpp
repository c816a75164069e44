// The world scenes as the game loads them: every file the demo tree holds passes the lint
// and loads through the model handles into a render core on the recording device, with
// the layers, camera nodes and track lengths the game's drawing relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/core/crender.h"
#include "engine/render/model_handle.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/scene_lint.h"
#include "tools/world_scene_writer.h"

namespace {

// Scenes load only into a render core with a device; the core lives to the end, as models
// may be freed after it.
struct Core {
  Core() {
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
  }
  oztest::RecordingDevice device;
  CRender core{""};
};
Core& TheCore() {
  static Core* core = new Core;
  return *core;
}

class WorldScenes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TheCore();
    dir = new oztest::TempDir;
    ASSERT_TRUE(tools::WriteWorldScenes(dir->file("Data")));
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  static std::string Path(const std::string& name) { return dir->file("Data/" + name); }
  static std::string WorldPath(int w, const char* kind) {
    return Path("data_pc/W" + std::to_string(w) + "_" + kind + ".3DN");
  }

  std::unique_ptr<Oz3::Model> Load(const std::string& path) {
    auto model = std::make_unique<Oz3::Model>();
    testing::internal::CaptureStdout();
    bool loaded = model->Load(path.c_str(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded) << path;
    EXPECT_TRUE(model->IsReady()) << path;
    return model;
  }
  // The layer of a named node, -1 when it is missing.
  static int LayerOf(Oz3::Model& model, const char* name) {
    int node = model.FindNode(name);
    Oz3::ObjectNodeInfo info;
    if (node < 0 || !model.GetObject()->GetNodeInfo(node, info)) return -1;
    return info.partCount >= 0 ? info.layer : -2;  // -2: there, but no mesh
  }

  static oztest::TempDir* dir;
};
oztest::TempDir* WorldScenes::dir = nullptr;

TEST_F(WorldScenes, EveryFileOfTheDemoTreePassesTheLint) {
  std::vector<std::string> files = {Path("fx.3dn"), Path("sun.3dn")};
  for (int w = 1; w <= 4; ++w)
    for (const char* kind : {"backgrounds", "elements", "boards"}) files.push_back(WorldPath(w, kind));
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    std::vector<std::string> problems = tools::LintSceneFile(f);
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST_F(WorldScenes, BackgroundsHoldTheBoardLayersAndBothCameras) {
  for (int w = 1; w <= 4; ++w) {
    SCOPED_TRACE(w);
    auto model = Load(WorldPath(w, "backgrounds"));
    // 100 frames: the intro is sampled at frames 1 to 100.
    EXPECT_GE(model->GetFrameCount(), 100);
    for (int v = 0; v < 4; ++v) {
      std::string n = std::to_string(v);
      EXPECT_EQ(LayerOf(*model, ("board_bg_" + n).c_str()), v);
      EXPECT_EQ(LayerOf(*model, ("board_border_" + n).c_str()), v + 4);
      EXPECT_EQ(LayerOf(*model, ("surroundings_" + n).c_str()), v + 8);
    }
    // The game camera: the eye in the matrix's last column, the view along the first.
    const tools::GameCameraPose pose = tools::GameCamera(w);
    float m[16], fov = 0;
    model->GetCamera(1.0f, "Camera002", m, &fov, 1.0f);
    EXPECT_NEAR(m[3], pose.eye[0], 1e-3f);
    EXPECT_NEAR(m[7], pose.eye[1], 1e-3f);
    EXPECT_NEAR(m[11], pose.eye[2], 1e-3f);
    float d[3] = {pose.target[0] - pose.eye[0], pose.target[1] - pose.eye[1], pose.target[2] - pose.eye[2]};
    float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(m[0], d[0] / len, 1e-3f);
    EXPECT_NEAR(m[4], d[1] / len, 1e-3f);
    EXPECT_NEAR(m[8], d[2] / len, 1e-3f);
    EXPECT_GT(m[10], 0.5f);  // up is mostly scene +z
    EXPECT_NEAR(fov, pose.fovDegrees, 1e-2f);  // at aspect 1 the vertical equals the horizontal
    // The intro starts far off and lands on the game camera: its last key is the game
    // camera's, so the last intro frame (99.5, between the last two keys) is next to it.
    // Frame 100 wraps to the first key, which is why the game camera takes over there.
    float start[16], end[16];
    model->GetCamera(1.0f, "Camera001", start, nullptr, 1.0f);
    model->GetCamera(99.5f, "Camera001", end, nullptr, 1.0f);
    EXPECT_GT(std::fabs(start[11] - m[11]) + std::fabs(start[7] - m[7]), 5.0f);
    for (int i : {3, 7, 11}) EXPECT_NEAR(end[i], m[i], 0.05f) << i;
    for (int i : {0, 4, 8}) EXPECT_NEAR(end[i], m[i], 0.01f) << i;
  }
}

TEST_F(WorldScenes, ElementsHaveOneMeshPerElementOnItsLayer) {
  auto model = Load(WorldPath(1, "elements"));
  for (int id = 0; id < 75; ++id) EXPECT_EQ(LayerOf(*model, ("element_" + std::to_string(id)).c_str()), id);
  EXPECT_EQ(model->GetFrameCount(), tools::kElementFrames);
}

TEST_F(WorldScenes, BoardsHoldEveryPartOfThePartTable) {
  const std::pair<const char*, int> parts[] = {
      {"paddle_normal_small", 0}, {"paddle_normal_normal", 1}, {"paddle_normal_big", 2},
      {"paddle_magn_small", 3},   {"paddle_magn_normal", 4},   {"paddle_magn_big", 5},
      {"weapon_rocket", 6},       {"weapon_laser", 8},         {"weapon_laser_ammo", 9},
      {"weapon_mgun", 10},        {"weapon_mgun_ammo", 11},    {"ball_normal_normal", 12},
      {"ball_spike", 13},         {"ball_super", 14},          {"ball_bomb", 15},
      {"ball_normal_big", 16},    {"ball_normal_small", 17},   {"bonus_normal_ball", 18},
      {"bonus_three_balls", 19},  {"bonus_spike_ball", 20},    {"bonus_super_ball", 21},
      {"bonus_bomb", 22},         {"bonus_bigger_balls", 23},  {"bonus_smaller_balls", 24},
      {"bonus_faster_balls", 25}, {"bonus_slower_balls", 26},  {"bonus_wider_paddle", 27},
      {"bonus_narrower_paddle", 28}, {"bonus_magnet_paddle", 29}, {"bonus_rocket_launcher", 30},
      {"bonus_laser", 31},        {"bonus_machine_gun", 32},   {"bonus_wall", 33},
      {"bonus_shake", 34},        {"bonus_end_level", 35},     {"bonus_score", 36},
      {"wall_DS", 37},            {"wall_PC", 38},             {"weapon_rocket_ammo", 39},
      {"bonus_life", 40}};
  for (int w = 1; w <= 4; ++w) {
    SCOPED_TRACE(w);
    auto model = Load(WorldPath(w, "boards"));
    for (const auto& [name, layer] : parts) EXPECT_EQ(LayerOf(*model, name), layer) << name;
    // The laser beam's frame runs to 20: 21 keys.
    EXPECT_EQ(model->GetFrameCount(), tools::kBoardFrames);
  }
}

TEST_F(WorldScenes, FxHasAnExplosionForEveryColourValue) {
  auto model = Load(Path("fx.3dn"));
  EXPECT_GE(model->GetFrameCount(), 50);
  for (int v = 0; v <= 78; ++v) EXPECT_EQ(LayerOf(*model, ("burst_" + std::to_string(v)).c_str()), v);
  auto sun = Load(Path("sun.3dn"));
  EXPECT_GE(LayerOf(*sun, "sun"), 0);
}

TEST(WorldPalettes, EveryWorldLooksDifferent) {
  for (int a = 1; a <= 4; ++a)
    for (int b = a + 1; b <= 4; ++b) {
      int differ = 0;
      for (int id = 0; id < 75; ++id) differ += tools::ElementColour(a, id) != tools::ElementColour(b, id);
      EXPECT_EQ(differ, 75) << a << " " << b;
      // The games' animated elements are the world's trigger animation ids.
      for (int id = 0; id < 75; ++id)
        if (tools::ElementAnimates(a, id)) EXPECT_FALSE(tools::ElementAnimates(b, id)) << id;
    }
}

}  // namespace
