// A player for a demo tree: the save image and a "config.bin" that chooses slot 1, so that
// the program starts on the main menu with a greeting instead of a first start.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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

// The save image's fields of a level-mode run, read from its bytes.
struct SavedRun {
  int32_t levelScore = 0, levelLives = 0;
  int8_t levelWorld = 0;
  uint8_t levelMap = 0;
  uint32_t snapshotCount = 0, snapshotScore = 0, snapshotValid = 0;
};

// The run of profile (0 to 4) in the image at path; nothing when it is no whole image.
inline std::optional<SavedRun> ReadSavedRun(const std::string& path, size_t profile) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() != tools::kSaveImageSize) return std::nullopt;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);  // little-endian, as the machine
    return v;
  };
  const size_t p = tools::kSaveProfileOffset + profile * tools::kSaveProfileSize;
  const size_t s = tools::kSaveSnapshotOffset + profile * tools::kSaveSnapshotSize;
  SavedRun run;
  run.levelWorld = static_cast<int8_t>(bytes[p + 22]);
  run.levelMap = bytes[p + 23];
  run.levelScore = static_cast<int32_t>(u32(p + 24));
  run.levelLives = static_cast<int32_t>(u32(p + 28));
  run.snapshotCount = u32(s);
  run.snapshotScore = u32(s + 4 + 2048 * 4);
  run.snapshotValid = u32(s + 8 + 2048 * 4);
  return run;
}

// The first windowed mode, whatever the demo's defaults say.
inline void Windowed(BrixelConfig& config) {
  config.resolution = 0;
  config.fullscreen = 0;
}

}  // namespace oztest
