/*
 * Lengthens short loops by appending whole copies of the loop part to the decoded frames. A loop
 * end beyond the frames held is first pulled back to them, and an empty loop returns with the
 * frames unchanged.
 */
#include "engine/sound/xm/xm_sample_slots.h"

namespace Oz3 {

uint32_t XmUnrollShortLoop(std::vector<uint8_t>& frames, uint32_t bytesPerFrame, uint32_t loopStart,
                           uint32_t loopEnd, uint32_t minLoopFrames) {
  const uint64_t available = bytesPerFrame ? frames.size() / bytesPerFrame : 0;
  if (loopEnd > available) loopEnd = static_cast<uint32_t>(available);
  if (loopStart >= loopEnd) return loopEnd;
  const uint32_t loopFrames = loopEnd - loopStart;
  frames.resize(uint64_t{loopEnd} * bytesPerFrame);
  if (loopFrames >= minLoopFrames) return loopEnd;
  // Rounds up: a 300-frame loop with a minimum of 1024 gets 4 repeats, 1200 frames.
  const uint32_t repeats = (minLoopFrames + loopFrames - 1) / loopFrames;
  const size_t partBytes = size_t{loopFrames} * bytesPerFrame;
  const size_t partStart = size_t{loopStart} * bytesPerFrame;
  frames.reserve(frames.size() + partBytes * (repeats - 1));
  for (uint32_t r = 1; r < repeats; ++r)
    frames.insert(frames.end(), frames.begin() + partStart, frames.begin() + partStart + partBytes);
  return loopStart + loopFrames * repeats;
}

}  // namespace Oz3
