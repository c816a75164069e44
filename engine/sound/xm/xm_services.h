// What the module player is given before use: memory, lock and file services, and the
// voice driver it tells once per tick what to play. The player knows nothing else of the
// engine; the engine's side fills these in.
#pragma once

#include <cstddef>
#include <cstdint>

class XMSoundLoader;

// Tags say what a block is for (0 module, 1 instrument, 2 sample headers, 3 pattern,
// 5 player state); they are passed along and ignored.
struct XmMemoryHooks {
  void* (*allocate)(size_t size, int tag);
  void (*free)(void* block, int tag);
};

// Called around every change of the player state made from outside the tick.
struct XmLockHooks {
  void (*lock)();
  void (*unlock)();
};

// The player's file: one open file at a time, read byte by byte through a buffer.
// Reads past the end give zeros.
class XmFileHooks {
 public:
  static constexpr int kOpened = 0;
  static constexpr int kOpenFailed = 1;
  static constexpr int kAlreadyOpen = 2;

  virtual ~XmFileHooks() = default;
  virtual bool IsOpen() = 0;
  // kOpened, kOpenFailed or kAlreadyOpen.
  virtual int Open(const char* path, bool bigEndian) = 0;
  virtual uint8_t Read8() = 0;
  virtual uint16_t Read16() = 0;
  virtual uint32_t Read32() = 0;
  virtual void Read(void* out, uint32_t count) = 0;
  // Absolute.
  virtual void Seek(uint64_t offset) = 0;
  virtual uint64_t Tell() = 0;
  // Bytes in the open file, 0 when closed: the loader bounds lengths read from the file by it.
  virtual uint64_t Size() = 0;
  virtual void Close() = 0;
};

// One sample handed to the driver for upload. Lengths are in frames; the loader reads the
// sample's data from the player's file while the upload runs.
struct XmSampleUpload {
  static constexpr int kFormat8 = 0;
  static constexpr int kFormat16 = 1;
  static constexpr int kFormat4 = 2;
  static constexpr int kFormatNone = 3;

  int format;
  int loopKind;  // 0 none, 1 forward, 2 ping-pong (played forward)
  uint32_t loopStart;
  uint32_t loopEnd;
  uint32_t length;
  XMSoundLoader* loader;
};

namespace Oz3 {

// The voice driver's entry points, in the order of its table. Channel arguments of 12 or
// more make every entry do nothing (is-playing answers false).
class XmDriver {
 public:
  virtual ~XmDriver() = default;
  virtual void SetTickCallback(void (*callback)()) = 0;
  // Read by the timer thread from its next wait on.
  virtual void SetTickPeriod(uint32_t microseconds) = 0;
  virtual void Play(uint8_t channel, int32_t slot, uint32_t offset) = 0;
  virtual void Stop(uint8_t channel) = 0;
  virtual void SetVolume(uint8_t channel, uint8_t volume) = 0;
  virtual void SetPanning(uint8_t channel, uint8_t panning) = 0;
  virtual void SetFrequency(uint8_t channel, uint32_t hertz) = 0;
  // True from a play until a stop, whether or not the sample has ended.
  virtual bool IsPlaying(uint8_t channel) = 0;
  // The slot that now holds the sample, or -1.
  virtual int32_t UploadSample(const XmSampleUpload& sample) = 0;
  virtual void FreeSample(int32_t slot) = 0;
  virtual void StopAll() = 0;
  // The table's twelfth entry: the player never calls it.
  virtual void Reserved() {}
  // The player uses the low 8 bits of the answer.
  virtual uint32_t ChannelCount() = 0;
};

}  // namespace Oz3
