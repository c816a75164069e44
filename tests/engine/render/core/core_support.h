// The render core's test fixture: a core attached to a recording device, on the window,
// with a camera at the origin looking down -Z.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_model.h"

namespace oztest {

class CoreTest : public ::testing::Test {
 protected:
  CoreTest() {
    core.AttachDevice(&device);
    Oz3::PerspectiveDegrees(projection, 90.0f, 1.0f, 1.0f, 1000.0f);
    BeginFrame();
  }

  // The window target and the camera at the origin.
  void BeginFrame() {
    core.SetTarget(nullptr, 0, 1.0f);
    SetCamera(0, 0, 0);
  }
  void SetCamera(float x, float y, float z) {
    const float eye[3] = {x, y, z};
    const float view[12] = {1, 0, 0, -x, 0, 1, 0, -y, 0, 0, 1, -z};
    core.SetCamera(eye, projection, view);
  }
  void EndFrame(bool present = true) { core.RenderFrame(true, true, present); }

  // Submits a mesh of the model at a position, as the model's draw would.
  void Submit(TestModel& model, int mesh, float x, float y, float z, float alpha = 1.0f,
              float time = 0, const CRender::MaterialTextureOverride* overrides = nullptr,
              int overrideCount = 0) {
    RenderItem item;
    item.model = &model.object;
    item.mesh = mesh;
    item.colour[3] = alpha;
    item.time = time;
    core.AddModelNode(item, Translation(x, y, z), Matrix34::Identity(), overrides, overrideCount);
  }

  // The index buffers of the parts drawn, in order, one entry per draw.
  std::vector<DataBuffer*> DrawnParts() const {
    std::vector<DataBuffer*> out;
    for (const auto& d : device.draws) out.push_back(d.indices);
    return out;
  }

  RecordingDevice device;
  CRender core{""};
  Oz3::Matrix4 projection;
};

}  // namespace oztest
