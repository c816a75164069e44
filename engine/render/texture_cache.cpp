// The texture cache's map, counts and loader functions.
#include "engine/render/texture_cache.h"

#include <memory>
#include <new>
#include <vector>

#include "engine/clock.h"
#include "engine/file.h"
#include "engine/process.h"
#include "engine/render/crender.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/texture_formats.h"

namespace Oz3 {
namespace {

ProcessGlobal<TextureCache> gCache;

// Loads the file into the image through the current core's device; a missing or empty
// file, or one the device cannot decode, leaves the image without a texture.
void LoadImageFile(CRender::Image& image, const std::string& path, uint32_t flags) {
  MutexLock lock(image.mutex);
  image.name = path;
  const CRender* core = CRender::Current();
  Device* device = core ? core->GetDevice() : nullptr;
  if (!device) return;
  std::unique_ptr<IFile> file = GetFileSystem().Open(path, "r");
  if (!file) return;
  const uint64_t size = file->GetSize();
  if (size == 0 || size > UINT32_MAX) return;
  std::vector<uint8_t> bytes(size);
  if (file->Read(bytes.data(), size) != size) return;
  SetLoadingTextureName(path.c_str());
  DeviceTexture* texture =
      device->LoadTexture(bytes.data(), static_cast<uint32_t>(size), flags, nullptr, nullptr);
  ClearLoadingTextureName();
  if (!texture) return;
  image.texture = texture;
  image.device = device;
}

// Destroys the image's texture once no queued draw uses it.
void UnloadImage(CRender::Image& image) {
  MutexLock lock(image.mutex);
  if (!image.device) return;
  while (image.users > 0) {
    image.mutex.Unlock();
    Sleep(10);
    image.mutex.Lock();
  }
  if (image.texture) image.device->DestroyTexture(image.texture);
  image.texture = nullptr;
  image.device = nullptr;
}

// The cache's loads are complete when Load returns, so every object it gave is ready; one
// whose file failed to load is ready without a texture.
bool ProbeImage(const CRender::Image* image, DeviceTexture** texture) {
  auto* object = const_cast<CRender::Image*>(image);
  MutexLock lock(object->mutex);
  *texture = object->texture;
  return true;
}

CRender::Image* LoadThrough(CRender::Object::ResourceLoader* loader, const char* name, int flags) {
  return loader->Load(name, flags);
}

void ReleaseThrough(CRender::Object::ResourceLoader* loader, CRender::Image* image) {
  loader->Release(image);
}

}  // namespace

TextureCache::~TextureCache() {
  MutexLock lock(mutex_);
  for (auto& [name, entry] : entries_) UnloadImage(entry.image);
  entries_.clear();
}

CRender::Image* TextureCache::Load(const char* name, int flags) {
  if (!name || !name[0]) return nullptr;
  MutexLock lock(mutex_);
  Entry& entry = entries_[name];
  if (entry.users++ == 0) LoadImageFile(entry.image, name, static_cast<uint32_t>(flags));
  return &entry.image;
}

void TextureCache::Release(CRender::Image* image) {
  if (!image) return;
  MutexLock lock(mutex_);
  // Releases come with unloads, rarely enough for a walk of the map.
  for (auto& [name, entry] : entries_) {
    if (&entry.image != image) continue;
    if (entry.users == 0) return;
    if (--entry.users == 0) {
      UnloadImage(entry.image);
      entry.image.~Image();
      new (&entry.image) CRender::Image();
    }
    return;
  }
}

CRender::Object::LoaderTriple TextureCache::GetLoaderTriple() {
  return {this, &LoadThrough, &ReleaseThrough, &ProbeImage};
}

int TextureCache::UserCount(const std::string& name) const {
  MutexLock lock(mutex_);
  auto it = entries_.find(name);
  return it == entries_.end() ? 0 : static_cast<int>(it->second.users);
}

size_t TextureCache::EntryCount() const {
  MutexLock lock(mutex_);
  return entries_.size();
}

TextureCache* GetTextureCache() { return gCache.Get(); }
void BuildTextureCache() { gCache.Build(); }
void DestroyTextureCache() { gCache.Destroy(); }

}  // namespace Oz3
