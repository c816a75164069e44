#include "game/board.h"

#include <algorithm>
#include <cmath>

namespace Brixel {

Brick::Brick(const Brick& o)
    : shape(o.shape ? o.shape->clone() : nullptr),
      hits(o.hits),
      nonTarget(o.nonTarget),
      sinkDepth(o.sinkDepth),
      z(o.z),
      mask(o.mask),
      attached(o.attached),
      solid(o.solid),
      deflecting(o.deflecting),
      angle(o.angle),
      bridging(o.bridging),
      triggerAnim(o.triggerAnim),
      animating(o.animating),
      index(o.index) {}

void Brick::lowerBrick(float dz) {
  z += dz;
  for (Brick* b : attached) b->lowerBrick(dz);
}

// A brick that rests on two supports is linked to the first of them in list order only:
// linked to both, destroying both would lower it twice, below the board plane, where it
// would stay a target that nothing can hit.
void linkStackedBricks(const std::vector<Brick*>& bricks) {
  for (Brick* b : bricks)
    if (b) b->attached.clear();
  std::vector<bool> resting(bricks.size(), false);
  for (size_t i = 0; i < bricks.size(); ++i) {
    Brick* bi = bricks[i];
    if (!bi || !bi->shape) continue;
    BoxF fi = bi->shape->floatBox();
    for (size_t j = i + 1; j < bricks.size(); ++j) {
      Brick* bj = bricks[j];
      if (!bj || !bj->shape) continue;
      BoxF fj = bj->shape->floatBox();
      bool bridge = bi->bridging && bj->bridging;
      if (nearlyEqual(bi->z, bj->z + bj->sinkDepth) &&
          (BoxF::contains(fj, fi) || (bridge && BoxF::contains(fi, fj)))) {
        if (!resting[i]) {
          resting[i] = true;
          bj->attached.push_back(bi);
        }
      } else if (nearlyEqual(bi->z + bi->sinkDepth, bj->z) &&
                 (BoxF::contains(fi, fj) || (bridge && BoxF::contains(fj, fi)))) {
        if (!resting[j]) {
          resting[j] = true;
          bi->attached.push_back(bj);
        }
      }
    }
  }
}

}  // namespace Brixel
