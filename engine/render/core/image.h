// The texture object CRender::Image: one device texture or one render target, loaded from
// a file or made empty, drawn as 2D quads and world-space particle quads through the
// render core, read back pixel by pixel through a small process-wide cache, and unloaded
// safely while draws of it are still queued.
//
// Every queued draw holds a user count, lowered once the frame's pass has drawn it.
// Unloading waits for the count to reach 0; on the thread that runs the frames, which
// would wait for ever, the device objects are handed to the core's release list instead
// and go once no queued draw uses them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/render/core/crender.h"
#include "engine/core/thread.h"

class CRender::Image {
 public:
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // Unloads: the device must still exist.
  ~Image();

  // ---- Loading and making; each unloads what the image held first ----------------------
  // Reads the whole file and has the current core's device decode it (flags as
  // DeviceTexture's). width and height (may be null) get the image's own size, 0 when
  // nothing was loaded. False for a missing or empty file or one the device cannot read.
  bool LoadFromFile(const char* path, uint32_t flags, int* width, int* height);
  // An unmipmapped texture of a device format, from pixels or empty (null). A texture the
  // image already has keeps its name and is filled again.
  bool CreateTexture(int format, int width, int height, const void* pixels);
  // A colour and a depth texture behind a render target, for frames drawn into the image.
  bool CreateRenderTarget(int width, int height);
  // Waits for queued draws (off the frame's thread), then frees the texture or target.
  void Unload();

  bool IsLoaded();
  // Both 0 without a texture; pixels (may be null) get level 0 as RGBA, rows top first.
  void GetSize(int* width, int* height, void* pixels = nullptr);
  // The texture's pixel at (x, y), rows from the top, as the four bytes R, G, B, A read
  // as a native 32-bit word; 0 outside the texture or when nothing is loaded. The last
  // five images read keep their pixels.
  uint32_t GetPixel(int x, int y);
  // Forgets this image's pixels in the read-back cache, before its texture changes or it
  // becomes a frame's target.
  void DropReadback();

  // ---- Drawing: queued in the current core's frame -------------------------------------
  // A rectangle in screen units (0 to 1 down the screen), its colour and blend mode.
  void Draw2D(float x, float y, float width, float height, const float colour[4], int mode);
  // Four corners of x, y, u, v; only the first four colour floats are read.
  void DrawQuad2D(const float corners[16], const float colour[4], int mode);
  // A world-space quad of four corners (12 floats), drawn back to front with the frame's
  // other particles.
  void DrawParticle(int mode, const float corners[12], const float colour[4]);

  // The core reads these; they change only under the mutex.
  std::string name;          // file name, or "??" for made textures and targets
  Device* device = nullptr;  // null while nothing is loaded
  Oz3::Mutex mutex;          // guards the fields below and `users`
  // Queued draws, lowered by the frame's passes. Only the frame's thread changes it; a
  // draw of the image whose last record is already queued raises it without the mutex
  // (nobody frees the image under that record), other threads read it under the mutex.
  std::atomic<int> users = 0;
  RenderTarget* renderTarget = nullptr;
  DeviceTexture* texture = nullptr;  // a render target's colour texture
  DeviceTexture* depthTexture = nullptr;

 private:
  // Frees the device objects; the mutex is held and no draw uses them.
  void FreeDeviceObjects();
  // Raises the user count of a loaded image; false (nothing raised) otherwise.
  bool TakeUser();
  // The same for a 2D draw in the core's frame, skipping the mutex while this image is the
  // one the core's last checked 2D draw held and nothing was loaded or freed since.
  bool TakeUser2D(CRender& core);  // image.cpp alone calls it
  bool TakeUser2DLocked(CRender& core);
  // Raised, under the mutex, whenever the device, texture or render target change.
  std::atomic<uint32_t> changes_ = 0;
};
