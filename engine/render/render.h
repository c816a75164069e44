// The render facade, Oz3::Render: the one implementation of IRender.
#pragma once

#include "engine/render/irender.h"

namespace Oz3 {

class Render final : public IRender {
 public:
  // Creates the render core and the rendering device on its first call.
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

}  // namespace Oz3
