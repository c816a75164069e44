// The texture cache: the process-wide, reference-counted map from texture file name to
// texture object through which model loads acquire and release their textures. Two models
// naming one file share one texture; it is destroyed with its last user, and its entry
// stays for a later load of the same name.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/render/core/image.h"
#include "engine/render/scene/model.h"
#include "engine/core/thread.h"

namespace Oz3 {

class TextureCache final : public CRender::Object::ResourceLoader {
 public:
  TextureCache() = default;
  // Unloads what is still loaded and empties the map.
  ~TextureCache() override;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture object for the name, loaded from that file with the flags by its first
  // user; null for a null or empty name. A file that cannot be loaded still gives its
  // object, which then has no texture.
  CRender::Image* Load(const char* name, int flags) override;
  // One user fewer; the last one's release destroys the texture.
  void Release(CRender::Image* image) override;

  // What a model load is given to reach this cache.
  CRender::Object::LoaderTriple GetLoaderTriple();

  // The users of a name's entry (0 when there is none) and the number of entries.
  int UserCount(const std::string& name) const;
  size_t EntryCount() const;

 private:
  // The texture is loaded while the entry has users. One thread at a time (the one that
  // set `busy`) loads or unloads it, outside the mutex: a load waits for the frame thread
  // and an unload for its queued draws, and that thread may use the cache meanwhile.
  struct Entry {
    CRender::Image image;
    uint32_t users = 0;
    int flags = 0;        // of the first user
    bool loaded = false;  // a load was made (the file may have failed) and not undone
    bool busy = false;    // a thread is loading or unloading it
  };

  // Loads or unloads until the entry matches its users; the caller set `busy` and holds
  // the lock, which is released around the work.
  void Settle(const std::string& name, Entry& entry, std::unique_lock<Mutex>& lock);

  mutable Mutex mutex_;
  std::map<std::string, Entry> entries_;  // nodes stay put, so image pointers are stable
};

// The process's cache, built by the start-up table; null before and after.
TextureCache* GetTextureCache();
void BuildTextureCache();
void DestroyTextureCache();

}  // namespace Oz3
