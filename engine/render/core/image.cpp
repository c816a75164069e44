// CRender::Image: loading from files, making textures and render targets, unloading while
// draws may be queued, and queueing its draws in the current core's frame.
#include "engine/render/core/image.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/texture_formats.h"
#include "engine/render/core/render_records.h"

namespace {

Device* CurrentDevice() {
  CRender* core = CRender::Current();
  return core ? core->GetDevice() : nullptr;
}

// The device objects of an image unloaded on the frame's own thread while draws of it
// were queued: they go once those draws are done.
class ReleasedImage final : public CRender::Releasable {
 public:
  CRender::Image held;

  void Release() override {
    CRender* core = CRender::Current();
    {
      Oz3::MutexLock lock(held.mutex);
      // The release list is flushed before the 2D pass: a 2D draw still waits.
      if (held.users > 0 && core) {
        core->AddRelease(this);
        return;
      }
    }
    held.Unload();
    delete this;
  }
};

}  // namespace

void CRender::HandOverQueued(Image* from, Image* to) {
  for (Quad2D& quad : quads2D_)
    if (quad.image == from) quad.image = to;
  for (ParticleKey& key : particleKeys_)
    if (key.image == from) key.image = to;
  for (Image*& held : imagesInUse_)
    if (held == from) held = to;
  last2DImage_ = nullptr;
}

CRender::Image::~Image() {
  Unload();
  DropReadback();
}

bool CRender::Image::IsLoaded() {
  Oz3::MutexLock lock(mutex);
  return device != nullptr;
}

void CRender::Image::Unload() {
  std::unique_lock<Oz3::Mutex> lock(mutex);
  if (!device) return;
  CRender* core = CRender::Current();
  if (users > 0 && core && core->IsRenderThread()) {
    // Waiting here would wait for a frame that only this thread can run.
    auto* released = new ReleasedImage;
    Image& held = released->held;
    held.name = name;
    held.device = device;
    held.users = users.load();
    held.renderTarget = renderTarget;
    held.texture = texture;
    held.depthTexture = depthTexture;
    core->HandOverQueued(this, &held);
    users = 0;
    DropReadback();
    renderTarget = nullptr;
    texture = depthTexture = nullptr;
    device = nullptr;
    ++changes_;
    core->AddRelease(released);
    return;
  }
  while (users > 0) {
    lock.unlock();
    Oz3::Sleep(10);
    lock.lock();
    if (!device) return;  // another thread unloaded it meanwhile
  }
  DropReadback();
  FreeDeviceObjects();
}

void CRender::Image::FreeDeviceObjects() {
  // A render target takes its colour and depth textures with it.
  if (renderTarget)
    device->DestroyRenderTarget(renderTarget);
  else if (texture)
    device->DestroyTexture(texture);
  renderTarget = nullptr;
  texture = depthTexture = nullptr;
  device = nullptr;
  ++changes_;
}

bool CRender::Image::LoadFromFile(const char* path, uint32_t flags, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  Unload();
  {
    Oz3::MutexLock lock(mutex);
    DropReadback();
    name = path ? path : "";
  }
  Device* d = CurrentDevice();
  if (!d || !path) return false;
  std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
  if (!file) return false;
  const uint64_t size = file->GetSize();
  if (size == 0 || size > UINT32_MAX) return false;
  std::vector<uint8_t> data(size);
  if (file->Read(data.data(), size) != size) return false;
  // Decoding runs without the mutex: a loader thread's upload waits for the frame, whose
  // passes take it.
  Oz3::SetLoadingTextureName(path);
  DeviceTexture* loaded = d->LoadTexture(data.data(), static_cast<uint32_t>(size), flags, width, height);
  Oz3::ClearLoadingTextureName();
  if (!loaded) return false;
  Oz3::MutexLock lock(mutex);
  texture = loaded;
  device = d;
  ++changes_;
  return true;
}

bool CRender::Image::CreateTexture(int format, int width, int height, const void* pixels) {
  Device* d = CurrentDevice();
  bool keepsTexture;
  {
    Oz3::MutexLock lock(mutex);
    keepsTexture = !device || (!renderTarget && device == d);
  }
  // A render target's texture is not filled again in place.
  if (!keepsTexture) Unload();
  Oz3::MutexLock lock(mutex);
  DropReadback();
  name = "??";
  if (!d) return false;
  texture = d->CreateTexture(format, width, height, pixels, DeviceTexture::kNoMipmaps, texture);
  device = texture ? d : nullptr;
  ++changes_;
  return texture != nullptr;
}

bool CRender::Image::CreateRenderTarget(int width, int height) {
  Unload();
  Oz3::MutexLock lock(mutex);
  DropReadback();
  name = "??";
  Device* d = CurrentDevice();
  if (!d) return false;
  DeviceTexture* colour = d->CreateTexture(kTextureRgbaAlt, width, height, nullptr,
                                           DeviceTexture::kNoMipmaps, nullptr);
  DeviceTexture* depth = d->CreateTexture(kTextureDepthBuffer, width, height, nullptr,
                                          DeviceTexture::kNoMipmaps, nullptr);
  DeviceTexture* const colours[4] = {colour, nullptr, nullptr, nullptr};
  RenderTarget* target = d->CreateRenderTarget(width, height, colours, depth);
  if (!target) {
    d->DestroyTexture(colour);
    d->DestroyTexture(depth);
    return false;
  }
  renderTarget = target;
  texture = colour;
  depthTexture = depth;
  device = d;
  ++changes_;
  return true;
}

void CRender::Image::GetSize(int* width, int* height, void* pixels) {
  if (width) *width = 0;
  if (height) *height = 0;
  Oz3::MutexLock lock(mutex);
  if (!device || !texture) return;
  device->GetTextureInfo(texture, width, height, nullptr);
  if (pixels) device->ReadTexture(texture, pixels);
}

bool CRender::Image::TakeUser() {
  Oz3::MutexLock lock(mutex);
  if (!device || !texture) return false;
  ++users;
  return true;
}

// A glyph run queues thousands of draws of one image. The image the last draw held under
// its mutex has a queued record until the 2D list is emptied or handed over (both forget
// it), so its user count is above 0, only this thread lowers it, and nobody frees the
// image meanwhile; a change since (a refill that failed) takes the mutex again.
[[gnu::always_inline]] inline bool CRender::Image::TakeUser2D(CRender& core) {
  if (core.last2DImage_ == this && changes_.load(std::memory_order_acquire) == core.last2DChanges_) {
    users.store(users.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
  }
  return TakeUser2DLocked(core);
}

bool CRender::Image::TakeUser2DLocked(CRender& core) {
  Oz3::MutexLock lock(mutex);
  if (!device || !texture) return false;
  ++users;
  core.last2DImage_ = this;
  core.last2DChanges_ = changes_.load(std::memory_order_relaxed);
  return true;
}

namespace {

// A normal blend of an opaque picture in an opaque colour is a plain fill: the same pixels
// without reading the target. The caller holds a user of the image, so its texture stays.
int PlainerMode(const DeviceTexture* texture, const float colour[4], int mode) {
  return mode == 1 && colour[3] >= 1.0f && texture && texture->opaque ? 0 : mode;
}

}  // namespace

void CRender::Image::Draw2D(float x, float y, float width, float height, const float colour[4],
                            int mode) {
  CRender* core = CRender::Current();
  if (!core || !TakeUser2D(*core)) return;
  mode = PlainerMode(texture, colour, mode);
  // Every field given: nothing is cleared first and written again.
  core->quads2D_.push_back(Quad2D{this,
                                  {{width, 0, 0, x, 0, height, 0, y, 0, 0, 1, 0}},
                                  mode,
                                  {colour[0], colour[1], colour[2], colour[3]},
                                  nullptr,
                                  0});
}

void CRender::Image::DrawQuad2D(const float corners[16], const float colour[4], int mode) {
  CRender* core = CRender::Current();
  if (!core || !TakeUser2D(*core)) return;
  mode = PlainerMode(texture, colour, mode);
  auto* vertices = static_cast<float*>(core->GetFrameArena().Alloc(20 * sizeof(float), 16));
  for (int k = 0; k < 4; ++k) {
    float* v = vertices + 5 * k;
    v[0] = corners[4 * k];
    v[1] = corners[4 * k + 1];
    v[2] = 0;
    v[3] = corners[4 * k + 2];
    v[4] = corners[4 * k + 3];
  }
  Quad2D& quad = core->quads2D_.emplace_back();
  quad.image = this;
  quad.mode = mode;
  std::copy(colour, colour + 4, quad.colour);
  quad.geometry = vertices;
  quad.quadCount = 1;
}

void CRender::Image::DrawParticle(int mode, const float corners[12], const float colour[4]) {
  CRender* core = CRender::Current();
  if (!core) return;
  // Held like a 2D draw, so that an unload waits for the particle pass. An image with
  // nothing loaded is queued without itself: its owner may delete it before the pass, and
  // the quad is drawn untextured either way.
  const bool held = TakeUser();
  if (!core->AddParticle(held ? this : nullptr, mode, corners, colour) && held) {
    Oz3::MutexLock lock(mutex);
    --users;
  }
}
