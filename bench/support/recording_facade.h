// The render facade over a recording device that records nothing, made the current
// renderer for the object's life: GUI and HUD work measured without a display.
#pragma once

#include "engine/render/irender.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "tests/support/recording_device.h"

namespace ozbench {

struct RecordingFacade {
  explicit RecordingFacade(int width = 1024, int height = 768) {
    device.logging = false;
    device.loadedSize = 4;
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
    render.InitWithCore(&core);
    previous = Oz3::gRender;
    Oz3::gRender = &render;
    Oz3::SetVirtualScreenSize(width, height);
  }
  ~RecordingFacade() {
    Oz3::gRender = previous;
    Oz3::SetVirtualScreenSize(0, 0);
  }
  RecordingFacade(const RecordingFacade&) = delete;
  RecordingFacade& operator=(const RecordingFacade&) = delete;

  // What the device keeps of loads and calls, dropped between iterations.
  void Forget() {
    device.loadedTextureFiles.clear();
    device.loadingNames.clear();
    device.calls.clear();
  }

  oztest::RecordingDevice device;
  CRender core{""};
  Oz3::Render render;
  Oz3::IRender* previous = nullptr;
};

}  // namespace ozbench
