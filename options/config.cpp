// The options record, its file and its hand-over at start-up.
#include "options/config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/byte_reader.h"
#include "engine/core/file.h"
#include "engine/core/log.h"

namespace {

void PutU32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutF32(uint8_t* out, float value) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

}  // namespace

void BrixelConfig::serialize(uint8_t* buffer) const {
  PutU32(buffer, resolution);
  PutU32(buffer + 4, fullscreen);
  PutU32(buffer + 8, profileSlot);
  PutF32(buffer + 12, musicVolume);
  PutF32(buffer + 16, effectsVolume);
}

bool BrixelConfig::deserialize(const uint8_t* buffer, uint32_t size) {
  if (size < kStoredSize) return false;
  Oz3::ByteReader reader(buffer, kStoredSize);
  resolution = reader.U32();
  fullscreen = reader.U32();
  profileSlot = reader.U32();
  musicVolume = reader.F32();
  effectsVolume = reader.F32();
  mend();
  return true;
}

bool BrixelConfig::mend() {
  const BrixelConfig defaults;
  bool mended = false;
  // A screen size the menus are not laid out for would crop them, off-screen buttons and all.
  if (resolution > 1) {
    resolution = defaults.resolution;
    mended = true;
  }
  for (auto [volume, fallback] : {std::pair{&musicVolume, defaults.musicVolume},
                                  std::pair{&effectsVolume, defaults.effectsVolume}}) {
    if (!(*volume >= 0.0f && *volume <= 1.0f)) {  // NaN too
      *volume = fallback;
      mended = true;
    }
  }
  return mended;
}

ConfigManager& ConfigManager::instance() {
  static ConfigManager manager;
  return manager;
}

ConfigManager::ConfigManager() : config_(std::make_unique<BrixelConfig>()) {}

ConfigManager::Found ConfigManager::read(const std::string& path, bool* mended) {
  if (mended) *mended = false;
  int why = 0;
  const Found found = [&] {
    const std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
    if (!file) {
      why = errno;
      struct stat info;
      const bool nothingThere = ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
      return nothingThere ? Found::kMissing : Found::kUnreadable;
    }
    // Only the record's bytes are read, however long the file is.
    if (file->GetSize() < config_->size()) return Found::kShort;
    uint8_t buffer[BrixelConfig::kStoredSize];
    if (file->Read(buffer, sizeof buffer) != sizeof buffer) {
      why = EIO;
      return Found::kUnreadable;
    }
    config_->deserialize(buffer, sizeof buffer);
    if (mended) {
      uint8_t used[BrixelConfig::kStoredSize];
      config_->serialize(used);
      *mended = std::memcmp(used, buffer, sizeof buffer) != 0;
    }
    return Found::kRecord;
  }();
  if (found == Found::kUnreadable) {
    unreadable_ = path;
    // A link to a disk that is not there reads so too: the defaults serve this run.
    Oz3::Log(0, "options: %s could not be read (%s); it is left as it is", path.c_str(),
             std::strerror(why));
  } else if (path == unreadable_) {
    unreadable_.clear();
  }
  return found;
}

bool ConfigManager::save(const std::string& path) {
  if (!unreadable_.empty() && path == unreadable_) {
    Oz3::Log(0, "options: %s did not read, and is not replaced", path.c_str());
    return false;
  }
  uint8_t buffer[BrixelConfig::kStoredSize];
  config_->serialize(buffer);
  std::string failed;
  const bool ok = Oz3::ReplaceFile(path, buffer, sizeof buffer, &failed);
  if (!ok) Oz3::Log(0, "options: %s could not be written (%s)", failed.c_str(), std::strerror(errno));
  return ok;
}

float ClampVolume(float volume) {
  if (std::isnan(volume)) return 1.0f;
  return std::fmin(std::fmax(volume, 0.0f), 1.0f);
}

void loadStartupConfig(ConfigManager& manager, StartupSink& sink, bool holdsFolder) {
  if (readStartupConfig(manager, sink) && holdsFolder) manager.save(ConfigManager::kFileName);
}

bool readStartupConfig(ConfigManager& manager, StartupSink& sink) {
  // Missing or damaged options are replaced by the defaults without a word, and damaged
  // values by theirs: the file then holds what is used. Options that do not read may be
  // a disk's passing fault: they are not written over.
  bool mended = false;
  const ConfigManager::Found found = manager.read(ConfigManager::kFileName, &mended);
  const bool write = found == ConfigManager::Found::kMissing ||
                     found == ConfigManager::Found::kShort ||
                     (found == ConfigManager::Found::kRecord && mended);
  const BrixelConfig& config = manager.config();
  sink.SetMusicVolume(config.musicVolume);
  sink.SetSfxVolume(config.effectsVolume);
  const bool wide = config.resolution == 1;
  const int width = wide ? 1280 : 1024, height = wide ? 720 : 768;
  sink.SetVirtualScreenSize(width, height);
  sink.SetVideoMode(width, height, config.fullscreen != 0);
  // A window of fixed size, not the sizeable one the video mode records.
  if (config.fullscreen == 0) sink.SetDisplayMode(width, -height);
  return write;
}
