// The hardware layer as the rest of the sound engine sees it: a sample buffer and a voice
// that plays buffers or a stream. The OpenAL implementation is in al_backend.h; tests put
// voices of their own into the voice table.
#pragma once

#include <cstdint>

namespace Oz3 {

class BasicSoundLoader;

// Voice states for SetState and GetState.
enum VoiceState : int32_t { kVoiceStopped = 0, kVoicePaused = 1, kVoicePlaying = 2 };

// Gains per output channel; callers fill left and right and leave the rest 0.
constexpr int kVoiceGainCount = 8;

class HWBuffer {
 public:
  virtual ~HWBuffer() = default;
  // Fills the buffer with the loader's samples, converted to what the hardware plays.
  virtual bool Upload(BasicSoundLoader& loader) = 0;
  virtual bool IsValid() const { return true; }
};

// Every voice operation runs under the sound mutex (voice_table.h).
class HWVoice {
 public:
  virtual void SetChannelCount(int) {}
  virtual void SetState(int state) = 0;
  virtual int GetState() = 0;
  virtual void SetPitch(float pitch) = 0;
  virtual void SetVolume(const float* gains) = 0;  // kVoiceGainCount gains
  virtual void SetOffsetSeconds(float seconds) = 0;
  virtual float GetOffsetSeconds() = 0;
  virtual float GetLengthSeconds() = 0;
  // Plays a buffer; the channel index is unused (one voice plays all channels).
  virtual void SetBuffer(HWBuffer* buffer, int channelIndex, bool loop) = 0;
  // Starts a use as a stream voice that the feeder fills through the two calls below.
  virtual void BeginStream(int, int) {}
  // Bytes the voice can take now, in the format it writes to *format (code 3); 0 when
  // full, -1 when the stream has ended or the voice does not stream.
  virtual int StreamNeedsBytes(int*) { return -1; }
  // Queues a block; 0 bytes marks the end of the stream.
  virtual void StreamQueue(const void*, int) {}
  virtual ~HWVoice() = default;
};

}  // namespace Oz3
