// The voice table: 256 voice records (the first voice count of them backed by hardware
// voices), the serial counter, the stream owner table and the sound mutex. Voices are
// handed out by priority; 1025 reserves a voice for a module channel for good.
//
// The sound mutex guards everything here and every hardware voice. A sound's own mutex is
// always taken before it; nothing takes a sound's mutex while holding it.
#pragma once

#include <cstdint>

#include "engine/sound/hw_voice.h"
#include "engine/sound/voice_handle.h"

namespace Oz3 {

class StreamQueue;

constexpr int kVoiceRecordCount = 256;
constexpr int kMaxHardwareVoices = 64;
constexpr int kFreePriority = -1;
constexpr int kModuleChannelPriority = 1025;
constexpr int kMusicPriority = 1024;
constexpr int kEffectPriority = 100;

struct VoiceRecord {
  uint32_t serial;         // identity of the current use; compared with a handle's low 23 bits
  int16_t priority;        // -1 free, 1025 module channel, else the playing sound's
  int16_t next;            // next voice of the chain, -1 at the end
  int16_t previous;        // previous voice of the chain, -1 at the head
  const HWBuffer* owner;   // the buffer a loaded sound's play gave it; compared only
};

// Start-up table rows: the records, all free (serial 0), and the sound mutex. The mutex is
// built once and never destroyed: a stream feeder stuck in a read past the shutdown's wait
// still takes it while the exit-time destructors run.
void ClearVoiceRecords();
void BuildSoundMutex();

// Waits for the sound mutex without a time-out. Before the mutex is built (the
// single-threaded start of the process) these do nothing.
void LockSound();
void UnlockSound();
class SoundLock {
 public:
  SoundLock() { LockSound(); }
  ~SoundLock() { UnlockSound(); }
  SoundLock(const SoundLock&) = delete;
  SoundLock& operator=(const SoundLock&) = delete;
};

// Channels one hardware voice carries: every chain holds exactly one voice.
int GetVoiceChannelLimit();

// The caller holds the sound mutex for everything below unless said otherwise.

// Voice i belongs to record i; at most kMaxHardwareVoices. The pool passes its voices
// once; tests pass voices of their own (and null, 0 to empty the table again).
void SetVoices(HWVoice* const* voices, int count);
int GetVoiceCount();
HWVoice* GetVoice(int index);

// Takes the voice of lowest priority (free voices first, then the oldest use) for a new
// use at the priority; null, with a message, when every voice has a higher priority or
// there are too many channels. Fills the handle (-1 on failure).
HWVoice* AllocateVoices(int priority, int channels, VoiceHandle& handle);
// Stops and unlinks the whole chain containing the voice; its records become free.
void StopVoiceChain(int index);
// The sweeper's free of a finished chain headed by index: each voice is stopped (which
// lets go of its buffers) and its record becomes free with a new serial.
void FreeVoiceChain(int index, HWVoice* voice);
// Stops every voice whose owner tag is the buffer; a null buffer stops nothing. Takes the
// sound mutex itself.
void StopVoicesOwnedBy(const HWBuffer* buffer);
// The next voice of the chain after index (index moves to it), or null at the end.
HWVoice* NextVoiceInChain(int& index);

VoiceRecord& GetVoiceRecord(int index);
StreamQueue* GetStreamOwner(int index);
void SetStreamOwner(int index, StreamQueue* owner);

// Serials wrap within the handle's 23 bits, skipping 0.
uint32_t GetSerialCounter();
void SetSerialCounter(uint32_t value);

}  // namespace Oz3
