// The pool of OpenAL voices and the voice sweeper thread, which every 100 ms returns
// finished voices to the voice table and keeps looping samples fed.
#include <algorithm>
#include <atomic>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/sound/al_backend.h"
#include "engine/sound/voice_table.h"
#include "engine/core/thread.h"

namespace Oz3 {
namespace {

class VoiceSweeperThread final : public Thread {
 public:
  void Stop() { stop_.store(true); }

 protected:
  int Run() override {
    while (!stop_.load()) {
      // Slept in slices so that shutdown does not wait a whole period.
      for (int slice = 0; slice < 10 && !stop_.load(); ++slice) Sleep(10);
      if (stop_.load()) break;
      SweepVoices();
    }
    return 0;
  }

 private:
  std::atomic<bool> stop_{false};
};

ALVoice* gPool = nullptr;  // kVoiceRecordCount voices; the first gPoolCount have sources
int gPoolCount = 0;
VoiceSweeperThread* gSweeper = nullptr;

}  // namespace

void CreateVoicePool(bool startSweeper) {
  gPool = new ALVoice[kVoiceRecordCount];
  HWVoice* voices[kMaxHardwareVoices];
  int count = 0;
  while (count < kMaxHardwareVoices) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (source == 0) break;
    gPool[count].AttachSource(source);
    voices[count] = &gPool[count];
    ++count;
  }
  {
    SoundLock lock;
    gPoolCount = count;
    SetVoices(voices, count);
  }
  Log(0, "OpenAL: created %d sources", count);
  if (startSweeper) {
    gSweeper = new VoiceSweeperThread;
    gSweeper->Start(false);
  }
}

void SweepVoices() {
  SoundLock lock;
  int count = std::min(gPoolCount, GetVoiceCount());
  for (int i = 0; i < count; ++i) {
    VoiceRecord& r = GetVoiceRecord(i);
    if (r.priority == kFreePriority) continue;
    ALVoice& voice = gPool[i];
    if (!voice.Sweep() || r.priority == kModuleChannelPriority) continue;
    // A voice inside a chain is freed with its head.
    if (r.previous == -1) FreeVoiceChain(i, &voice);
  }
}

void StopVoiceSweeper() {
  if (!gSweeper) return;
  gSweeper->Stop();
  gSweeper->Join();
  delete gSweeper;
  gSweeper = nullptr;
}

void ReleaseVoicePool() {
  SoundLock lock;
  for (int i = 0; i < gPoolCount; ++i) {
    gPool[i].SetState(kVoiceStopped);
    ALuint source = gPool[i].Source();
    alDeleteSources(1, &source);
  }
  SetVoices(nullptr, 0);
  ClearVoiceRecords();
  delete[] gPool;
  gPool = nullptr;
  gPoolCount = 0;
}

}  // namespace Oz3
