// The voice table on fake voices: allocation by priority and serial, the module channel
// reservation, stale handles, serial wrap-around, chains and owner tags.
#include <gtest/gtest.h>

#include "engine/sound/voice_table.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {

using Oz3::AllocateVoices;
using Oz3::VoiceHandle;

// Takes and frees voices on a table of fake voices, then checks the index handed out, the states
// the fakes recorded and whether older handles still resolve. The helpers take the sound lock
// themselves, so a test locks only where it touches records or resolves handles directly. The
// fakes are locals of the test body and so are gone before the fixture's scope member is
// destroyed. Expected serials count the takes made since the test began, so an extra take shifts
// them.
class VoiceTableTest : public testing::Test {
 protected:
  // Takes a voice at the priority; its index, -1 on failure.
  int Take(int priority, VoiceHandle* out = nullptr, int channels = 2) {
    Oz3::SoundLock lock;
    VoiceHandle handle;
    // The result is not looked at: a refused allocation shows as a handle whose index is -1.
    AllocateVoices(priority, channels, handle);
    if (out) *out = handle;
    return handle.Index();
  }
  void Free(int index) {
    Oz3::SoundLock lock;
    Oz3::FreeVoiceChain(index, Oz3::GetVoice(index));
  }
  std::string TakeOutput(int priority, int channels = 2) {
    testing::internal::CaptureStdout();
    // For refusals alone: a take that succeeds fails the test here, but the capture is still
    // closed below.
    EXPECT_EQ(Take(priority, nullptr, channels), -1);
    return testing::internal::GetCapturedStdout();
  }

  oztest::VoiceTableScope scope_;
};

TEST_F(VoiceTableTest, AtStartTheLowestIndexIsTakenWithSerialOne) {
  oztest::FakeVoices fakes(64);
  VoiceHandle handle;
  EXPECT_EQ(Take(100, &handle), 0);
  // A handle holds the index above 23 bits of serial. Index 0 with serial 1 gives 1, and index 1
  // with serial 2 gives 8388608 + 2.
  EXPECT_EQ(handle.Value(), 1);
  EXPECT_EQ(Take(100, &handle), 1);
  EXPECT_EQ(handle.Value(), (1 << 23) | 2);
  EXPECT_EQ(Oz3::GetVoiceRecord(1).priority, 100);
}

TEST_F(VoiceTableTest, TheVoiceFreedLongestAgoIsTakenFirst) {
  oztest::FakeVoices fakes(3);
  for (int i = 0; i < 3; ++i) Take(100);
  Free(2);
  Free(0);
  // Priority 50 is enough, since a freed voice no longer defends its 100. Voice 1 is still held
  // and is passed over.
  EXPECT_EQ(Take(50), 2);
  EXPECT_EQ(Take(50), 0);
  // The stopped-and-freed voice was told to let go of its buffer.
  EXPECT_EQ(fakes.voices[2].states.front(), Oz3::kVoiceStopped);
}

TEST_F(VoiceTableTest, AFullTableGivesTheOldestEqualPriorityAndRefusesLower) {
  oztest::FakeVoices fakes(64);
  for (int i = 0; i < 64; ++i) Take(100);
  VoiceHandle handle;
  // The first 64 takes used serials 1 to 64, so voice 0 is the oldest. Retaken with serial 65 it
  // becomes the newest, which leaves voice 1 as the next to go.
  EXPECT_EQ(Take(100, &handle), 0);
  EXPECT_EQ(handle.Serial(), 65u);
  EXPECT_EQ(Take(100), 1);
  EXPECT_EQ(TakeOutput(99), "Could not allocate channel\n");
  // The voice it took was stopped first.
  EXPECT_EQ(fakes.voices[0].states.back(), Oz3::kVoiceStopped);
}

TEST_F(VoiceTableTest, MusicIsNeverTakenByAnEffectButByTheNextMusic) {
  oztest::FakeVoices fakes(1);
  EXPECT_EQ(Take(1024), 0);
  EXPECT_EQ(TakeOutput(100), "Could not allocate channel\n");
  EXPECT_EQ(Take(1024), 0);
}

TEST_F(VoiceTableTest, ModuleChannelsAreNeverChosen) {
  oztest::FakeVoices fakes(2);
  EXPECT_EQ(Take(Oz3::kModuleChannelPriority), 0);
  EXPECT_EQ(Take(Oz3::kModuleChannelPriority), 1);
  // Equal priority is not enough here, unlike for effects and music.
  EXPECT_EQ(TakeOutput(Oz3::kModuleChannelPriority), "Could not allocate channel\n");
  EXPECT_EQ(TakeOutput(30000), "Could not allocate channel\n");
}

TEST_F(VoiceTableTest, RefusalsPrintTheirLine) {
  // Must come before the fakes are made, while the table has no voices.
  EXPECT_EQ(TakeOutput(100), "Could not allocate channel\n");  // no voices: no device
  oztest::FakeVoices fakes(4);
  // Four voices are free, so the refusal comes from the channel count and not from a shortage.
  EXPECT_EQ(TakeOutput(100, 3), "Failure: multichannel voice support limited to 2 channels!\n");
}

TEST_F(VoiceTableTest, StaleHandlesDoNothingAndTurnNone) {
  oztest::FakeVoices fakes(1);
  VoiceHandle first, second;
  Take(100, &first);
  Take(100, &second);
  // Counted after the second take, because taking a voice in use stops it and adds a state.
  size_t before = fakes.voices[0].states.size();
  first.SetState(Oz3::kVoicePaused);
  EXPECT_EQ(first.Value(), -1);
  float gains[8] = {0.25f, 0.25f};
  // The first handle has already turned to -1, so its old value, index 0 with serial 1, is built
  // again to try SetVolume on a stale handle.
  VoiceHandle copy = VoiceHandle::Make(0, 1);
  copy.SetVolume(gains);
  EXPECT_EQ(copy.Value(), -1);
  EXPECT_EQ(fakes.voices[0].states.size(), before);
  EXPECT_EQ(fakes.voices[0].gain, 0.0f);

  second.SetState(Oz3::kVoicePaused);
  second.SetVolume(gains);
  EXPECT_EQ(fakes.voices[0].states.back(), Oz3::kVoicePaused);
  EXPECT_EQ(fakes.voices[0].gain, 0.25f);

  // Freed by the sweeper: stale too.
  Free(0);
  int index;
  Oz3::SoundLock lock;
  EXPECT_EQ(second.Resolve(index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(second.Value(), -1);
  VoiceHandle none(-5);
  EXPECT_EQ(none.Resolve(index), nullptr);
  EXPECT_LT(none.Value(), 0);
}

// Serials stay within the handle's 23 bits: a handle taken at the top of the range and
// one taken after the wrap are both valid.
TEST_F(VoiceTableTest, SerialsWrapWithinTwentyThreeBits) {
  oztest::FakeVoices fakes(3);
  // The first take uses 0x7FFFFF itself, the next wraps to 1 and skips 0, and the counter is left
  // at 2.
  Oz3::SetSerialCounter(VoiceHandle::kSerialMask);
  VoiceHandle top, wrapped;
  EXPECT_EQ(Take(100, &top), 0);
  EXPECT_EQ(top.Serial(), VoiceHandle::kSerialMask);
  EXPECT_EQ(Take(100, &wrapped), 1);
  EXPECT_EQ(wrapped.Serial(), 1u);
  EXPECT_EQ(Oz3::GetSerialCounter(), 2u);
  Oz3::SoundLock lock;
  int index;
  EXPECT_NE(top.Resolve(index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_NE(wrapped.Resolve(index), nullptr);
  EXPECT_EQ(index, 1);
}

TEST_F(VoiceTableTest, OwnerTagsStopOnlyTheirVoices) {
  oztest::FakeVoices fakes(3);
  int a = Take(100), b = Take(100), c = Take(100);
  int tagA = 0, tagB = 0;
  {
    Oz3::SoundLock lock;
    // The addresses of two local ints serve as distinct owner values; no real buffer stands behind
    // them.
    Oz3::GetVoiceRecord(a).owner = reinterpret_cast<Oz3::HWBuffer*>(&tagA);
    Oz3::GetVoiceRecord(b).owner = reinterpret_cast<Oz3::HWBuffer*>(&tagB);
  }
  size_t aBefore = fakes.voices[a].states.size(), bBefore = fakes.voices[b].states.size(),
         cBefore = fakes.voices[c].states.size();
  // Voice c has a null owner too, so a plain comparison with the argument would stop it.
  Oz3::StopVoicesOwnedBy(nullptr);
  EXPECT_EQ(fakes.voices[c].states.size(), cBefore);  // a voice of no loaded sound plays on
  Oz3::StopVoicesOwnedBy(reinterpret_cast<Oz3::HWBuffer*>(&tagA));
  EXPECT_EQ(fakes.voices[a].states.size(), aBefore + 1);
  EXPECT_EQ(fakes.voices[a].states.back(), Oz3::kVoiceStopped);
  EXPECT_EQ(fakes.voices[b].states.size(), bBefore);
  EXPECT_EQ(Oz3::GetVoiceRecord(a).owner, nullptr);
  // A new use starts with no owner.
  EXPECT_EQ(Take(100), a);
  EXPECT_EQ(Oz3::GetVoiceRecord(a).owner, nullptr);
}

TEST_F(VoiceTableTest, TakingAVoiceClearsItsStreamOwner) {
  oztest::FakeVoices fakes(1);
  Take(100);
  int marker = 0;
  {
    Oz3::SoundLock lock;
    Oz3::SetStreamOwner(0, reinterpret_cast<Oz3::StreamQueue*>(&marker));
  }
  // With one voice in the table this take must replace the first use, and the old stream's entry
  // must not pass to the new one.
  Take(100);
  EXPECT_EQ(Oz3::GetStreamOwner(0), nullptr);
}

}  // namespace
