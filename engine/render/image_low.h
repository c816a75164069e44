// The drawable image the 2D layer is built on: Oz3::IImage_low and its one implementation
// Oz3::Image_low, a reference-counted image over a texture object of the lower layer.
// Positions given to Blit are virtual-screen pixels of the frame's target.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/render/core/crender.h"

namespace Oz3 {

class IFile;

class IImage_low {
 public:
  virtual ~IImage_low() = default;
  // Both give the picture's own size.
  virtual void GetSize(int& width, int& height) = 0;
  virtual void GetImageSize(int& width, int& height) = 0;
  // Four corners of x, y, u, v: x and y in screen units (-1 to 1 down the screen, x
  // scaled by the aspect), u and v 0 to 1 across and down the picture; a colour (RGBA)
  // per corner, of which the first colours the whole quad. Modes 0 to 5 and 7 draw, any
  // other draws nothing.
  virtual void DrawQuad(const float corners[16], const float colours[16], int mode) = 0;
  virtual void Reserved(int, int, int, int, int) {}
  // Four world-space corners (x, y, z each), drawn with the frame's particles.
  virtual void DrawTransformed(int mode, const float corners[12], const float colour[4]) = 0;
  // The source rectangle (picture pixels, rows from the top) drawn at (x, y) in
  // virtual-screen pixels, turned by rotation (4096 = one full turn) about the pivot (0
  // the left or top edge, 4096 the right or bottom one) and scaled (4096 = 1). The
  // colour is ARGB.
  virtual void Blit(int x, int y, int sourceX, int sourceY, int width, int height, int rotation,
                    uint32_t colour, int mode, int pivotX, int pivotY, int scaleX,
                    int scaleY) = 0;
  // ARGB at (x, y), rows from the top; the caller keeps x and y inside the picture.
  virtual uint32_t GetPixel(int x, int y) = 0;
  // GetPixel as red, green, blue, alpha, each 0 to 1.
  virtual void GetPixelRGBA(float out[4], int x, int y) = 0;
};

class Image_low : public IImage_low {
 public:
  // Texture flags of pictures loaded from files: no mipmaps, padded to powers of two.
  static constexpr uint32_t kFileTextureFlags = 5;

  // The file's path is loaded by the texture object; the file itself is not read. Null
  // when no texture came of it. While an image of that path is alive, it is handed out
  // again with one more reference instead: one texture per picture file.
  static Image_low* FromFile(IFile& file);
  // The living images loaded from files, one per path.
  static size_t SharedFileCount();
  // A render-target image; the two words are ignored.
  static Image_low* CreateBlank(int width, int height, int = 0, int = 0);

  // An empty image with one reference.
  Image_low();
  Image_low(const Image_low&) = delete;
  Image_low& operator=(const Image_low&) = delete;

  void AddRef() { ++references_; }
  // Drops one reference and deletes the image at 0 (a shared file image leaves the table
  // of paths first, so no load finds it on its way out).
  void Release();
  int GetReferenceCount() const { return references_; }

  void GetSize(int& width, int& height) override;
  void GetImageSize(int& width, int& height) override;
  void DrawQuad(const float corners[16], const float colours[16], int mode) override;
  void DrawTransformed(int mode, const float corners[12], const float colour[4]) override;
  void Blit(int x, int y, int sourceX, int sourceY, int width, int height, int rotation,
            uint32_t colour, int mode, int pivotX, int pivotY, int scaleX, int scaleY) override;
  // Blit with the source rectangle stretched over width by height pixels at (x, y); the
  // source may start and end inside a picture pixel.
  void BlitStretched(int x, int y, int width, int height, float sourceX, float sourceY,
                     float sourceWidth, float sourceHeight, int rotation, uint32_t colour,
                     int mode, int pivotX, int pivotY, int scaleX, int scaleY);
  uint32_t GetPixel(int x, int y) override;
  void GetPixelRGBA(float out[4], int x, int y) override;

  int GetTextureWidth() const { return textureWidth_; }
  int GetTextureHeight() const { return textureHeight_; }
  // Set for a render-target image whose next frame must start cleared.
  bool NeedsClear() const { return needsClear_; }
  void SetNeedsClear(bool needsClear) { needsClear_ = needsClear; }
  CRender::Image* GetTextureObject() const { return texture_; }

 protected:
  // Only Release deletes an image.
  ~Image_low() override;
  void SetSizes(int imageWidth, int imageHeight, int textureWidth, int textureHeight);

 private:
  std::atomic<int> references_{1};
  CRender::Image* texture_;
  std::string sharedPath_;  // the path it is known by in the table of file images, if any
  int imageWidth_ = 0, imageHeight_ = 0;
  int textureWidth_ = 0, textureHeight_ = 0;
  bool needsClear_ = true;
};

}  // namespace Oz3
