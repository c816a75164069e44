// Oz3::Sound: whole-file decoding into a hardware buffer, streamed sounds, and plays.
#include "engine/sound/sound.h"

#include <climits>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/sound/al_backend.h"
#include "engine/sound/sound_loader.h"
#include "engine/sound/stream_queue.h"
#include "engine/sound/voice_table.h"

namespace Oz3 {
namespace {

// Rewinds after reading the four bytes, so the decoder picked by them parses the header from the
// first byte. A file shorter than four bytes is refused before any decoder is made.
bool ReadMagic(IFile& file, uint8_t magic[4]) {
  if (file.Read(magic, 4) < 4) return false;
  file.Seek(0);
  return true;
}

// Reads a decoder that cannot tell its length to its end, in its own format.
bool BufferWhole(BasicSoundLoader& loader, const SoundFormat& f, std::vector<uint8_t>& bytes,
                 int& samples) {
  // Each pass asks for 4096 frames and the buffer is kept one such step ahead of the data. For
  // 16-bit stereo a frame is 4 bytes, so it starts at 16384 bytes and grows to 32768 after a full
  // first read.
  constexpr int kStep = 4096;
  int64_t frameBytes = FrameBytes(1, f.format, f.channels);
  // A frame of zero bytes would leave no room to read into. An unknown format gives that, and so
  // does 4-bit mono, where 4 / 8 rounds down to 0.
  if (frameBytes <= 0) return false;
  int64_t total = 0;
  try {
    bytes.resize(static_cast<size_t>(kStep * frameBytes));
    for (;;) {
      int got = loader.ReadInterleaved(bytes.data() + total * frameBytes, kStep);
      // An error code ends the loop just as the end of the data does; what was decoded before it
      // is kept.
      if (got <= 0) break;
      // The clamp keeps total within the bytes that were really made room for, should a loader
      // report more than it was asked for.
      total += std::min(got, kStep);
      // Stops while another full step would still fit, so the count handed back as an int cannot
      // overflow.
      if (total > INT_MAX - kStep) break;
      bytes.resize(static_cast<size_t>((total + kStep) * frameBytes));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  samples = static_cast<int>(total);
  Log(0, "Buffered %d samples from a stream source", samples);
  return true;
}

// When set, runs in PlayStream after the sound lock is let go and before the feeder gets its
// decoder, the gap in which another play may take the voice.
void (*gStreamPlayHook)(VoiceHandle) = nullptr;

}  // namespace

void SetStreamPlayHookForTesting(void (*hook)(VoiceHandle)) { gStreamPlayHook = hook; }

Sound::Sound() = default;

Sound::~Sound() { Unload(); }

bool Sound::Load(const std::string& name) {
  std::unique_ptr<IFile> file = GetFileSystem().Open(name, "r");
  if (!file) return false;
  return LoadFromFile(*file);
}

// Unloads first, so a failed load leaves the sound empty instead of keeping the previous one.
// Decoding and upload run without the mutex, which is held only for the handover at the end.
bool Sound::LoadFromFile(IFile& file) {
  Unload();
  uint8_t magic[4];
  if (!ReadMagic(file, magic)) return false;
  std::unique_ptr<SoundLoader> decoder = CreateSoundLoader(magic);
  // The file is opened as not owned: the decoder is local and dies on return, while the caller
  // keeps the file.
  if (!decoder || !decoder->OpenFile(&file, false)) return false;
  SoundFormat f;
  f.samples = -1;
  decoder->GetFormat(f.format, f.channels, f.rate, f.samples);

  BasicSoundLoader* source = decoder.get();
  std::vector<uint8_t> buffered;
  std::unique_ptr<MemSoundLoader> memory;
  // The hardware buffer is created with a known frame count. A decoder that reports -1 is
  // therefore read to its end first, which fills in f.samples, and the upload then reads from
  // memory. The loader only points into buffered, which must outlive it.
  if (f.samples < 0) {
    if (!BufferWhole(*decoder, f, buffered, f.samples)) return false;
    memory = std::make_unique<MemSoundLoader>(buffered.data(), f.format, f.channels, f.rate,
                                              f.samples);
    source = memory.get();
  }
  std::unique_ptr<ALBuffer> buffer(ALBuffer::Create(f.format, f.samples, f.channels, 0));
  if (!buffer || !buffer->Upload(*source)) return false;
  format_ = f.format;
  channels_ = f.channels;
  rate_ = f.rate;
  samples_ = f.samples;
  MutexLock lock(mutex_);
  // Another load may have published a buffer since the Unload above; the newer one replaces it.
  delete pending_;
  pending_ = buffer.release();
  return true;
}

bool Sound::OpenStream(const std::string& name) {
  std::unique_ptr<IFile> file = GetFileSystem().Open(name, "r");
  if (!file) return false;
  // The decoder gets its own clone, so the file opened here can close on return.
  return OpenStream(*file);
}

bool Sound::OpenStream(IFile& file) {
  Unload();
  uint8_t magic[4];
  if (!ReadMagic(file, magic)) return false;
  std::unique_ptr<SoundLoader> decoder = CreateSoundLoader(magic);
  if (!decoder) return false;
  std::unique_ptr<IFile> clone = file.Clone();
  // OpenFile owns the clone from this call on and deletes it itself on failure, so releasing it
  // here leaks nothing.
  if (!clone || !decoder->OpenFile(clone.release(), true)) return false;
  SoundFormat f;
  f.samples = -1;
  decoder->GetFormat(f.format, f.channels, f.rate, f.samples);
  format_ = f.format;
  channels_ = f.channels;
  rate_ = f.rate;
  samples_ = f.samples;
  MutexLock lock(mutex_);
  stream_ = decoder.release();
  return true;
}

void Sound::Unload() {
  MutexLock lock(mutex_);
  // With no active buffer nothing plays this sound; a null tag would match voices that
  // belong to no loaded sound at all (the music's among them).
  if (active_) StopVoicesOwnedBy(active_);
  // The voices tagged with this buffer were stopped first, so it is not deleted under a voice that
  // plays it.
  delete active_;
  delete pending_;
  delete stream_;
  active_ = nullptr;
  pending_ = nullptr;
  stream_ = nullptr;
}

bool Sound::IsReady() {
  if (active_) return true;
  // Zero wait: a play that meets a load or unload in progress gives up rather than stall its
  // caller.
  if (!mutex_.TryLock(0)) return false;
  bool ready = false;
  if (pending_) {
    active_ = pending_;
    pending_ = nullptr;
    ready = true;
  }
  mutex_.Unlock();
  return ready;
}

VoiceHandle Sound::PlaySfx(float volume, bool loop, float pitch, int priority) {
  // The effects volume is read once, at the start of the play: volume 0.5 with an effects volume
  // of 0.8 gives a gain of 0.4.
  float gain = volume * GetSfxVolume();
  float gains[kVoiceGainCount] = {gain, gain};
  return PlayWithGains(gains, loop, pitch, priority);
}

VoiceHandle Sound::Play(float volume, bool loop, float pitch, int priority) {
  float gains[kVoiceGainCount] = {volume, volume};
  return PlayWithGains(gains, loop, pitch, priority);
}

VoiceHandle Sound::PlayWithGains(const float* gains, bool loop, float pitch, int priority) {
  if (stream_) return PlayStream(gains, loop, pitch, priority);
  if (!active_ && !IsReady()) return VoiceHandle();
  SoundLock lock;
  VoiceHandle handle;
  HWVoice* voice = AllocateVoices(priority, channels_, handle);
  int index = handle.Index();
  // One voice per link of the chain, k being its position. With no voice allocated the body never
  // runs and the handle goes back as it is.
  for (int k = 0; voice; ++k, voice = NextVoiceInChain(index)) {
    // This tag is what Unload searches for; an untagged voice would go on playing a deleted
    // buffer.
    GetVoiceRecord(index).owner = active_;
    voice->SetBuffer(active_, k, loop);
    voice->SetPitch(pitch);
    voice->SetVolume(gains);
    voice->SetState(kVoicePlaying);
  }
  return handle;
}

VoiceHandle Sound::PlayStream(const float* gains, bool loop, float pitch, int priority) {
  if (!stream_ || channels_ < 1) return VoiceHandle();
  VoiceHandle handle;
  StreamQueue* feeder = nullptr;
  {
    SoundLock lock;
    HWVoice* voice = AllocateVoices(priority, channels_, handle);
    int index = handle.Index();
    for (; voice; voice = NextVoiceInChain(index)) {
      voice->SetPitch(pitch);
      voice->BeginStream(channels_, rate_);
      voice->SetVolume(gains);
    }
    // The feeder owns the voice from the moment it was prepared: a play that takes the
    // voice once the lock is let go clears the entry and is never overwritten by it.
    // It deletes itself when its stream ends.
    if (!handle.IsNone()) feeder = new StreamQueue(handle, channels_, rate_);
  }
  // No voice could be had, so there is nothing to feed.
  if (!feeder) return handle;
  if (gStreamPlayHook) gStreamPlayHook(handle);
  // Cloning the decoder opens a file: outside the sound mutex.
  feeder->Enqueue(*stream_, gains, pitch, loop);
  // Started last, once the feeder has its source. It goes through the handle because the lock is
  // gone and the voice may by now belong to another play.
  handle.SetState(kVoicePlaying);
  return handle;
}

}  // namespace Oz3
