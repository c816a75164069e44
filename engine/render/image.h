// The texture object CRender::Image: one device texture or one render target, drawn
// through the render core. This is the part of it the core reads; loading, creating,
// drawing and reading pixels back are the image's own operations.
#pragma once

#include <string>

#include "engine/render/crender.h"
#include "engine/thread.h"

class CRender::Image {
 public:
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Forgets this image's pixels in the read-back cache, before its texture changes or it
  // becomes a frame's target. There is no read-back cache yet, so nothing to forget.
  void DropReadback() {}

  std::string name;          // file name, or "??" for made textures and targets
  Device* device = nullptr;  // null while nothing is loaded
  Oz3::Mutex mutex;          // guards the fields below and `users`
  int users = 0;             // queued 2D draws, lowered by the frame's 2D pass
  RenderTarget* renderTarget = nullptr;
  DeviceTexture* texture = nullptr;  // a render target's colour texture
  DeviceTexture* depthTexture = nullptr;
};
