// The module player's voice driver: twelve channels, each on a voice of its own reserved
// for good in the voice table, and the 100 sample slots whose hardware buffers they play.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/sound/hw_voice.h"
#include "engine/sound/xm/xm_sample_slots.h"
#include "engine/sound/xm/xm_services.h"

namespace Oz3 {

class XmVoiceDriver final : public XmDriver {
 public:
  static constexpr int kChannels = 12;
  // 256 + 12: the player reads the low 8 bits.
  static constexpr uint32_t kChannelCountAnswer = 268;
  static constexpr uint32_t kStartTickPeriod = 10000;

  using TickCallback = void (*)();
  // An empty hardware buffer for (format code, frames, channels, loop start), or null.
  using CreateBuffer = HWBuffer* (*)(int format, int frames, int channels, int loopStart);

  // Buffers come from OpenAL unless a test gives its own maker.
  explicit XmVoiceDriver(CreateBuffer create = nullptr);

  void SetTickCallback(TickCallback callback) override { tickCallback = callback; }
  void SetTickPeriod(uint32_t microseconds) override { tickPeriod.store(microseconds); }
  // The offset is not used: every sample starts at its beginning. The voice starts once the
  // tick has given it its pitch (SetFrequency) or at the end of the tick, whichever is
  // first, so that no note is ever heard at the pitch of the one before.
  void Play(uint8_t channel, int32_t slot, uint32_t offset) override;
  void Stop(uint8_t channel) override;
  void SetVolume(uint8_t channel, uint8_t volume) override;
  void SetPanning(uint8_t channel, uint8_t panning) override;
  void SetFrequency(uint8_t channel, uint32_t hertz) override;
  bool IsPlaying(uint8_t channel) override;
  // Decodes the sample, unrolls a loop part too short to outlast a sweep, and fills a
  // hardware buffer with it.
  int32_t UploadSample(const XmSampleUpload& sample) override;
  // Channels still playing the slot are stopped first: a buffer in use cannot be deleted.
  void FreeSample(int32_t slot) override;
  void StopAll() override;
  uint32_t ChannelCount() override { return kChannelCountAnswer; }

  // The caller holds the sound mutex for the three below.
  // Gives the channel its voice (null: the channel stays silent) and resets it.
  void SetChannelVoice(int channel, HWVoice* voice);
  // Sets every voiced channel's gains again from its volume and panning and the music volume.
  void UpdateGains();
  // Starts the voices that a play of this tick left waiting.
  void StartPendingVoices();

  HWVoice* ChannelVoice(int channel) const;
  const XmSampleSlots<HWBuffer>& Slots() const { return slots_; }

  // Read by the timer thread through pointers, afresh for every tick.
  std::atomic<uint32_t> tickPeriod{kStartTickPeriod};
  TickCallback tickCallback = nullptr;

 private:
  struct Channel {
    int32_t slot = -1;
    bool active = false;
    bool startPending = false;
    HWVoice* voice = nullptr;
    uint8_t volume = 255;
    uint8_t panning = 0;
  };

  // The channel when it exists and has a voice, else null.
  Channel* Voiced(uint8_t channel);
  void ApplyGains(Channel& c);
  void Start(Channel& c);

  CreateBuffer create_;
  XmSampleSlots<HWBuffer> slots_;
  Channel channels_[kChannels];
};

}  // namespace Oz3
