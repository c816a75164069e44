// The lower layer's forwarding functions for the texture objects. The texture object has
// no operations of its own yet: until it does, images stay empty and draw nothing.
#include "engine/render/image.h"
#include "engine/render/lower_layer.h"

namespace Oz3::Lower {

CRender::Image* ConstructImage() { return new CRender::Image; }
void DestroyImage(CRender::Image* image) { delete image; }

bool CreateImageTexture(CRender::Image*, int, int, int, const void*) { return false; }
bool CreateImageTarget(CRender::Image*, int, int) { return false; }

bool LoadImageFile(CRender::Image*, const char*, uint32_t, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return false;
}

bool ImageHasTexture(CRender::Image* image) {
  MutexLock lock(image->mutex);
  return image->device && (image->texture || image->renderTarget);
}

void GetImageTextureSize(CRender::Image*, int& width, int& height) { width = height = 0; }
uint32_t GetImagePixel(CRender::Image*, int, int) { return 0; }

void DrawImageRect(CRender::Image*, float, float, float, float, const float*, int) {}
void DrawImageQuad(CRender::Image*, const float*, const float*, int) {}
void DrawImageParticle(CRender::Image*, int, const float*, const float*) {}

}  // namespace Oz3::Lower
