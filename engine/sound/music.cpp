// The music entry points and the two master volumes. Modules go to the module player;
// any other music is a streamed sound on the music voice.
#include <atomic>
#include <cstring>

#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine/sound/voice_table.h"
#include "engine/sound/xm/xm_player.h"

namespace Oz3 {
namespace {

// Read by the module player's timer thread too.
std::atomic<float> gSfxVolume{1.0f};
std::atomic<float> gMusicVolume{1.0f};

// The music globals belong to the main thread.
VoiceHandle gMusicHandle;
Sound* gMusicSound = nullptr;
bool gModuleMusic = false;

bool IsModuleName(const std::string& name) {
  return name.size() > 3 && std::memcmp(name.data() + name.size() - 3, ".xm", 3) == 0;
}

}  // namespace

void SetSfxVolume(float volume) { gSfxVolume.store(volume); }
float GetSfxVolume() { return gSfxVolume.load(); }
float GetMusicVolume() { return gMusicVolume.load(); }

void SetMusicVolume(float volume) {
  gMusicVolume.store(volume);
  float gains[kVoiceGainCount] = {volume, volume};
  gMusicHandle.SetVolume(gains);
  UpdateXmChannelGains();
}

void PlayMusic(const std::string& name, bool loop) {
  StopMusic();
  if (IsModuleName(name)) {
    PlayXm(name.c_str(), loop);
    gModuleMusic = true;
    return;
  }
  gMusicSound = new Sound;
  if (gMusicSound->OpenStream(name)) {
    gMusicHandle = gMusicSound->Play(GetMusicVolume(), loop, 1.0f, kMusicPriority);
  } else {
    delete gMusicSound;
    gMusicSound = nullptr;
  }
}

void StopMusic() {
  gMusicHandle.SetState(kVoiceStopped);
  delete gMusicSound;
  gMusicSound = nullptr;
  if (gModuleMusic) StopXm();
}

VoiceHandle GetMusicHandle() { return gMusicHandle; }

void ResetMusic() {
  StopMusic();
  gMusicHandle = VoiceHandle();
  gModuleMusic = false;
}

}  // namespace Oz3
