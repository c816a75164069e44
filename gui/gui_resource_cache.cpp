/*
 * Keeps fonts and sounds in two lists searched by key, where an acquisition raises the count of a
 * match or creates an entry with count 1. The release methods only lower counts, so a pointer
 * stays valid until Purge or ReleaseAll frees its entry.
 */
#include "gui/gui_resource_cache.h"

#include "engine/core/file.h"
#include "engine/render/font.h"
#include "engine/sound/sound.h"

namespace {

template <class Entry, class Free>
void PurgeEntries(std::vector<Entry>& entries, Free free) {
  // The index stays put after a removal, since the entry moved into the gap has yet to be tested.
  // Counts 0, 2, 0 become 0, 2 and then 2 alone.
  for (size_t i = 0; i < entries.size();) {
    if (entries[i].count > 0) {
      ++i;
      continue;
    }
    free(entries[i]);
    // Skipped for the last entry, which would otherwise be moved onto itself.
    if (i + 1 != entries.size()) entries[i] = std::move(entries.back());
    entries.pop_back();
  }
}

void FreeFont(GuiResourceCache::FontEntry& e) {
  e.font->Unload();
  delete e.font;
}

void FreeSound(GuiResourceCache::SoundEntry& e) {
  e.sound->Unload();
  delete e.sound;
}

}  // namespace

GuiResourceCache::~GuiResourceCache() { ReleaseAll(); }

Oz3::Font* GuiResourceCache::AcquireFont(const std::string& imageFile,
                                         const std::string& glyphTableFile) {
  const std::string key = imageFile + glyphTableFile;
  for (FontEntry& e : fonts_) {
    if (e.key == key) {
      ++e.count;
      return e.font;
    }
  }
  Oz3::Font* font = new Oz3::Font;
  fonts_.push_back({key, font, 1});
  font->Load(imageFile, glyphTableFile);
  return font;
}

Oz3::Sound* GuiResourceCache::AcquireSound(const std::string& file) {
  // Checked before the search, so a null result never raises a count and the caller has nothing to
  // release.
  if (file.empty() || !Oz3::FileExists(file)) return nullptr;
  for (SoundEntry& e : sounds_) {
    if (e.key == file) {
      ++e.count;
      return e.sound;
    }
  }
  Oz3::Sound* sound = new Oz3::Sound;
  sounds_.push_back({file, sound, 1});
  sound->Load(file);
  return sound;
}

void GuiResourceCache::ReleaseFont(const std::string& imageFile,
                                   const std::string& glyphTableFile) {
  const std::string key = imageFile + glyphTableFile;
  for (FontEntry& e : fonts_)
    if (e.key == key) --e.count;
}

void GuiResourceCache::ReleaseSound(const std::string& file) {
  for (SoundEntry& e : sounds_)
    if (e.key == file && e.count != 0) --e.count;
}

void GuiResourceCache::ReleaseSoundObject(Oz3::Sound* sound) {
  for (SoundEntry& e : sounds_)
    if (e.sound == sound && e.count != 0) --e.count;
}

void GuiResourceCache::Purge() {
  PurgeEntries(fonts_, FreeFont);
  PurgeEntries(sounds_, FreeSound);
}

// Pointers handed out earlier dangle after this, so their holders have to be done with them first.
void GuiResourceCache::ReleaseAll() {
  for (FontEntry& e : fonts_) FreeFont(e);
  for (SoundEntry& e : sounds_) FreeSound(e);
  fonts_.clear();
  sounds_.clear();
}
