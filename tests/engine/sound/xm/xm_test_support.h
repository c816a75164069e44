// What the module player's tests share: a file system over byte arrays, a voice driver that
// records what the player tells it, and the one-time set-up of the player's services.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/file.h"
#include "engine/sound/xm/xm_file_reader.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_sample_slots.h"
#include "tools/xm_writer.h"

namespace xmtest {

class MemoryFileSystem final : public Oz3::IFileSystem {
 public:
  std::unique_ptr<Oz3::IFile> Open(const std::string& path, const char* mode) override;
  void Put(const std::string& path, std::vector<uint8_t> bytes) { files_[path] = std::move(bytes); }

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};

// A sample as the recording driver received it: decoded frames and the buffer's shape.
struct UploadedSample {
  int formatCode = 0;
  uint32_t frames = 0;
  uint32_t loopStart = 0;
  std::vector<int16_t> data;  // 8-bit samples widened
};

// What one channel was told during one tick.
struct ChannelTick {
  bool played = false;
  bool stopped = false;
  int32_t slot = -1;
  uint32_t offset = 0;
  int volume = -1;  // -1: not set this tick
  int panning = -1;
  uint32_t frequency = 0;  // 0: not set this tick
  bool playing = false;    // at the end of the tick
};

class RecordingDriver final : public Oz3::XmDriver {
 public:
  static constexpr int kChannels = 12;

  void SetTickCallback(void (*callback)()) override { callback_ = callback; }
  void SetTickPeriod(uint32_t microseconds) override { tickPeriod = microseconds; }
  void Play(uint8_t channel, int32_t slot, uint32_t offset) override;
  void Stop(uint8_t channel) override;
  void SetVolume(uint8_t channel, uint8_t volume) override;
  void SetPanning(uint8_t channel, uint8_t panning) override;
  void SetFrequency(uint8_t channel, uint32_t hertz) override;
  bool IsPlaying(uint8_t channel) override;
  int32_t UploadSample(const XmSampleUpload& sample) override;
  void FreeSample(int32_t slot) override;
  void StopAll() override;
  uint32_t ChannelCount() override { return 268; }

  void (*callback() const)() { return callback_; }
  // Forgets the log, the uploads seen and the playing flags; the slots keep their samples.
  void ClearLog();
  // Begins a new tick's record.
  void BeginTick() { log.emplace_back(); }
  const UploadedSample* Uploaded(int32_t slot) const;
  int SlotsUsed() const;

  uint32_t tickPeriod = 0;
  // Channels at or above 12 that reached the driver.
  int foreignChannelCalls = 0;
  std::vector<XmSampleUpload> uploads;
  std::vector<std::vector<ChannelTick>> log;  // per tick, per channel

 private:
  ChannelTick* Current(uint8_t channel);

  void (*callback_)() = nullptr;
  bool playing_[kChannels] = {};
  Oz3::XmSampleSlots<UploadedSample> slots_;
};

// The process's driver, registered with the player once.
RecordingDriver& Driver();

// Allocations that fail from the n-th one on (counting from 0), or never with -1.
void FailAllocationsFrom(int n);

// The player's services for one test: the memory and lock hooks and the driver once per
// process, a fresh reader over a fresh memory file system, no module and a clean driver
// log. Frees a module left loaded.
class Player {
 public:
  Player();
  ~Player();

  // Writes the module under the path and loads it; the result code.
  int Load(const tools::XmModuleDef& def, const std::string& path = "test.xm");
  int LoadBytes(std::vector<uint8_t> bytes, const std::string& path = "test.xm");
  // Sets the loaded module and starts it.
  void Start();
  // n ticks, each recorded in the driver's log and in positions.
  void Tick(int n = 1);

  // Where the player stood after each tick.
  struct Position {
    int order;
    int row;
    int speed;
    int bpm;
    uint32_t tickPeriod;
  };
  std::vector<Position> positions;

  XmModule* module = nullptr;
  MemoryFileSystem files;
  Oz3::XmFileReader reader{&files};
};

// A module of the given channels with one looping 8-bit square instrument (instrument 1),
// its volume 64 and panning 128, on every note, and one empty pattern of 64 rows.
tools::XmModuleDef SimpleModule(int channels = 4);

// An XM cell value helper.
tools::XmCellDef Cell(uint8_t note, uint8_t instrument, uint8_t effect = 0, uint8_t parameter = 0,
                       uint8_t volume = 0);

}  // namespace xmtest
