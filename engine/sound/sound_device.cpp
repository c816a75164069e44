// Start-up and shutdown of the sound engine: the device, its context, the voice pool and
// the module player's back end.
#include "engine/sound/sound_device.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/process.h"
#include "engine/sound/al_backend.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine/sound/stream_queue.h"
#include "engine/sound/voice_table.h"
#include "engine/sound/xm/xm_player.h"

namespace Oz3 {
namespace {

ALCdevice* gDevice = nullptr;
ALCcontext* gContext = nullptr;

void StopEveryVoice() {
  SoundLock lock;
  for (int i = 0; i < GetVoiceCount(); ++i) {
    GetVoice(i)->SetState(kVoiceStopped);
    SetStreamOwner(i, nullptr);
  }
}

// A feeder stuck in its decoder's file reads must not hang the exit: it is given a while,
// then left. Once the voices are released its next ask finds its handle stale.
void WaitForFeeders() {
  const uint64_t start = GetMicroseconds();
  while (StreamQueue::LiveCount() > 0) {
    if (GetMicroseconds() - start >= kFeederShutdownWaitMicroseconds) {
      Log(0, "Sound shutdown: %d stream feeder(s) still running, not waited for",
          StreamQueue::LiveCount());
      return;
    }
    Sleep(1);
  }
}

}  // namespace

ALCdevice* OpenSoundDevice() {
  ALCdevice* device = alcOpenDevice("Generic Software");
  if (!device) device = alcOpenDevice(nullptr);
  return device;
}

void InitSound() {
  SoundDeviceSetup setup;
  setup.open = &OpenSoundDevice;
  InitSoundWith(setup);
}

void InitSoundWith(const SoundDeviceSetup& setup) {
  ShutdownSound();
  AddShutdownStep(&ShutdownSound);
  ALCdevice* device = setup.open ? setup.open() : nullptr;
  if (device) {
    Log(0, "Using device: %s", alcGetString(device, ALC_DEVICE_SPECIFIER));
    std::vector<ALCint> attributes = {ALC_REFRESH, 60};
    attributes.insert(attributes.end(), setup.attributes.begin(), setup.attributes.end());
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context && alcMakeContextCurrent(context)) {
      gDevice = device;
      gContext = context;
      CreateVoicePool(setup.startSweeper);
    } else {
      if (context) alcDestroyContext(context);
      alcCloseDevice(device);
      device = nullptr;
    }
  }
  if (!device) Log(0, "No sound available");
  InitXm();
}

void ShutdownSound() {
  StopVoiceSweeper();
  ResetMusic();
  // The module's timer thread is joined and its channels let go of their voices.
  ShutdownXm();
  // A stopped voice ends its stream; each feeder then sees the end at its next ask.
  StopEveryVoice();
  WaitForFeeders();
  if (!gDevice) return;
  ReleaseVoicePool();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(gContext);
  alcCloseDevice(gDevice);
  gContext = nullptr;
  gDevice = nullptr;
}

}  // namespace Oz3
