// A player for a demo tree: the save image and a "config.bin" that chooses slot 1, so that
// the program starts on the main menu with a greeting instead of a first start.
#pragma once

#include <functional>
#include <string>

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

// The first windowed mode, whatever the demo's defaults say.
inline void Windowed(BrixelConfig& config) {
  config.resolution = 0;
  config.fullscreen = 0;
}

}  // namespace oztest
