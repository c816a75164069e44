// The engine's public drawing interface; its one implementation, Oz3::Render, is reached
// through gRender.
#pragma once

#include "engine/math/matrix.h"

namespace Oz3 {

class Image_low;
class Bitmap;

class IRender {
 public:
  // Starts a frame on a render-target image, or on the screen for null.
  virtual void BeginFrame(Image_low* target) = 0;
  // Draws the fade, then the frame. Presenting a frame on an image instead marks the image
  // to be cleared when its next frame begins.
  virtual void EndFrame(bool present, bool clearColour, int ignored, bool ignoredFlag) = 0;
  // A row-major projection and a 3x4 view; the eye is where the view's inverse puts it.
  virtual void SetCamera(const Matrix4& projection, const float view[12]) = 0;
  virtual ~IRender() = default;
  // The virtual screen size and aspect 1.0, or the window's when no virtual size is set.
  virtual void GetViewport(int& width, int& height, float& aspect) = 0;
  // The frame's target image's size and aspect 1.0; GetViewport on the screen.
  virtual void GetTargetSize(int& width, int& height, float& aspect) = 0;
  // The target image's width / height; the window's on the screen.
  virtual float GetAspect() = 0;
  virtual void ReservedA(int, int, int, int) {}
  virtual void ReservedB(int) {}
  // -1 to 1: negative fades to black, positive to white, 0 shows the frame as drawn.
  virtual void SetFade(float amount, int ignored) = 0;
  // A 3D line segment with a colour at each end, drawn with the frame's scene.
  virtual void DrawLine(const float p1[4], const float p2[4], const float c1[4],
                        const float c2[4]) = 0;
  virtual void ReservedC(int) {}
  virtual bool IsReady() { return true; }
  virtual bool CheckReady() { return IsReady(); }
  virtual void ReservedD(int) {}

  // ---- Built on the operations above ---------------------------------------------------
  void BeginScreenFrame() { BeginFrame(nullptr); }
  // A frame drawn into the bitmap's active image (the screen while it has none).
  void BeginBitmapFrame(Bitmap* bitmap);
  void FinishFrame(bool present, bool clearColour, int ignored, bool ignoredFlag) {
    EndFrame(present, clearColour, ignored, ignoredFlag);
  }
  // A look-at view and a perspective projection with the frame's aspect (the aspect given
  // is ignored), passed to SetCamera.
  void SetCameraLookAt(const float eye[3], const float centre[3], const float up[3],
                       float fovDegrees, float ignoredAspect, float nearZ, float farZ);
  // SetCameraLookAt with near 0.1 and far 3000.
  void SetCameraLookAtFloats(float eyeX, float eyeY, float eyeZ, float centreX, float centreY,
                             float centreZ, float upX, float upY, float upZ, float fovDegrees,
                             float ignoredAspect);
};

// Null until the start-up table builds the render facade.
extern IRender* gRender;

}  // namespace Oz3
