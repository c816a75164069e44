// The render facade, Oz3::Render: the one implementation of IRender.
#pragma once

#include <memory>

#include "engine/render/irender.h"

class Device;
class CRender;

namespace Oz3 {

class Render final : public IRender {
 public:
  Render();
  ~Render() override;

  // On the first call checks the lower layer's sizes, creates the render core, then
  // chooses and starts the rendering device, which opens the window in the recorded
  // display mode, and hands it to the core. When no device starts the process ends with
  // a message and status 1.
  void Init();
  // Null before Init.
  CRender* GetCore() const { return core_.get(); }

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
  std::unique_ptr<CRender> core_;
  Image_low* target_ = nullptr;  // null for the screen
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
