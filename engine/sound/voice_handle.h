// A handle to the voices playing one sound: (index of the chain's first voice << 23) |
// that voice's serial, -1 for none. It stays valid until the voice is given to another
// use; an operation that meets a stale handle sets it to -1 and does nothing else.
#pragma once

#include <cstdint>

namespace Oz3 {

class HWVoice;

class VoiceHandle {
 public:
  static constexpr int kIndexShift = 23;
  static constexpr uint32_t kSerialMask = (1u << kIndexShift) - 1;

  constexpr VoiceHandle() = default;
  constexpr explicit VoiceHandle(int32_t value) : value_(value) {}
  static VoiceHandle Make(int index, uint32_t serial) {
    return VoiceHandle(static_cast<int32_t>((static_cast<uint32_t>(index) << kIndexShift) |
                                            (serial & kSerialMask)));
  }

  int32_t Value() const { return value_; }
  bool IsNone() const { return value_ < 0; }
  int Index() const { return value_ < 0 ? -1 : value_ >> kIndexShift; }
  uint32_t Serial() const { return static_cast<uint32_t>(value_) & kSerialMask; }
  bool operator==(const VoiceHandle&) const = default;

  // 0 stop, 1 pause, 2 play, on every voice of the chain. Takes the sound mutex.
  void SetState(int state);
  // kVoiceGainCount gains on every voice of the chain. Takes the sound mutex.
  void SetVolume(const float* gains);
  // The chain's first voice and its index; null and -1 for a negative or stale handle
  // (a stale one becomes -1). Does not lock: the caller holds the sound mutex.
  HWVoice* Resolve(int& index);

 private:
  int32_t value_ = -1;
};

}  // namespace Oz3
