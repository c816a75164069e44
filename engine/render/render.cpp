// The render facade. The render core and its devices are not built yet: frames go nowhere.
#include "engine/render/render.h"

#include "engine/process.h"
#include "engine/screen.h"

namespace Oz3 {
namespace {
ProcessGlobal<Render> gFacade;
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

void Render::Init() { fade_ = 0; }

void Render::BeginFrame(Image_low*) {}
void Render::EndFrame(bool, bool, int, bool) {}
void Render::SetCamera(const Matrix4&, const float*) {}

void Render::GetViewport(int& width, int& height, float& aspect) {
  width = GetVirtualScreenWidth();
  height = GetVirtualScreenHeight();
  aspect = 1.0f;
}

void Render::GetTargetSize(int& width, int& height, float& aspect) {
  GetViewport(width, height, aspect);
}

float Render::GetAspect() { return 1.0f; }
void Render::SetFade(float amount, int) { fade_ = amount; }
void Render::DrawLine(const float*, const float*, const float*, const float*) {}

}  // namespace Oz3
