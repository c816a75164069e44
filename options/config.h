// The options record that outlives a run, its holder, and the options file "config.bin":
// the record's 20 bytes, little-endian, with no header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A record that is stored as bytes.
class IConfigData {
 public:
  virtual ~IConfigData() = default;
  // Copies size() bytes of the fields, in field order, into the buffer.
  virtual void serialize(uint8_t* buffer) const = 0;
  // Reads the fields from the first size() bytes. A shorter buffer is refused (false)
  // and the record is left as it was.
  virtual bool deserialize(const uint8_t* buffer, uint32_t size) = 0;
  virtual uint32_t size() const = 0;
};

class BrixelConfig final : public IConfigData {
 public:
  static constexpr uint32_t kStoredSize = 20;

  uint32_t resolution = 0;     // 0 1024x768, 1 1280x720
  uint32_t fullscreen = 0;     // 0 a window, anything else full screen
  uint32_t profileSlot = 1;    // the current player profile, 1 to 5
  float musicVolume = 1.0f;    // music master volume
  float effectsVolume = 1.0f;  // effects master volume

  void serialize(uint8_t* buffer) const override;
  // The fields read, then mended.
  bool deserialize(const uint8_t* buffer, uint32_t size) override;
  // A resolution other than 0 or 1, and a volume that is not a number from 0 to 1, become
  // their defaults; true when any did. The profile slot is the main menu's to check.
  bool mend();
  uint32_t size() const override { return kStoredSize; }
};

// The process's one options record.
class ConfigManager {
 public:
  static constexpr const char* kFileName = "config.bin";

  // Made with the defaults on the first call; lives to the end of the process.
  static ConfigManager& instance();

  ConfigManager();
  ConfigManager(const ConfigManager&) = delete;
  ConfigManager& operator=(const ConfigManager&) = delete;

  // Callers read and write the fields directly.
  BrixelConfig& config() { return *config_; }

  // What a read of the file found: a record (perhaps mended); nothing at the name; a file
  // shorter than the record; something that stands there but does not read (a folder, a
  // FIFO, a link to nothing, a read that fails), which is then left as it is: no save
  // replaces it for the rest of the run.
  enum class Found { kRecord, kMissing, kShort, kUnreadable };
  // Never waits on what stands at the name. Only kRecord changes the record; a longer
  // file gives its first bytes. `mended` tells whether the record read differs from the
  // file's bytes (damaged values replaced by their defaults).
  Found read(const std::string& path, bool* mended = nullptr);
  // True when read found a record.
  bool load(const std::string& path, bool* mended = nullptr) {
    return read(path, mended) == Found::kRecord;
  }
  // Replaces the file with the record: written fresh beside it (whatever stood at that
  // name removed, never written through), then renamed over it, so that a failed write
  // leaves the old file; through a link, the file it leads to is replaced so and the link
  // stays. False, with a line on standard output naming the file and the reason, when any
  // step fails, and when the file at path did not read (a link that leads nowhere too).
  bool save(const std::string& path);

 private:
  std::unique_ptr<BrixelConfig> config_;
  // The file that did not read, kept as it is.
  std::string unreadable_;
};

// Where the options go at start-up: the engine's volumes and display mode. Tests record.
class StartupSink {
 public:
  virtual ~StartupSink() = default;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetSfxVolume(float volume) = 0;
  virtual void SetVirtualScreenSize(int width, int height) = 0;
  virtual void SetVideoMode(int width, int height, bool fullscreen) = 0;
  virtual void SetDisplayMode(int width, int height) = 0;
};

// Loads the options from "config.bin" in the working directory; hands the volumes to the
// sound engine and records the display mode that the rendering device opens later. When
// the file cannot be used the defaults are: written there when there was none or it was
// too short, and a mended record is written back; a file that does not read is left as
// it is. Only a copy that holds the working folder (holdsFolder) writes anything.
void loadStartupConfig(ConfigManager& manager, StartupSink& sink, bool holdsFolder);
// The same without the write: true when the file is to be written (there was none, it was
// too short, or the record read was mended), for a start that writes only once it has
// gone through.
bool readStartupConfig(ConfigManager& manager, StartupSink& sink);

// A volume as the sound engine takes it: 0 to 1; not a number gives the default 1.
float ClampVolume(float volume);
