// Voice records, allocation by priority, chains, handles and the sound mutex.
#include "engine/sound/voice_table.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/process.h"
#include "engine/core/thread.h"

namespace Oz3 {
namespace {

constexpr VoiceRecord kFreeRecord = {0, kFreePriority, -1, -1, nullptr};

// Value-initialised records would hold priority 0 and links to voice 0, neither of which means
// free or unlinked, so each one is overwritten with the free record.
constexpr std::array<VoiceRecord, kVoiceRecordCount> MakeFreeRecords() {
  std::array<VoiceRecord, kVoiceRecordCount> records{};
  for (VoiceRecord& r : records) r = kFreeRecord;
  return records;
}

// Constant initialisation fills the tables before any run-time initialiser can reach them.
constinit std::array<VoiceRecord, kVoiceRecordCount> gRecords = MakeFreeRecords();
constinit std::array<HWVoice*, kVoiceRecordCount> gVoices = {};
constinit std::array<StreamQueue*, kVoiceRecordCount> gStreamOwners = {};
constinit int gVoiceCount = 0;
constinit uint32_t gSerialCounter = 1;
// Never destroyed: see BuildSoundMutex.
constinit ProcessGlobal<Mutex> gSoundMutex;

uint32_t TakeSerial() {
  uint32_t serial = gSerialCounter;
  // Serial 8388607, the largest that fits a handle's 23 bits, is followed by 1, so a record that
  // was never used is alone in holding 0.
  gSerialCounter = serial >= VoiceHandle::kSerialMask ? 1 : serial + 1;
  return serial;
}

// The bound is the number of installed voices, not the 256 records. A link of -1 fails the test
// too, which is how the chain walks end.
bool InTable(int index) { return index >= 0 && index < gVoiceCount; }

// The head of the chain containing index; a broken link count stops the walk.
int ChainHead(int index) {
  for (int steps = 0; steps < kVoiceRecordCount; ++steps) {
    int previous = gRecords[index].previous;
    if (!InTable(previous)) break;
    index = previous;
  }
  return index;
}

}  // namespace

// The serial counter runs on, so the next uses do not start again with serials that old handles
// may still carry.
void ClearVoiceRecords() {
  gRecords = MakeFreeRecords();
  gStreamOwners = {};
}

void BuildSoundMutex() {
  if (!gSoundMutex) gSoundMutex.Build();
}

void LockSound() {
  if (gSoundMutex) gSoundMutex->Lock();
}
void UnlockSound() {
  if (gSoundMutex) gSoundMutex->Unlock();
}

int GetVoiceChannelLimit() { return 2; }

void SetVoices(HWVoice* const* voices, int count) {
  if (count < 0) count = 0;
  if (count > kMaxHardwareVoices) count = kMaxHardwareVoices;
  // Slots past the new count are emptied as well, so no pointer from an earlier, larger set stays
  // behind.
  gVoices = {};
  for (int i = 0; i < count; ++i) gVoices[i] = voices[i];
  gVoiceCount = count;
}

int GetVoiceCount() { return gVoiceCount; }

HWVoice* GetVoice(int index) { return InTable(index) ? gVoices[index] : nullptr; }

// The index is not checked: the caller must keep it within 0 to 255.
VoiceRecord& GetVoiceRecord(int index) { return gRecords[index]; }

StreamQueue* GetStreamOwner(int index) {
  return index >= 0 && index < kVoiceRecordCount ? gStreamOwners[index] : nullptr;
}

void SetStreamOwner(int index, StreamQueue* owner) {
  if (index >= 0 && index < kVoiceRecordCount) gStreamOwners[index] = owner;
}

uint32_t GetSerialCounter() { return gSerialCounter; }
void SetSerialCounter(uint32_t value) {
  gSerialCounter = (value == 0 || value > VoiceHandle::kSerialMask) ? 1 : value;
}

HWVoice* AllocateVoices(int priority, int channels, VoiceHandle& handle) {
  handle = VoiceHandle();
  if (channels > GetVoiceChannelLimit()) {
    Log(0, "Failure: multichannel voice support limited to %d channels!", GetVoiceChannelLimit());
    return nullptr;
  }
  int best = -1;
  // Starting one above the module channel priority lets the first record that is not reserved win
  // the comparison.
  int bestPriority = kModuleChannelPriority + 1;
  int32_t bestSerial = 0;
  for (int i = 0; i < gVoiceCount; ++i) {
    const VoiceRecord& r = gRecords[i];
    if (r.priority == kModuleChannelPriority) continue;
    int32_t serial = static_cast<int32_t>(r.serial);
    // Free records, at -1, beat any playing one. Among equals the lower serial wins: with two
    // effects at 100 and serials 7 and 9, the voice with 7 is taken.
    if (r.priority < bestPriority || (r.priority == bestPriority && serial < bestSerial)) {
      best = i;
      bestPriority = r.priority;
      bestSerial = serial;
    }
  }
  // Equal priority is enough to take a voice over: a request at 100 replaces a sound at 100, but
  // fails when the lowest found is 1024.
  if (best < 0 || bestPriority > priority) {
    Log(0, "Could not allocate channel");
    return nullptr;
  }
  // This must come before the record is filled in, because it resets priority and links. It also
  // clears the stream owner, so a feeder of the old use no longer finds itself there.
  StopVoiceChain(best);
  VoiceRecord& r = gRecords[best];
  r.priority = static_cast<int16_t>(priority);
  r.serial = TakeSerial();
  r.next = -1;
  r.previous = -1;
  // The new use has no buffer yet: a play of a loaded sound sets it.
  r.owner = nullptr;
  gVoices[best]->SetChannelCount(channels);
  // Index 3 with serial 5 gives 3 * 8388608 + 5 = 25165829. Even index 255 leaves the sign bit
  // clear, so a real handle is never negative.
  handle = VoiceHandle::Make(best, r.serial);
  return gVoices[best];
}

void StopVoiceChain(int index) {
  if (!InTable(index)) return;
  int i = ChainHead(index);
  for (int steps = 0; InTable(i) && steps < kVoiceRecordCount; ++steps) {
    VoiceRecord& r = gRecords[i];
    // Read before the links are reset below, or the walk would end after the first voice.
    int next = r.next;
    gVoices[i]->SetState(kVoiceStopped);
    gStreamOwners[i] = nullptr;
    // The serial stays as it was; the free priority alone makes Resolve reject handles to the
    // stopped use.
    r.priority = kFreePriority;
    r.next = -1;
    r.previous = -1;
    i = next;
  }
}

void FreeVoiceChain(int index, HWVoice* voice) {
  for (int steps = 0; InTable(index) && voice && steps < kVoiceRecordCount; ++steps) {
    VoiceRecord& r = gRecords[index];
    int next = r.next;
    voice->SetState(kVoiceStopped);
    gStreamOwners[index] = nullptr;
    // A fresh serial also places the voice behind those freed earlier when AllocateVoices picks
    // the lowest serial among free records.
    r.serial = TakeSerial();
    r.priority = kFreePriority;
    r.next = -1;
    r.previous = -1;
    r.owner = nullptr;
    index = next;
    voice = GetVoice(next);
  }
}

void StopVoicesOwnedBy(const HWBuffer* buffer) {
  if (!buffer) return;
  SoundLock lock;
  for (int i = 0; i < gVoiceCount; ++i) {
    VoiceRecord& r = gRecords[i];
    if (r.owner != buffer) continue;
    gVoices[i]->SetState(kVoiceStopped);
    // Only the tag is dropped. Priority, serial and links remain, so a handle to this use still
    // resolves until the record is freed or reused.
    r.owner = nullptr;
  }
}

HWVoice* NextVoiceInChain(int& index) {
  if (!InTable(index)) return nullptr;
  int next = gRecords[index].next;
  if (!InTable(next)) return nullptr;
  index = next;
  return gVoices[next];
}

HWVoice* VoiceHandle::Resolve(int& index) {
  index = -1;
  if (value_ < 0) return nullptr;
  int i = Index();
  if (InTable(i)) {
    const VoiceRecord& r = gRecords[i];
    // Both tests are needed: a stopped record keeps its serial, and a reused one is not free but
    // has another serial. A handle with serial 5 is stale once the record holds 9.
    if (r.priority != kFreePriority && r.serial == Serial()) {
      index = i;
      return gVoices[i];
    }
  }
  value_ = -1;
  return nullptr;
}

void VoiceHandle::SetState(int state) {
  SoundLock lock;
  int index;
  // The lock spans the whole walk, so the chain cannot be freed or reused between two voices.
  for (HWVoice* voice = Resolve(index); voice; voice = NextVoiceInChain(index))
    voice->SetState(state);
}

void VoiceHandle::SetVolume(const float* gains) {
  SoundLock lock;
  int index;
  for (HWVoice* voice = Resolve(index); voice; voice = NextVoiceInChain(index))
    voice->SetVolume(gains);
}

}  // namespace Oz3
