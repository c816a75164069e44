// The module player wired into the engine: its services, the twelve channel voices, the
// loaded module and the timer thread that ticks it.
#include "engine/sound/xm/xm_player.h"

#include "engine/core/process.h"
#include "engine/sound/voice_table.h"
#include "engine/sound/xm/xm_file_reader.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_thread.h"
#include "engine/sound/xm/xm_voice_driver.h"

namespace Oz3 {
namespace {

constinit ProcessGlobal<XmVoiceDriver> gDriver;

// The main thread's: changed only while no timer thread runs.
XmModule* gModule = nullptr;
xm_thread* gTimer = nullptr;
XmTickSource* gTickSource = nullptr;

// A tick's voices start together at its end, still under the sound mutex.
void UnlockAfterTick() {
  if (gDriver) gDriver->StartPendingVoices();
  UnlockSound();
}
const XmLockHooks kTickLock{&LockSound, &UnlockAfterTick};

void StopTimer() {
  if (!gTimer) return;
  gTimer->Stop();
  delete gTimer;
  gTimer = nullptr;
}

void StartTimer() {
  StopTimer();
  XmVoiceDriver& driver = GetXmVoiceDriver();
  XmTickSource& source = gTickSource ? *gTickSource : GetXmClockTickSource();
  gTimer = new xm_thread(&driver.tickPeriod, &driver.tickCallback, kTickLock, source);
  gTimer->Start(false);
}

void UnloadModule() {
  if (!gModule) return;
  StopTimer();
  // The sweeper still works on the same voices.
  SoundLock lock;
  xm_stop();
  xm_set_module(nullptr);
  xm_free_module(gModule);
  gModule = nullptr;
}

}  // namespace

void BuildXmVoiceDriver() { gDriver.Build(); }

XmVoiceDriver& GetXmVoiceDriver() {
  if (!gDriver) gDriver.Build();
  return *gDriver;
}

void InitXm() {
  xm_set_lock_hooks(&kXmNoLocks);
  xm_set_memory_hooks(&kXmHeapMemory);
  // Lives until the end of the process: the player keeps it.
  static XmFileReader* reader = new XmFileReader;
  xm_set_file_hooks(reader);
  XmVoiceDriver& driver = GetXmVoiceDriver();
  {
    SoundLock lock;
    for (int ch = 0; ch < XmVoiceDriver::kChannels; ++ch) {
      VoiceHandle handle;
      driver.SetChannelVoice(ch, AllocateVoices(kModuleChannelPriority, 1, handle));
    }
  }
  xm_set_driver(&driver);
}

void PlayXm(const char* name, bool) {
  UnloadModule();
  XmModule* module = xm_new_module();
  if (!module) return;
  // Decoding and uploading hold no lock.
  if (xm_load_module(name, module, true, true) != kXmLoaded) {
    xm_free_module(module);
    return;
  }
  gModule = module;
  {
    SoundLock lock;
    xm_set_module(module);
    xm_start();
  }
  StartTimer();
}

void StopXm() { UnloadModule(); }

void UpdateXmChannelGains() {
  SoundLock lock;
  if (gModule && gDriver) gDriver->UpdateGains();
}

void ShutdownXm() {
  UnloadModule();
  if (!gDriver) return;
  SoundLock lock;
  for (int ch = 0; ch < XmVoiceDriver::kChannels; ++ch) gDriver->SetChannelVoice(ch, nullptr);
}

void SetXmTickSource(XmTickSource* source) { gTickSource = source; }

}  // namespace Oz3
