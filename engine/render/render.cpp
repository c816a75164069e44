// The render facade: it starts the render core and the device, frames the drawing on the
// screen or on an image through the core, and draws the fade over each frame.
#include "engine/render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/process.h"
#include "engine/render/bitmap.h"
#include "engine/render/core/image.h"
#include "engine/render/image_low.h"
#include "engine/render/lower_layer.h"
#include "engine/render/scene/model.h"
#include "engine/window/input.h"
#include "engine/window/screen.h"

namespace Oz3 {

IRender* gRender = nullptr;

namespace {

ProcessGlobal<Render> gFacade;

// The device option text is empty in this build, so every option keeps its default.
const char* const kDeviceOptions = "";
const char* const kShaderFolder = "Engine/shaders";

// The fade images are 1 by 1 RGBA textures.
constexpr int kFadeTextureFormat = 2;
constexpr int kFadeBlendMode = 1;

// Stored with the virtual size when the window's size stands in for it.
float gVirtualAspect = 1.0f;

// The input state measures pointer positions in the running renderer's viewport.
bool FacadePointerSpace(int& width, int& height, float& aspect) {
  if (!gRender) return false;
  gRender->GetViewport(width, height, aspect);
  aspect = gRender->GetAspect();
  return true;
}

}  // namespace

Render& GetRender() { return *gFacade; }

void BuildRenderFacade() {
  gFacade.Build();
  gRender = gFacade.Get();
  SetPointerSpaceSource(FacadePointerSpace);
}

void DestroyRenderFacade() {
  SetPointerSpaceSource(nullptr);
  gRender = nullptr;
  gFacade.Destroy();
}

Device* GetRenderDevice() { return Lower::GetCoreDevice(Lower::CurrentCore()); }

void GetViewportSize(int& width, int& height, float& aspect) {
  Lower::GetCoreViewportSize(Lower::CurrentCore(), width, height, aspect);
}

Render::Render() { projection_.SetIdentity(); }

Render::~Render() {
  Lower::DestroyImage(blackFade_);
  Lower::DestroyImage(whiteFade_);
  if (ownsCore_) Lower::DestroyCore(core_);
}

void Render::Init() {
  if (!core_) {
    // No start-up size check: the object layer holds the lower layer's objects through
    // pointers, not as blocks of a fixed size, and both are built together.
    std::string failure;
    core_ = Lower::CreateCore(kDeviceOptions, kShaderFolder, failure);
    ownsCore_ = true;
    if (!Lower::GetCoreDevice(core_)) {
      std::fprintf(stderr, "Game: no rendering device could be started (%s).\n",
                   failure.c_str());
      RunShutdownSteps();
      std::fflush(stdout);
      std::exit(1);
    }
  }
  PrepareFades();
}

void Render::InitWithCore(CRender* core) {
  if (ownsCore_) Lower::DestroyCore(core_);
  core_ = core;
  ownsCore_ = false;
  PrepareFades();
}

void Render::PrepareFades() {
  fade_ = 0;
  if (!blackFade_) blackFade_ = Lower::ConstructImage();
  if (!whiteFade_) whiteFade_ = Lower::ConstructImage();
  static constexpr uint8_t kBlack[4] = {0, 0, 0, 255}, kWhite[4] = {255, 255, 255, 255};
  Lower::CreateImageTexture(blackFade_, kFadeTextureFormat, 1, 1, kBlack);
  Lower::CreateImageTexture(whiteFade_, kFadeTextureFormat, 1, 1, kWhite);
}

// ---- Frames --------------------------------------------------------------------------

void Render::BeginFrame(Image_low* target) {
  target_ = target;
  if (!core_) return;
  CRender::Image* texture = target ? target->GetTextureObject() : nullptr;
  Lower::SetCoreTarget(core_, texture, 0, 1.0f);
  if (target && target->NeedsClear()) {
    // A frame of its own clears the image, since the core clears after drawing.
    Lower::RenderCoreFrame(core_, Lower::kClearColour | Lower::kClearDepth);
    target->SetNeedsClear(false);
    Lower::SetCoreTarget(core_, texture, 0, 1.0f);
  }
}

void Render::EndFrame(bool present, bool clearColour, int, bool) {
  if (core_) {
    if (fade_ != 0) {
      // Screen units run 0 to 1; the rectangle covers any screen shape.
      const float colour[4] = {1, 1, 1, std::fabs(fade_)};
      Lower::DrawImageRect(fade_ > 0 ? whiteFade_ : blackFade_, -5, -5, 10, 10, colour,
                           kFadeBlendMode);
    }
    unsigned flags = Lower::kClearDepth;
    if (target_ && present) {
      target_->SetNeedsClear(true);
      flags |= Lower::kPresent;
    } else {
      if (clearColour) flags |= Lower::kClearColour;
      if (present) flags |= Lower::kPresent;
    }
    Lower::RenderCoreFrame(core_, flags);
  }
  // Forgotten at once: the image may be freed before the next frame begins.
  target_ = nullptr;
}

void IRender::BeginBitmapFrame(Bitmap* bitmap) {
  BeginFrame(bitmap ? bitmap->GetActiveImage() : nullptr);
}

// ---- Camera ----------------------------------------------------------------------------

void Render::SetCamera(const Matrix4& projection, const float view[12]) {
  projection_ = projection;
  std::copy(view, view + 12, view_);
  if (!core_) return;
  Matrix4 inverse;
  for (int i = 0; i < 12; ++i) inverse.m[i] = view[i];
  inverse.m[15] = 1;
  inverse.Invert();
  const float eye[3] = {inverse.m[3], inverse.m[7], inverse.m[11]};
  Lower::SetCoreCamera(core_, eye, projection, view);
}

void IRender::SetCameraLookAt(const float eye[3], const float centre[3], const float up[3],
                              float fovDegrees, float, float nearZ, float farZ) {
  const float aspect = GetAspect();
  float view[12];
  LookAt3x4(view, {eye[0], eye[1], eye[2]}, {centre[0], centre[1], centre[2]},
            {up[0], up[1], up[2]});
  Matrix4 projection;
  PerspectiveDegrees(projection, fovDegrees, aspect, nearZ, farZ);
  SetCamera(projection, view);
}

void IRender::SetCameraLookAtFloats(float eyeX, float eyeY, float eyeZ, float centreX,
                                    float centreY, float centreZ, float upX, float upY,
                                    float upZ, float fovDegrees, float ignoredAspect) {
  const float eye[3] = {eyeX, eyeY, eyeZ}, centre[3] = {centreX, centreY, centreZ},
              up[3] = {upX, upY, upZ};
  SetCameraLookAt(eye, centre, up, fovDegrees, ignoredAspect, 0.1f, 3000.0f);
}

// ---- Sizes -----------------------------------------------------------------------------

void Render::GetViewport(int& width, int& height, float& aspect) {
  if (GetVirtualScreenWidth() == 0 && Lower::GetCoreDevice(core_)) {
    Lower::GetCoreViewportSize(core_, width, height, aspect);
    SetVirtualScreenSize(width, height);
    gVirtualAspect = aspect;
    return;
  }
  width = GetVirtualScreenWidth();
  height = GetVirtualScreenHeight();
  aspect = gVirtualAspect;
}

void Render::GetTargetSize(int& width, int& height, float& aspect) {
  if (!target_) {
    GetViewport(width, height, aspect);
    return;
  }
  Lower::GetImageTextureSize(target_->GetTextureObject(), width, height);
  aspect = 1.0f;
}

float Render::GetAspect() {
  if (!target_) return Lower::GetDeviceAspect(core_);
  int width = 0, height = 0;
  target_->GetSize(width, height);
  return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

// ---- Fade and lines --------------------------------------------------------------------

void Render::SetFade(float amount, int) { fade_ = amount; }

void Render::DrawLine(const float p1[4], const float p2[4], const float c1[4],
                      const float c2[4]) {
  if (core_) Lower::AddCoreLine(core_, p1, p2, c1, c2);
}

}  // namespace Oz3
