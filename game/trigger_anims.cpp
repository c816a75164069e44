/*
 * Ties bricks to timed animation records by element id, then runs each record as a two-state
 * timer. The links are raw pointers into the anims vector, so linking must be repeated after that
 * vector reallocates or is reordered. The update finds a record's bricks through these pointers
 * and switches their animating flags.
 */
#include "game/trigger_anims.h"

#include <algorithm>

#include "game/fx_vector.h"

namespace Brixel {

void linkTriggerAnims(std::vector<TriggerAnim>& anims, const std::vector<Brick*>& bricks) {
  for (TriggerAnim& a : anims)
    for (Brick* b : bricks)
      if (b && b->mask.firstPart() == a.elementId) b->triggerAnim = &a;
}

int triggerAnimShare(int count, int32_t fraction) {
  fraction = std::clamp<int32_t>(fraction, 0, 4096);
  int64_t scaled = int64_t(count) * fraction;  // 20.12
  // Adding 4095 before the shift rounds up: 3 bricks at 2048 (0.5) give (6144 + 4095) >> 12 = 2.
  return static_cast<int>((scaled + 4095) >> 12);
}

namespace {

// A number in 0..n-1 from as many 15-bit draws as it takes to cover n.
uint64_t drawBelow(Random& random, uint64_t n) {
  uint64_t value = 0, range = 1;
  while (range < n) {
    value = (value << 15) | uint64_t(random.next());
    range <<= 15;
  }
  return value % n;
}

}  // namespace

void updateTriggerAnims(int32_t dt, std::vector<TriggerAnim>& anims, const std::vector<Brick*>& bricks,
                        Random& random) {
  for (TriggerAnim& a : anims) {
    if (!a.active) {
      a.timer += dt;
      if (a.timer < a.interval) continue;
      a.active = true;
      a.frame = 0;
      std::vector<Brick*> linked;
      for (Brick* b : bricks)
        if (b && b->triggerAnim == &a) linked.push_back(b);
      // Shuffles the whole list, so that its first share entries are a random pick without
      // repeats.
      for (size_t i = 1; i < linked.size(); ++i) std::swap(linked[i], linked[drawBelow(random, i + 1)]);
      int share = triggerAnimShare(static_cast<int>(linked.size()), a.fraction);
      for (int i = 0; i < share; ++i) linked[size_t(i)]->animating = true;
    } else {
      a.frame += mulFx(dt, 30 * 4096);
      if ((a.frame >> 12) > a.frameCount) {
        a.active = false;
        a.frame = 0;
        a.timer = 0;
        for (Brick* b : bricks)
          if (b && b->triggerAnim == &a) b->animating = false;
      }
    }
  }
}

}  // namespace Brixel
