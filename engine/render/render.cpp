// The render facade. The render core is not built yet: the facade holds the device
// itself, and a frame's end only presents and clears.
#include "engine/render/render.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/process.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/device_choice.h"
#include "engine/screen.h"
#include "engine/window.h"

namespace Oz3 {
namespace {

ProcessGlobal<Render> gFacade;
// Never destroyed: the device outlives every exit-time destructor.
Device* gDevice = nullptr;

// The device option text is empty in this build, so every option keeps its default.
const char* const kDeviceOptions = "";
const char* const kShaderFolder = "Engine/shaders";

// The window layer's way to the device.
class FacadeWindowDevice final : public WindowDevice {
 public:
  void ChangeMode(const DisplayMode& mode) override {
    int width = mode.width, height = mode.height;
    gDevice->SetMode(mode.mode, width, height, GetWindowTitleText());
  }
  void GetViewportSize(int& width, int& height) override {
    float aspect;
    Oz3::GetViewportSize(width, height, aspect);
  }
};
FacadeWindowDevice gWindowDevice;

}  // namespace

Render& GetRender() { return *gFacade; }

void BuildRenderFacade() {
  gFacade.Build();
  gRender = gFacade.Get();
}

void DestroyRenderFacade() {
  gRender = nullptr;
  gFacade.Destroy();
}

Device* GetRenderDevice() { return gDevice; }

void GetViewportSize(int& width, int& height, float& aspect) {
  width = height = 0;
  aspect = 1.0f;
  if (!gDevice) return;
  gDevice->GetRenderTargetSize(nullptr, width, height);
  if (width > 0 && height > 0)
    aspect = gDevice->GetAspect() / (static_cast<float>(width) / static_cast<float>(height));
}

void Render::Init() {
  if (!gDevice) {
    std::string failure;
    gDevice = CreateRenderingDevice(kDeviceOptions, kShaderFolder, GetDisplayMode(),
                                    GetWindowTitleText(), failure);
    if (!gDevice) {
      std::fprintf(stderr, "Game: no rendering device could be started (%s).\n",
                   failure.c_str());
      RunShutdownSteps();
      std::fflush(stdout);
      std::exit(1);
    }
    SetWindowDevice(&gWindowDevice);
  }
  fade_ = 0;
}

void Render::BeginFrame(Image_low*) {}

void Render::EndFrame(bool present, bool clearColour, int, bool) {
  if (!gDevice) return;
  if (present) gDevice->Present();
  gDevice->Clear(0, 0, 0, clearColour, true);
}

void Render::SetCamera(const Matrix4&, const float*) {}

void Render::GetViewport(int& width, int& height, float& aspect) {
  if (GetVirtualScreenWidth() == 0 && gDevice) {
    GetViewportSize(width, height, aspect);
    SetVirtualScreenSize(width, height);
    return;
  }
  width = GetVirtualScreenWidth();
  height = GetVirtualScreenHeight();
  aspect = 1.0f;
}

void Render::GetTargetSize(int& width, int& height, float& aspect) {
  GetViewport(width, height, aspect);
}

float Render::GetAspect() { return gDevice ? gDevice->GetAspect() : 1.0f; }
void Render::SetFade(float amount, int) { fade_ = amount; }
void Render::DrawLine(const float*, const float*, const float*, const float*) {}

}  // namespace Oz3
