// Scenes load only into a render core with a device: every scene test shares one core on
// a recording device, current for the whole test program.
#include <gtest/gtest.h>

#include "tests/engine/render/scene/scene_support.h"

namespace oztest {
namespace {

class SceneCoreEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { SceneCore(); }
  void TearDown() override { CRender::SetCurrent(nullptr); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SceneCoreEnvironment);

}  // namespace

SceneTestCore& SceneCore() {
  static SceneTestCore* core = new SceneTestCore;  // lives to the end: models may outlive tests
  return *core;
}

}  // namespace oztest
