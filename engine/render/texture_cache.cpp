// The texture cache's map, counts and loader functions.
#include "engine/render/texture_cache.h"

#include <set>

#include "engine/core/process.h"

namespace Oz3 {
namespace {

ProcessGlobal<TextureCache> gCache;

// The objects being loaded or unloaded by some thread, of every cache.
Mutex gBusyMutex;
std::set<const CRender::Image*>& BusyImages() {
  static auto* const images = new std::set<const CRender::Image*>;
  return *images;
}

void MarkBusy(const CRender::Image* image, bool busy) {
  MutexLock lock(gBusyMutex);
  if (busy)
    BusyImages().insert(image);
  else
    BusyImages().erase(image);
}

// An object is ready once no thread is loading it: the first user's Load returns with it
// loaded, a user arriving during that load waits here instead. One whose file failed to
// load is ready without a texture.
bool ProbeImage(const CRender::Image* image, DeviceTexture** texture) {
  {
    MutexLock lock(gBusyMutex);
    if (BusyImages().count(image)) return false;
  }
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
  std::unique_lock<Mutex> lock(mutex_);
  auto it = entries_.try_emplace(name).first;
  Entry& entry = it->second;
  if (entry.users++ == 0) entry.flags = flags;
  if (!entry.busy && !entry.loaded) Settle(it->first, entry, lock);
  return &entry.image;
}

void TextureCache::Release(CRender::Image* image) {
  if (!image) return;
  std::unique_lock<Mutex> lock(mutex_);
  // Releases come with unloads, rarely enough for a walk of the map.
  for (auto& [name, entry] : entries_) {
    if (&entry.image != image) continue;
    if (entry.users == 0) return;
    // The unload waits for queued draws of the object, which go once no user is left.
    if (--entry.users == 0 && !entry.busy && entry.loaded) Settle(name, entry, lock);
    return;
  }
}

void TextureCache::Settle(const std::string& name, Entry& entry, std::unique_lock<Mutex>& lock) {
  entry.busy = true;
  MarkBusy(&entry.image, true);
  for (;;) {
    const bool wanted = entry.users > 0;
    if (wanted == entry.loaded) break;
    const int flags = entry.flags;
    lock.unlock();
    if (wanted)
      entry.image.LoadFromFile(name.c_str(), static_cast<uint32_t>(flags), nullptr, nullptr);
    else
      entry.image.Unload();
    lock.lock();
    entry.loaded = wanted;
  }
  entry.busy = false;
  MarkBusy(&entry.image, false);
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
