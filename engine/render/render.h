// The render facade, Oz3::Render: the one implementation of IRender.
#pragma once

#include "engine/render/irender.h"

class Device;

namespace Oz3 {

class Render final : public IRender {
 public:
  // On the first call chooses and starts the rendering device, which opens the window in
  // the recorded display mode. When no device starts the process ends with a message
  // and status 1.
  void Init();

  void BeginFrame(Image_low* target) override;
  void EndFrame(bool present, bool clearColour, int ignored, bool ignoredFlag) override;
  void SetCamera(const Matrix4& projection, const float view[12]) override;
  void GetViewport(int& width, int& height, float& aspect) override;
  void GetTargetSize(int& width, int& height, float& aspect) override;
  float GetAspect() override;
  void SetFade(float amount, int ignored) override;
  void DrawLine(const float p1[4], const float p2[4], const float c1[4],
                const float c2[4]) override;

 private:
  float fade_ = 0;
};

// The one facade, built by the start-up table (which also points gRender at it).
Render& GetRender();
void BuildRenderFacade();
void DestroyRenderFacade();

// The device Render::Init started; null before. It lives until the process ends.
Device* GetRenderDevice();
// The window render target's size, and the device aspect over width / height.
void GetViewportSize(int& width, int& height, float& aspect);

}  // namespace Oz3
