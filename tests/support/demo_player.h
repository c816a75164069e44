// A player for a demo tree: the save image and a "config.bin" that chooses slot 1, so that
// the program starts on the main menu with a greeting instead of a first start.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "options/config.h"
#include "tools/save_image_writer.h"

namespace oztest {

inline tools::SaveImageContent OnePlayer(const std::u16string& name = u"Ada") {
  tools::SaveImageContent save;
  save.profiles[0].name = name;
  return save;
}

// `edit` sets further options (a window mode, volumes) before "config.bin" is written.
inline bool WritePlayer(const std::string& folder,
                        const tools::SaveImageContent& save = OnePlayer(),
                        const std::function<void(BrixelConfig&)>& edit = {}) {
  if (!tools::WriteSaveImage(folder + "/Oz3_Backup_Save.dat", save)) return false;
  ConfigManager options;
  options.config().profileSlot = 1;
  if (edit) edit(options.config());
  return options.save(folder + "/config.bin");
}

// The name field of a slot (1 to 5) of a save image's bytes: up to ten UTF-16 units,
// little-endian, as far as the bytes go.
inline std::u16string StoredName(const std::vector<uint8_t>& image, int slot) {
  std::u16string name;
  const size_t at = tools::kSaveProfileOffset + static_cast<size_t>(slot - 1) * tools::kSaveProfileSize;
  for (size_t i = 0; i < 10 && at + 2 * i + 1 < image.size(); ++i) {
    const char16_t unit = static_cast<char16_t>(image[at + 2 * i] | image[at + 2 * i + 1] << 8);
    if (!unit) break;
    name += unit;
  }
  return name;
}

// The first windowed mode, whatever the demo's defaults say.
inline void Windowed(BrixelConfig& config) {
  config.resolution = 0;
  config.fullscreen = 0;
}

}  // namespace oztest
