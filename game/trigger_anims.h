// The timed brick animations of a world: every interval a share of the bricks of one
// element play the element's animation.
#pragma once

#include <cstdint>
#include <vector>

#include "game/board.h"
#include "game/random.h"

namespace Brixel {

// Every brick whose first part is a record's element id takes that record (a later record
// for the same id wins). Bricks of other elements are left as they are.
void linkTriggerAnims(std::vector<TriggerAnim>& anims, const std::vector<Brick*>& bricks);

// How many of count linked bricks one run animates: ceil(count x fraction), the fraction
// (20.12) held to 0-1 so that the count never leaves 0-count.
int triggerAnimShare(int count, int32_t fraction);

// Advances every record by dt (20.12 seconds): an idle record waits its interval, then
// starts and picks its share of the linked bricks at random; a running one plays at 30
// frames per second until its frame count has passed.
void updateTriggerAnims(int32_t dt, std::vector<TriggerAnim>& anims, const std::vector<Brick*>& bricks,
                        Random& random);

}  // namespace Brixel
