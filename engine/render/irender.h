// The engine's public drawing interface; its one implementation, Oz3::Render, is reached
// through gRender.
#pragma once

#include "engine/matrix.h"

namespace Oz3 {

class Image_low;

class IRender {
 public:
  virtual void BeginFrame(Image_low* target) = 0;
  virtual void EndFrame(bool present, bool clearColour, int ignored, bool ignoredFlag) = 0;
  virtual void SetCamera(const Matrix4& projection, const float view[12]) = 0;
  virtual ~IRender() = default;
  // The virtual screen size and aspect 1.0, or the window's when no virtual size is set.
  virtual void GetViewport(int& width, int& height, float& aspect) = 0;
  virtual void GetTargetSize(int& width, int& height, float& aspect) = 0;
  virtual float GetAspect() = 0;
  virtual void ReservedA(int, int, int, int) {}
  virtual void ReservedB(int) {}
  virtual void SetFade(float amount, int ignored) = 0;
  virtual void DrawLine(const float p1[4], const float p2[4], const float c1[4],
                        const float c2[4]) = 0;
  virtual void ReservedC(int) {}
  virtual bool IsReady() { return true; }
  virtual bool CheckReady() { return IsReady(); }
  virtual void ReservedD(int) {}
};

// Null until the start-up table builds the render facade.
extern IRender* gRender;

}  // namespace Oz3
