// The lower layer's forwarding functions for the render core, and the device choice that
// creating the core runs.
#include "engine/render/lower_layer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/process.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/device_choice.h"
#include "engine/window/window.h"

namespace Oz3::Lower {
namespace {

Device* DeviceOf(CRender* core) { return core ? core->GetDevice() : nullptr; }

// Never destroyed: the device outlives the core and every exit-time destructor.
Device* gDevice = nullptr;

// The window layer's way to the device, once one runs.
class CoreWindowDevice final : public WindowDevice {
 public:
  void ChangeMode(const DisplayMode& mode) override {
    if (!gDevice) return;
    int width = mode.width, height = mode.height;
    if (gDevice->SetMode(mode.mode, width, height, GetWindowTitleText())) return;
    // The device went back to the mode it had; without even that there is nothing to
    // draw into.
    if (!GetGameWindow()) {
      std::fprintf(stderr, "Game: display mode %d (%d x %d) could not be set and no window is left.\n",
                   mode.mode, mode.width, mode.height);
      RunShutdownSteps();
      std::fflush(stdout);
      std::exit(1);
    }
  }
  void GetViewportSize(int& width, int& height) override {
    float aspect;
    GetCoreViewportSize(CRender::Current(), width, height, aspect);
  }
};
CoreWindowDevice gWindowDevice;

}  // namespace

CRender* CreateCore(const char* options, const char* shaderFolder, std::string& failure) {
  failure.clear();
  auto* core = new CRender(options);
  CRender::SetCurrent(core);
  Device* device = CreateRenderingDevice(options ? options : "", shaderFolder ? shaderFolder : "",
                                         GetDisplayMode(), GetWindowTitleText(), failure);
  if (device) {
    gDevice = device;
    core->AttachDevice(device);
    SetWindowDevice(&gWindowDevice);
  }
  return core;
}

void DestroyCore(CRender* core) {
  if (!core) return;
  if (CRender::Current() == core) SetWindowDevice(nullptr);
  delete core;
}

CRender* CurrentCore() { return CRender::Current(); }
Device* GetCoreDevice(CRender* core) { return DeviceOf(core); }

void SetCoreTarget(CRender* core, CRender::Image* image, float aspect, float pixelAspect) {
  core->SetTarget(image, aspect, pixelAspect);
}

void RenderCoreFrame(CRender* core, unsigned flags) {
  core->RenderFrame((flags & kClearColour) != 0, (flags & kClearDepth) != 0,
                    (flags & kPresent) != 0);
}

void SetCoreCamera(CRender* core, const float eye[3], const Matrix4& projection,
                   const float view[12]) {
  core->SetCamera(eye, projection, view);
}

void AddCoreLine(CRender* core, const float p1[3], const float p2[3], const float c1[4],
                 const float c2[4]) {
  core->AddLine(p1, p2, c1, c2);
}

float GetDeviceAspect(CRender* core) {
  Device* device = DeviceOf(core);
  return device ? device->GetAspect() : 1.0f;
}

void GetCoreViewportSize(CRender* core, int& width, int& height, float& aspect) {
  width = height = 0;
  aspect = 1.0f;
  Device* device = DeviceOf(core);
  if (!device) return;
  device->GetRenderTargetSize(nullptr, width, height);
  if (width > 0 && height > 0)
    aspect = device->GetAspect() / (static_cast<float>(width) / static_cast<float>(height));
}

}  // namespace Oz3::Lower
