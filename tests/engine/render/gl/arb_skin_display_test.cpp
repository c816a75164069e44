// A skinned scene on the test display, on both OpenGL devices: loaded into device
// buffers, drawn at two animation times, its box shows where its bone has moved it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/core/crender.h"
#include "engine/render/scene/model.h"
#include "tests/support/device_scene.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/scene_author.h"
#include "tools/scene_writer.h"

namespace {

const testing::Environment* const kObjects =
    testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

using oztest::DeviceScene;

constexpr int kWidth = 200, kHeight = 100;

// A red box skinned wholly to one bone, whose node stands still at frame 0, two to the
// right at frame 1, and back at frame 2. The mesh's own node never moves.
tools::SceneFiles SkinnedBox() {
  tools::SceneAuthor author;
  const int red = author.AddMaterial("red", {1, 0, 0});
  const int bone = author.AddNode("bone", 0, 0,
                                  {Matrix34::Identity(), tools::TranslationMatrix(2, 0, 0),
                                   Matrix34::Identity()});
  author.AddMesh("box", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, red));
  tools::SceneFiles files = author.Finish();
  SceneModel& s = files.model;
  s.bones.resize(2);
  s.bones[1].node = bone;
  s.bones[1].inv0_matrix = Matrix34ToFile(Matrix34::Identity());
  s.bones[1].matrix = s.nodes[bone].matrix;
  s.nodes[bone].bone = 1;
  SceneMesh& mesh = s.meshes.back();
  mesh.is_skined = 1;
  SceneVertexBuffer& vb = s.vertexBuffers[s.triangleBuffers[mesh.trianglebuffer].vertexbuffer];
  vb.bone[0].assign(vb.xyz.size(), 1);
  vb.weight[0].assign(vb.xyz.size(), 1.0f);
  return files;
}

bool Red(int x, int y) {
  const oztest::Pixel p = oztest::ReadBackPixel(x, y);
  return p.r > 40 && p.g < p.r / 4 && p.b < p.r / 4;
}

class SkinnedDisplay : public testing::TestWithParam<DeviceScene::Kind> {};

TEST_P(SkinnedDisplay, ASkinnedSceneShowsItsVerticesWhereItsBoneMovesThem) {
  DeviceScene scene(GetParam());
  ASSERT_TRUE(scene.Open(kWidth, kHeight));
  CRender& core = scene.core();
  oztest::TempDir dir;
  const std::string path = dir.file("skinned.3dn");
  ASSERT_TRUE(tools::WriteScene(path, SkinnedBox()));
  auto model = std::make_unique<CRender::Object>();
  testing::internal::CaptureStdout();
  const bool loaded = model->Load(path, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded) << out;
  const ModelMesh& box = model->meshes[model->nodes[model->FindNode("box")].index];
  ASSERT_EQ(box.cpuSkinned, 1);

  // The box 6 in front of the camera: at frame 0 it covers the middle, at frame 1 it stands
  // two to the right, some 7 to 30 pixels right of the middle, and the middle is empty; at
  // frame 2 it is back.
  struct Case {
    float time;
    bool middle, right;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, false}}) {
    SCOPED_TRACE(c.time);
    core.SetTarget(nullptr, 0, 1.0f);
    Oz3::Matrix4 projection;
    Oz3::PerspectiveDegrees(projection, 90.0f, float(kWidth) / kHeight, 0.5f, 100.0f);
    const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    core.SetCamera(eye, projection, view);
    Matrix34 place = Matrix34::Identity();
    place.m[11] = -6;
    const float white[4] = {1, 1, 1, 1};
    model->Draw(place, c.time, nullptr, 0, nullptr, nullptr, 0, white);
    core.RenderFrame(false, true, false);
    oztest::Finish();
    EXPECT_EQ(Red(kWidth / 2, kHeight / 2), c.middle);
    EXPECT_EQ(Red(kWidth / 2 + 20, kHeight / 2), c.right);
    EXPECT_FALSE(Red(5, kHeight / 2));
    core.SetTarget(nullptr, 0, 1.0f);
    core.RenderFrame(true, true, true);  // cleared for the next
  }
  ASSERT_TRUE(model->Unload());
}

INSTANTIATE_TEST_SUITE_P(BothDevices, SkinnedDisplay,
                         testing::Values(DeviceScene::Kind::kFixed, DeviceScene::Kind::kArb),
                         [](const testing::TestParamInfo<DeviceScene::Kind>& info) {
                           return info.param == DeviceScene::Kind::kArb ? "Arb" : "Fixed";
                         });

}  // namespace
