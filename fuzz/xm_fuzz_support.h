// The module player's services for the XM targets: one memory file, the general heap, no
// locks, and a voice driver that reads every uploaded sample through its loader (as the
// real driver does) and keeps nothing but which slots are in use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory_file.h"
#include "engine/sound/xm/xm_file_reader.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_sample_loader.h"

namespace fuzz {

class OneFileSystem final : public Oz3::IFileSystem {
 public:
  std::unique_ptr<Oz3::IFile> Open(const std::string& path, const char* mode) override {
    if (path != kPath || !mode || mode[0] != 'r') return nullptr;
    return std::make_unique<Oz3::MemoryFile>(bytes, path);
  }
  static constexpr const char* kPath = "fuzz.xm";
  std::vector<uint8_t> bytes;
};

class ReadingDriver final : public Oz3::XmDriver {
 public:
  static constexpr int kChannels = 12;
  static constexpr int kSlots = 100;
  void SetTickCallback(void (*)()) override {}
  void SetTickPeriod(uint32_t) override {}
  void Play(uint8_t channel, int32_t slot, uint32_t) override {
    if (channel < kChannels && slot >= 0 && slot < kSlots && used_[slot]) playing_[channel] = true;
  }
  void Stop(uint8_t channel) override {
    if (channel < kChannels) playing_[channel] = false;
  }
  void SetVolume(uint8_t, uint8_t) override {}
  void SetPanning(uint8_t, uint8_t) override {}
  void SetFrequency(uint8_t, uint32_t) override {}
  bool IsPlaying(uint8_t channel) override { return channel < kChannels && playing_[channel]; }
  int32_t UploadSample(const XmSampleUpload& sample) override {
    int format = 0, channels = 0, rate = 0, count = 0;
    if (!sample.loader) return -1;
    sample.loader->GetFormat(format, channels, rate, count);
    if (format != XMSoundLoader::kFormatSigned8 && format != XMSoundLoader::kFormatSigned16) return -1;
    if (sample.length == 0 || sample.loopEnd > sample.length) return -1;
    // The loader bounds what it hands out by the file; read it all in pieces.
    std::vector<int16_t> piece(4096);
    while (sample.loader->ReadInterleaved(piece.data(), static_cast<int>(piece.size())) > 0) {
    }
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      if (!used_[slot]) {
        used_[slot] = true;
        return slot;
      }
    }
    return -1;
  }
  void FreeSample(int32_t slot) override {
    if (slot >= 0 && slot < kSlots) used_[slot] = false;
  }
  void StopAll() override {
    for (bool& p : playing_) p = false;
  }
  uint32_t ChannelCount() override { return 268; }

 private:
  bool playing_[kChannels] = {};
  bool used_[kSlots] = {};
};

inline void* Allocate(size_t size, int) { return std::malloc(size); }
inline void Free(void* block, int) { std::free(block); }
inline const XmMemoryHooks kHeap{&Allocate, &Free};

// The services, set once per process; the module bytes replace the file's each call.
struct XmServices {
  OneFileSystem files;
  Oz3::XmFileReader reader{&files};
  ReadingDriver driver;
  static XmServices& Get() {
    static XmServices* services = [] {
      auto* s = new XmServices;
      xm_set_memory_hooks(&kHeap);
      xm_set_lock_hooks(&Oz3::kXmNoLocks);
      xm_set_driver(&s->driver);
      xm_set_file_hooks(&s->reader);
      return s;
    }();
    return *services;
  }
};

// Loads the bytes as a module; the module (to free) or null.
inline XmModule* LoadModule(const uint8_t* data, size_t size) {
  XmServices& s = XmServices::Get();
  s.files.bytes.assign(data, data + size);
  XmModule* module = xm_new_module();
  if (!module) return nullptr;
  const int result = xm_load_module(OneFileSystem::kPath, module, true, true);
  if (s.reader.IsOpen()) __builtin_trap();  // the loader always closes its file
  if (result != kXmLoaded) {
    xm_free_module(module);
    return nullptr;
  }
  return module;
}

}  // namespace fuzz
