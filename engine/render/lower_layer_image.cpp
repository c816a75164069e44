// The lower layer's forwarding functions for the texture objects (CRender::Image).
#include <cstring>

#include "engine/render/core/image.h"
#include "engine/render/lower_layer.h"

namespace Oz3::Lower {

// Each function acts on the image passed first and holds no state of its own, so whatever lasts
// between calls lives in that image. An image starts empty, is filled from pixels, from a file or
// as a render target, and can then be measured, read or drawn. Apart from DestroyImage, the
// functions use the pointer unchecked, so it must not be null.
CRender::Image* ConstructImage() { return new CRender::Image; }
void DestroyImage(CRender::Image* image) { delete image; }

bool CreateImageTexture(CRender::Image* image, int format, int width, int height,
                        const void* pixels) {
  return image->CreateTexture(format, width, height, pixels);
}

bool CreateImageTarget(CRender::Image* image, int width, int height) {
  return image->CreateRenderTarget(width, height);
}

bool LoadImageFile(CRender::Image* image, const char* path, uint32_t flags, int* width,
                   int* height) {
  return image->LoadFromFile(path, flags, width, height);
}

bool ImageHasTexture(CRender::Image* image) {
  // The mutex guards all three fields, so holding it lets them be read as one consistent state.
  MutexLock lock(image->mutex);
  return image->device && (image->texture || image->renderTarget);
}

void GetImageTextureSize(CRender::Image* image, int& width, int& height) {
  image->GetSize(&width, &height);
}

uint32_t GetImagePixel(CRender::Image* image, int x, int y) {
  // The texture object answers the bytes R, G, B, A as one native word.
  const uint32_t word = image->GetPixel(x, y);
  uint8_t rgba[4];
  std::memcpy(rgba, &word, 4);
  // Bytes 10 20 30 FF (hex) in memory become 0xFF102030. Alpha is widened before the shift because
  // 0xFF << 24 does not fit a signed int.
  return static_cast<uint32_t>(rgba[3]) << 24 | static_cast<uint32_t>(rgba[0]) << 16 |
         static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
}

void DrawImageRect(CRender::Image* image, float x, float y, float width, float height,
                   const float colour[4], int mode) {
  image->Draw2D(x, y, width, height, colour, mode);
}

void DrawImageQuad(CRender::Image* image, const float corners[16], const float colour[4],
                   int mode) {
  image->DrawQuad2D(corners, colour, mode);
}

void DrawImageParticle(CRender::Image* image, int mode, const float corners[12],
                       const float colour[4]) {
  image->DrawParticle(mode, corners, colour);
}

}  // namespace Oz3::Lower
