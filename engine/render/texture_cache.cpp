// The texture cache's map, counts and loader functions.
#include "engine/render/texture_cache.h"

#include <new>

#include "engine/core/process.h"

namespace Oz3 {
namespace {

ProcessGlobal<TextureCache> gCache;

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
  entries_.clear();
}

CRender::Image* TextureCache::Load(const char* name, int flags) {
  if (!name || !name[0]) return nullptr;
  MutexLock lock(mutex_);
  Entry& entry = entries_[name];
  if (entry.users++ == 0)
    entry.image.LoadFromFile(name, static_cast<uint32_t>(flags), nullptr, nullptr);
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
      // Destroying the object unloads its texture once no queued draw uses it.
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
