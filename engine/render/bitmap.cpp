// Bitmaps: loading and the pending hand-over, render-target bitmaps, drawing.
#include "engine/render/bitmap.h"

#include "engine/core/file.h"
#include "engine/render/image_low.h"

namespace Oz3 {

Bitmap::Bitmap() = default;

Bitmap::~Bitmap() { Unload(); }

bool Bitmap::Load(const std::string& path) {
  // Unloading first means a failed load leaves the bitmap empty, with sizes of 0, instead of
  // showing the old picture.
  Unload();
  std::unique_ptr<IFile> file = GetFileSystem().Open(path, "r");
  if (!file) return false;
  Image_low* image = Image_low::FromFile(*file);
  file.reset();
  if (!image) return false;
  Publish(image);
  return true;
}

void Bitmap::Publish(Image_low* image) {
  MutexLock lock(mutex_);
  // A pending image that IsReady has not yet taken over is replaced, so its reference is dropped
  // here.
  if (pending_) pending_->Release();
  pending_ = image;
  // The new size can be read from now on, before the image becomes active.
  image->GetSize(width_, height_);
  widthCopy_ = width_;
  heightCopy_ = height_;
}

void Bitmap::CreateTarget(int width, int height) {
  // Unload locks the mutex itself, so it has to finish before the lock below is taken.
  Unload();
  Image_low* image = Image_low::CreateBlank(width, height);
  MutexLock lock(mutex_);
  // Goes straight to active, skipping the pending step: the target can be drawn at once.
  active_ = image;
  image->GetSize(width_, height_);
  widthCopy_ = width_;
  heightCopy_ = height_;
}

bool Bitmap::IsReady() {
  if (active_) return true;
  // A mutex held elsewhere counts as not ready, even with an image pending; a later call tries
  // again.
  if (!mutex_.TryLock(0)) return false;
  if (pending_) {
    // The reference moves along with the pointer, and clearing pending_ keeps Unload from
    // releasing the image twice.
    active_ = pending_;
    pending_ = nullptr;
  }
  mutex_.Unlock();
  return active_ != nullptr;
}

void Bitmap::Unload() {
  MutexLock lock(mutex_);
  if (pending_) pending_->Release();
  if (active_) active_->Release();
  // With both pointers null a second call releases nothing, as when the destructor follows an
  // explicit Unload.
  pending_ = active_ = nullptr;
  width_ = height_ = widthCopy_ = heightCopy_ = 0;
  // Load and CreateTarget come through here, so a sub-image offset must be set after them.
  offsetX_ = offsetY_ = 0;
}

uint32_t Bitmap::GetPixel(int x, int y) {
  if (!IsReady()) return 0;
  // The sub-image offset is not applied: x and y count from the corner of the whole picture.
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0;
  return active_->GetPixel(x, y);
}

namespace {

uint32_t WithAlpha(uint32_t colour, int alpha) {
  // Only the low byte counts, so -1 acts as 255 and 256 as 0.
  const uint8_t alphaByte = static_cast<uint8_t>(alpha);
  if (alphaByte == 255) return colour;
  // The + 1 lets 255 stand for a factor of exactly 1. An opaque colour at alpha 127 gives 255 *
  // 128 / 256 = 127.
  const uint32_t a = (colour >> 24) * (alphaByte + 1u) / 256u;
  return (colour & 0x00FFFFFFu) | (a << 24);
}

}  // namespace

void Bitmap::Draw(int x, int y, int sourceX, int sourceY, int width, int height, int alpha,
                  int rotation, uint32_t colour, int mode, int pivotX, int pivotY, int scaleX,
                  int scaleY) {
  if (!IsReady()) return;
  // Zero is passed on as it is; only negative sizes are replaced, and by the full size whatever
  // the source position.
  if (width < 0) width = width_;
  if (height < 0) height = height_;
  active_->Blit(x, y, sourceX + offsetX_, sourceY + offsetY_, width, height, rotation,
                WithAlpha(colour, alpha), mode, pivotX, pivotY, scaleX, scaleY);
}

void Bitmap::DrawStretched(int x, int y, int width, int height, int alpha, int rotation,
                           uint32_t colour, int mode, int pivotX, int pivotY, int scaleX,
                           int scaleY) {
  if (!IsReady()) return;
  // The offset is left to the overload called here, so that it is added once.
  DrawStretched(x, y, width, height, 0.0f, 0.0f, static_cast<float>(width_),
                static_cast<float>(height_), alpha, rotation, colour, mode, pivotX, pivotY,
                scaleX, scaleY);
}

void Bitmap::DrawStretched(int x, int y, int width, int height, float sourceX, float sourceY,
                           float sourceWidth, float sourceHeight, int alpha, int rotation,
                           uint32_t colour, int mode, int pivotX, int pivotY, int scaleX,
                           int scaleY) {
  if (!IsReady()) return;
  active_->BlitStretched(x, y, width, height, sourceX + static_cast<float>(offsetX_),
                         sourceY + static_cast<float>(offsetY_), sourceWidth, sourceHeight,
                         rotation, WithAlpha(colour, alpha), mode, pivotX, pivotY, scaleX, scaleY);
}

// Can itself take over a pending image, so no draw has to come before it.
CRender::Image* Bitmap::GetTextureObject() {
  return IsReady() ? active_->GetTextureObject() : nullptr;
}

}  // namespace Oz3
