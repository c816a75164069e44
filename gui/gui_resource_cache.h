// Fonts of text styles and interface sounds shared by reference count across screens. A
// screen switch releases the old screen's (counts down), acquires the new one's (counts up
// or loads) and purges what dropped to 0 or below, so what both share stays loaded.
#pragma once

#include <string>
#include <vector>

namespace Oz3 {
class Font;
class Sound;
}  // namespace Oz3

class GuiResourceCache {
 public:
  struct FontEntry {
    std::string key;  // image file + glyph table file
    Oz3::Font* font;
    int count;
  };
  struct SoundEntry {
    std::string key;  // the sound file
    Oz3::Sound* sound;
    int count;
  };

  GuiResourceCache() = default;
  ~GuiResourceCache();
  GuiResourceCache(const GuiResourceCache&) = delete;
  GuiResourceCache& operator=(const GuiResourceCache&) = delete;

  // Loads on the first acquisition (the load's result is not checked: callers acquire only
  // when both files exist).
  Oz3::Font* AcquireFont(const std::string& imageFile, const std::string& glyphTableFile);
  // Null for an empty name or a missing file.
  Oz3::Sound* AcquireSound(const std::string& file);
  // Font counts may go below 0; sound counts stop at 0.
  void ReleaseFont(const std::string& imageFile, const std::string& glyphTableFile);
  void ReleaseSound(const std::string& file);
  void ReleaseSoundObject(Oz3::Sound* sound);
  // Frees every entry at or below 0; the last entry takes a removed one's place.
  void Purge();
  // Frees everything regardless of counts.
  void ReleaseAll();

  const std::vector<FontEntry>& Fonts() const { return fonts_; }
  const std::vector<SoundEntry>& Sounds() const { return sounds_; }

 private:
  std::vector<FontEntry> fonts_;
  std::vector<SoundEntry> sounds_;
};
