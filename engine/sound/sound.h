// The sound engine's public face: sounds, voice handles, the music entry points, the
// master volumes and start-up. The GUI, the game and the shell use only this header.
#pragma once

#include <string>

#include "engine/sound/voice_handle.h"
#include "engine/core/thread.h"

namespace Oz3 {

class HWBuffer;
class IFile;
class SoundLoader;

// A loaded sound (a whole decoded sample in a hardware buffer) or a streamed one (a
// decoder kept open and fed to the voice while it plays). Owned by whoever creates it.
class Sound {
 public:
  Sound();
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Decodes the whole file (opened through the file system in mode "r"); the buffer is
  // published for the next play. False when the file does not open or does not decode.
  bool Load(const std::string& name);
  // As Load, from an open file that the caller keeps.
  bool LoadFromFile(IFile& file);
  // Makes a streamed sound: the decoder stays open on its own clone of the file.
  bool OpenStream(const std::string& name);
  bool OpenStream(IFile& file);
  // Stops the voices playing the active buffer and lets go of buffers and stream source.
  void Unload();
  // True when a buffer can play; takes over a published buffer without waiting for the
  // sound's mutex (a busy mutex answers false).
  bool IsReady();

  // Every effect passes volume 1.0, no loop, pitch 1.0 and priority 100; the music 1024.
  // The results are -1 when nothing can play.
  VoiceHandle PlaySfx(float volume, bool loop, float pitch, int priority);  // x effects volume
  VoiceHandle Play(float volume, bool loop, float pitch, int priority);
  VoiceHandle PlayWithGains(const float* gains, bool loop, float pitch, int priority);
  VoiceHandle PlayStream(const float* gains, bool loop, float pitch, int priority);

  int GetFormat() const { return format_; }
  int GetChannels() const { return channels_; }
  int GetRate() const { return rate_; }
  int GetSampleCount() const { return samples_; }
  bool IsStreamed() const { return stream_ != nullptr; }

 private:
  HWBuffer* active_ = nullptr;
  int format_ = 0;
  int channels_ = 0;
  int rate_ = 0;
  int samples_ = 0;
  SoundLoader* stream_ = nullptr;
  Mutex mutex_;  // guards the two buffers and the stream source
  HWBuffer* pending_ = nullptr;
};

// Opens the sound device ("Generic Software", else the default), creates the voices and
// starts the voice sweeper; without a device the game runs silent. Oz3::Exit stops the
// sound threads and closes the device first.
void InitSound();

// Stops the current music and starts the named one: a name ending in ".xm" is a module,
// anything else is streamed.
void PlayMusic(const std::string& name, bool loop);
void StopMusic();

// Later effects play at this volume.
void SetSfxVolume(float volume);
// Applies at once to the music playing.
void SetMusicVolume(float volume);
float GetSfxVolume();
float GetMusicVolume();

}  // namespace Oz3
