// The voice driver's 100 sample slots: which hold a hardware buffer, whether it loops, and
// the rate its pitch is scaled to; and the unrolling of loop parts too short to keep a
// queue of their copies fed between two sweeps.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/sound/xm/xm_sample_loader.h"
#include "engine/sound/xm/xm_services.h"

namespace Oz3 {

template <class Buffer>
class XmSampleSlots {
 public:
  static constexpr int kCount = 100;

  struct Slot {
    std::unique_ptr<Buffer> buffer;
    uint8_t loop = 0;
    int32_t rate = 0;
  };

  // Takes the first free slot for the sample; -1 when none is free, the sample is not mono,
  // or create gives no buffer. create(format code, frames, channels, loop start) makes the
  // buffer and fills it from the loader. A looping sample's buffer holds frames
  // [0, loop end) with its loop part from the loop start; other samples hold the loader's
  // sample count and no loop part.
  template <class Create>
  int32_t Upload(const XmSampleUpload& sample, Create&& create) {
    int32_t slot = -1;
    for (int i = 0; i < kCount && slot < 0; ++i)
      if (!slots_[i].buffer) slot = i;
    if (slot < 0 || !sample.loader) return -1;
    const int code = XMSoundLoader::FormatCode(sample.format);
    int format = 0, channels = 0, rate = 0, count = 0;
    sample.loader->GetFormat(format, channels, rate, count);
    if (channels != 1) return -1;
    const bool loop = sample.loopKind != 0;
    const uint32_t frames = loop ? sample.loopEnd : static_cast<uint32_t>(count);
    const uint32_t loopStart = loop ? sample.loopStart : 0;
    std::unique_ptr<Buffer> buffer = create(code, frames, 1, loopStart);
    if (!buffer) return -1;
    slots_[slot] = Slot{std::move(buffer), static_cast<uint8_t>(loop), rate};
    return slot;
  }

  // Deletes the slot's buffer; the slot is free again. Other numbers do nothing.
  void Free(int32_t slot) {
    if (slot >= 0 && slot < kCount) slots_[slot] = Slot{};
  }

  // The slot when it holds a buffer, else null.
  const Slot* Get(int32_t slot) const {
    if (slot < 0 || slot >= kCount || !slots_[slot].buffer) return nullptr;
    return &slots_[slot];
  }

 private:
  Slot slots_[kCount];
};

// A loop part shorter than this is unrolled: at the highest note (about 126 000 frames a
// second) the 50 copies a voice queues then last over 0.4 s, four times the 100 ms between
// two sweeps, and a sweep's 32 refills outrun what plays in between. Longer loop parts
// are kept as they are.
inline constexpr uint32_t kXmMinLoopFrames = 1024;

// Repeats the loop part [loopStart, loopEnd) of the decoded frames behind itself until it
// holds at least minLoopFrames; frames after the loop end are dropped. Whole repeats play
// exactly as the short loop would. Returns the new loop end.
uint32_t XmUnrollShortLoop(std::vector<uint8_t>& frames, uint32_t bytesPerFrame, uint32_t loopStart,
                           uint32_t loopEnd, uint32_t minLoopFrames = kXmMinLoopFrames);

}  // namespace Oz3
