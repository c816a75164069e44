// The render core on the real OpenGL device on the test display: its frames reach the
// window, and an item the device has no pass for is skipped without harm.
#include <gtest/gtest.h>

#include "engine/render/gl/device_gl_fixed.h"
#include "tests/engine/render/core/core_support.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"

namespace {

const testing::Environment* const kObjects =
    testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

TEST(RenderCoreDisplay, FramesDrawThroughTheOpenGLDevice) {
  Oz3::ResetWindowLayerForTesting();
  Device_GL_fixed device("");
  int width = 200, height = 100;
  ASSERT_TRUE(device.SetMode(1, width, height, L""));
  ASSERT_TRUE(device.Init(0));
  CRender core("");
  core.AttachDevice(&device);
  // Each frame clears for the next; the first frame starts on what the window had.
  core.SetTarget(nullptr, 0, 1.0f);
  core.RenderFrame(true, true, false);

  // An item that the device has nothing to draw for (untextured and wholly transparent;
  // its buffers are not the device's), and a red line across the middle of the screen in
  // front of the camera.
  oztest::RecordingDevice memory;
  oztest::TestModel model(memory);
  const int material = model.AddMaterial("m");
  model.Material(material).opacity = 0;
  int mesh = model.AddMesh(material);
  model.object.users = 1;
  core.SetTarget(nullptr, 0, 1.0f);
  Oz3::Matrix4 projection;
  Oz3::PerspectiveDegrees(projection, 90.0f, 2.0f, 1.0f, 100.0f);
  const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  core.SetCamera(eye, projection, view);
  core.AddModelInUse(&model.object);
  RenderItem item;
  item.model = &model.object;
  item.mesh = mesh;
  core.AddModelNode(item, oztest::Translation(0, 0, -5), Matrix34::Identity(), nullptr, 0);
  const float from[3] = {-20, 0, -5}, to[3] = {20, 0, -5}, red[4] = {1, 0, 0, 1};
  core.AddLine(from, to, red, red);
  // Not presented, and only depth cleared after it: the back buffer keeps the frame.
  core.RenderFrame(false, true, false);
  const oztest::Pixel p = oztest::ReadBackPixel(100, 50);
  EXPECT_GT(p.r, 100);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(model.object.users, 0);
  EXPECT_TRUE(core.OpaqueItems().empty());

  // A presented frame clears the window for the next.
  core.SetTarget(nullptr, 0, 1.0f);
  core.RenderFrame(true, true, true);
  EXPECT_EQ(oztest::ReadBackPixel(100, 50).r, 0);
  Oz3::ResetWindowLayerForTesting();
}

}  // namespace
