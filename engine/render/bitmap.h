// Oz3::Bitmap: the image handle the GUI, the HUD and the shell draw with. It loads a
// picture from a file or makes a render-target image, and draws sub-rectangles of it in
// virtual-screen pixels with rotation and scale.
//
// A load publishes its image as pending under the handle's mutex; IsReady takes it over
// as the active image without waiting for the mutex, so a draw never waits for a load.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/core/crender.h"
#include "engine/core/thread.h"

namespace Oz3 {

class Image_low;

class Bitmap {
 public:
  Bitmap();
  virtual ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Unloads, then loads the picture at path; it becomes active at the next IsReady.
  // False when the file does not open or no texture comes of it.
  bool Load(const std::string& path);
  // Unloads, then makes an active render-target image of that size.
  void CreateTarget(int width, int height);
  // Hands a loaded image over as the pending one, with the reference the caller held;
  // the size is recorded. The way a loader on another thread publishes its result.
  void Publish(Image_low* image);
  // True when an active image exists; otherwise takes over a pending image when the mutex
  // is free at once.
  bool IsReady();
  // Drops the pending and the active image and sets sizes and offset to 0.
  void Unload();

  // ARGB at (x, y), rows from the top; 0 when not ready or outside the bitmap.
  uint32_t GetPixel(int x, int y);
  // Nothing when not ready. A negative width or height means the bitmap's. An alpha
  // below 255 scales the colour's alpha by (alpha + 1) / 256. The source position moves
  // by the sub-image offset; the rest is Image_low::Blit's.
  void Draw(int x, int y, int sourceX, int sourceY, int width, int height, int alpha,
            int rotation, uint32_t colour, int mode, int pivotX, int pivotY, int scaleX,
            int scaleY);

  // Draw of the whole picture stretched over width by height pixels at (x, y): a small
  // picture of a flat colour covers a large layer.
  void DrawStretched(int x, int y, int width, int height, int alpha, int rotation,
                     uint32_t colour, int mode, int pivotX, int pivotY, int scaleX, int scaleY);
  // The same for a part of the picture, in its pixels, which may start and end inside one:
  // a part of a stretched draw, cut where the whole would be cut.
  void DrawStretched(int x, int y, int width, int height, float sourceX, float sourceY,
                     float sourceWidth, float sourceHeight, int alpha, int rotation,
                     uint32_t colour, int mode, int pivotX, int pivotY, int scaleX, int scaleY);

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // Added to every source rectangle; 0 unless the owner sets it.
  void SetSubImageOffset(int x, int y) {
    offsetX_ = x;
    offsetY_ = y;
  }
  // Null while not ready.
  Image_low* GetActiveImage() const { return active_; }
  // The active image's texture object, for model texture overrides; null while not ready.
  CRender::Image* GetTextureObject();
  // Guards the pending image and the sizes; a loader holds it while it publishes.
  Mutex& GetMutex() { return mutex_; }

 private:
  Image_low* active_ = nullptr;
  Mutex mutex_;
  Image_low* pending_ = nullptr;
  int width_ = 0, height_ = 0;
  int widthCopy_ = 0, heightCopy_ = 0;
  int offsetX_ = 0, offsetY_ = 0;
};

}  // namespace Oz3
