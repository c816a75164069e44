// The render facade, Oz3::Render: the one implementation of IRender. It starts the render
// core and the device, frames the drawing on the screen or on a render-target image,
// holds the camera, draws the full-screen fade and queues debug lines, all through the
// lower layer (lower_layer.h).
#pragma once

#include "engine/window/debug_menu.h"
#include "engine/render/core/crender.h"
#include "engine/render/irender.h"

class Device;

namespace Oz3 {

class Render final : public IRender {
 public:
  Render();
  ~Render() override;
  Render(const Render&) = delete;
  Render& operator=(const Render&) = delete;

  // On the first call checks the lower layer's sizes and creates the render core, which
  // chooses and starts the rendering device; the device opens the window in the recorded
  // display mode. When no device starts the process ends with a message and status 1.
  // Every call sets the fade to 0 and fills the two fade images.
  void Init();
  // Init on a core made elsewhere (a test's, on a recording device), not owned.
  void InitWithCore(CRender* core);
  // Null before Init.
  CRender* GetCore() const { return core_; }

  void BeginFrame(Image_low* target) override;
  void EndFrame(bool present, bool clearColour, int ignored, bool ignoredFlag) override;
  void SetCamera(const Matrix4& projection, const float view[12]) override;
  void GetViewport(int& width, int& height, float& aspect) override;
  void GetTargetSize(int& width, int& height, float& aspect) override;
  float GetAspect() override;
  void SetFade(float amount, int ignored) override;
  void DrawLine(const float p1[4], const float p2[4], const float c1[4],
                const float c2[4]) override;

  float GetFade() const { return fade_; }
  // The frame's target; null on the screen and between frames.
  Image_low* GetTarget() const { return target_; }
  // The camera last given.
  const Matrix4& GetProjection() const { return projection_; }
  const float* GetView() const { return view_; }
  // The switches the debug menu shows and toggles.
  DebugSettings& GetDebugSettings() { return Oz3::GetDebugSettings(); }

 private:
  // Fade 0, and the black and the white fade image filled.
  void PrepareFades();

  Matrix4 projection_;
  float view_[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  CRender* core_ = nullptr;
  bool ownsCore_ = false;
  Image_low* target_ = nullptr;
  float fade_ = 0;
  CRender::Image* blackFade_ = nullptr;
  CRender::Image* whiteFade_ = nullptr;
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
