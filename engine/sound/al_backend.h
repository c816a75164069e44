// The OpenAL implementation of the hardware layer: sample buffers with an optional loop
// part, voices on OpenAL sources, the pool of voices and the voice sweeper.
#pragma once

#include <AL/al.h>

#include "engine/sound/hw_voice.h"

namespace Oz3 {

class ALBuffer final : public HWBuffer {
 public:
  // Codes 1, 2 give 8-bit and 3 to 6 16-bit buffers of 1 or 2 channels; anything else, or
  // a buffer OpenAL does not give, is null. A loop start inside the sample splits it into
  // a head (frames before it) and a loop part (frames from it to the end).
  static ALBuffer* Create(int format, int samples, int channels, int loopStart);
  ~ALBuffer() override;

  // Converts to unsigned 8-bit or signed 16-bit and uploads at most the buffer's sample
  // count; only frames the loader delivered are uploaded.
  bool Upload(BasicSoundLoader& loader) override;

  ALuint Buffer() const { return buffer_; }
  ALuint LoopBuffer() const { return loopBuffer_; }
  bool HasLoopPart() const { return loopBuffer_ != 0; }
  int LoopStart() const { return loopStart_; }
  int SampleCount() const { return samples_; }

 private:
  ALBuffer() = default;

  ALuint buffer_ = 0;
  ALuint loopBuffer_ = 0;
  int loopStart_ = 0;
  int samples_ = 0;
  ALenum alFormat_ = 0;
};

class ALVoice final : public HWVoice {
 public:
  static constexpr int kStreamBlockBytes = 16384;
  static constexpr int kStreamQueueDepth = 4;
  static constexpr int kLoopCopies = 50;
  static constexpr int kMaxRecycle = 32;

  void AttachSource(ALuint source) { source_ = source; }
  ALuint Source() const { return source_; }

  void SetState(int state) override;
  // A streaming voice answers the state it was given; others ask the source.
  int GetState() override;
  void SetPitch(float pitch) override;
  // One source gain: the mean of the first two.
  void SetVolume(const float* gains) override;
  void SetOffsetSeconds(float seconds) override;
  float GetOffsetSeconds() override;
  float GetLengthSeconds() override;
  void SetBuffer(HWBuffer* buffer, int channelIndex, bool loop) override;
  void BeginStream(int channels, int rate) override;
  int StreamNeedsBytes(int* format) override;
  void StreamQueue(const void* data, int bytes) override;

  // One sweep of this voice: keeps a head-and-loop queue going; true when the voice has
  // finished (its source stopped, and not a stream still being fed).
  bool Sweep();
  bool IsStreaming() const { return streaming_; }
  bool StreamEnded() const { return streamEnded_; }
  int LoopQueueState() const { return loopQueueState_; }

 private:
  // Stops the source and lets go of every buffer it holds, deleting those the voice made.
  void ReleaseSource();
  void DropProcessedBlocks();

  bool streaming_ = false;
  int streamChannels_ = 0;
  int streamRate_ = 0;
  bool streamEnded_ = false;
  ALuint source_ = 0;
  int loopQueueState_ = 0;  // 0 none, 1 head and loop queued, 2 recycling
  int wantedState_ = 0;
};

// Builds the pool (up to 64 sources) and puts its voices into the voice table; starts the
// sweeper thread unless told not to (tests sweep by hand).
void CreateVoicePool(bool startSweeper = true);
// One pass of the sweeper over the pool's voices, under the sound mutex.
void SweepVoices();
// Stops and joins the sweeper thread; nothing when none runs.
void StopVoiceSweeper();
// Stops every voice, deletes the sources and empties the voice table. The sweeper must
// be stopped first.
void ReleaseVoicePool();

// The bytes an upload takes at once for the length a loader claims (256 MB unless set);
// a test sets it lower to reach the growth past it. 0 or less restores it.
void SetUploadClaimLimitForTesting(int64_t bytes);

}  // namespace Oz3
