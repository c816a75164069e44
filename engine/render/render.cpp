// The render facade: it starts the render core and the device, and frames the drawing on
// the screen through the core.
#include "engine/render/render.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/process.h"
#include "engine/render/crender.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/device_choice.h"
#include "engine/render/image.h"
#include "engine/render/model.h"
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

Render::Render() = default;
Render::~Render() = default;

void Render::Init() {
  if (!core_) {
    // The sizes the facade was built with against those the lower layer reports.
    const LowerLayerSizes built = {static_cast<int>(sizeof(CRender)),
                                   static_cast<int>(sizeof(CRender::Object)),
                                   static_cast<int>(sizeof(CRender::Image))};
    CheckLowerLayerSizes(built, CRender::GetLowerLayerSizes());
    core_ = std::make_unique<CRender>(kDeviceOptions);
    CRender::SetCurrent(core_.get());
  }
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
    core_->AttachDevice(gDevice);
  }
  fade_ = 0;
}

void Render::BeginFrame(Image_low* target) {
  target_ = target;
  if (!core_) return;
  // Image targets arrive with the bitmap objects; until then such a frame has no target
  // and draws nothing.
  if (!target) core_->SetTarget(nullptr, 0, 1.0f);
}

void Render::EndFrame(bool present, bool clearColour, int, bool) {
  if (!core_) return;
  if (target_ && present)
    core_->RenderFrame(false, true, true);
  else
    core_->RenderFrame(clearColour, true, present);
}

void Render::SetCamera(const Matrix4& projection, const float view[12]) {
  if (!core_) return;
  Matrix4 inverse;
  for (int i = 0; i < 12; ++i) inverse.m[i] = view[i];
  inverse.m[15] = 1;
  inverse.Invert();
  const float eye[3] = {inverse.m[3], inverse.m[7], inverse.m[11]};
  core_->SetCamera(eye, projection, view);
}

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
void Render::DrawLine(const float p1[4], const float p2[4], const float c1[4],
                      const float c2[4]) {
  if (core_) core_->AddLine(p1, p2, c1, c2);
}

}  // namespace Oz3
