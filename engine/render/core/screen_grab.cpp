// The screen grab that feeds refraction: a copy of what the current target shows so far,
// in a texture that only grows, at most twice a frame.
#include "engine/render/core/crender.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/texture_formats.h"

namespace {

constexpr uint32_t kCapsAnyTextureSize = 512;

}  // namespace

bool CRender::EnsureGrabTexture(int width, int height, DeviceTexture*& grab, int& outWidth,
                                int& outHeight) {
  if (grab) {
    int w = 0, h = 0;
    device_->GetTextureInfo(grab, &w, &h, nullptr);
    if (w >= width && h >= height) {
      outWidth = w;
      outHeight = h;
      return false;
    }
    device_->DestroyTexture(grab);
  }
  if (!(device_->GetCaps() & kCapsAnyTextureSize)) {
    width = static_cast<int>(Oz3::NextPowerOfTwo(static_cast<uint32_t>(width)));
    height = static_cast<int>(Oz3::NextPowerOfTwo(static_cast<uint32_t>(height)));
  }
  grab = device_->CreateTexture(kTextureRgbaAlt, width, height, nullptr, DeviceTexture::kNoMipmaps,
                                nullptr);
  outWidth = grab ? width : 0;
  outHeight = grab ? height : 0;
  return true;
}

void CRender::GrabScreen() {
  if (!parameters_.screenBackground) return;
  int width = 0, height = 0;
  device_->GetRenderTargetSize(target_, width, height);
  int textureWidth = 0, textureHeight = 0;
  // Nothing else binds the grab's parameter, so a texture that stays stays bound.
  if (EnsureGrabTexture(width, height, grabTexture_, textureWidth, textureHeight))
    device_->SetTexture(parameters_.screenBackground, grabTexture_);
  if (grabTexture_)
    device_->CopyScreenToTexture(grabTexture_, 0, 0, width, height, 0, grabRectangle_);
}

void CRender::GrabScreenBudgeted() {
  if (grabsThisFrame_ >= grabBudget_) return;  // the last grab serves
  ++grabsThisFrame_;
  GrabScreen();
}
