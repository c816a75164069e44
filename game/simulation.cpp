// Continuous collision: the earliest contact of any ball in the step, everything moved up
// to it, the hit answered, and the rest of the step again, at most three times a frame.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/game.h"

using Brixel::Ball;
using Brixel::Brick;
using Brixel::Vec2fx;

namespace {

constexpr int32_t kBig = 1638;  // the bigger-balls radius, 0.4

Vec2fx stepOf(const Vec2fx& v, int32_t dt) { return {Brixel::mulFx(v.x, dt), Brixel::mulFx(v.y, dt)}; }

}  // namespace

void game_Brixel_Base::simulate(int32_t dt, int depth) {
  if (std::fabs(Brixel::toFloat(dt)) <= 0.0001f || depth >= 3) return;
  const int32_t paddleY = paddle ? paddle->shape->center().y : 0;
  // Each brick's box once for this step; every body's tests below share them. Nothing
  // moves a brick before the catch pass, which comes after the last use.
  brickBoxes.resize(liveBricks.size());
  for (size_t i = 0; i < liveBricks.size(); ++i) brickBoxes[i] = liveBricks[i]->shape->box();

  // Push-out: a ball resting inside a brick is moved out along the shallowest normal.
  for (Ball* b : bodies) {
    if (b->type != 0 || b->stuck) continue;
    bool any = false;
    const Brixel::BoxFx bodyBox = b->box();
    for (size_t i = 0; i < liveBricks.size(); ++i) {
      Brick* k = liveBricks[i];
      if (!k->inPlane()) continue;
      if (k == paddle && (b->projectile || b->p.y > paddleY)) continue;
      // The overlap test starts with the same box test.
      if (!Brixel::BoxFx::intersects(bodyBox, brickBoxes[i])) continue;
      Brixel::Contact c;
      if (!k->shape->overlap(b->p, b->radius, c)) continue;
      any = true;
      if (!(b->inside && !k->solid && k != paddle)) b->p += c.normal.scaled(c.value).scaled(4136);
      break;
    }
    if (!any) b->inside = false;
  }

  // Sweep: the earliest contact of any ball; ties keep the first body, then brick.
  int32_t best = 8192;
  Ball* hitBody = nullptr;
  Brick* hitBrick = nullptr;
  Vec2fx hitNormal;
  for (Ball* b : bodies) {
    if (b->type != 0 || b->stuck) continue;
    if (Brixel::toFloat(b->v.length()) <= 0.0001f) continue;
    Vec2fx d = stepOf(b->v, dt);
    // One box over the whole path: a fast ball must not pass a thin brick that lies
    // between the start, middle and end of its step.
    Brixel::BoxFx start = b->box();
    Brixel::BoxFx path = Brixel::BoxFx::merged(start, {start.x + d.x, start.y + d.y, start.w, start.h});
    path = {path.x - 1, path.y - 1, path.w + 2, path.h + 2};
    for (size_t i = 0; i < liveBricks.size(); ++i) {
      Brick* k = liveBricks[i];
      if (!k->inPlane()) continue;
      if (k == paddle && b->projectile) continue;
      if (b->inside && !superBall && !k->solid && k != paddle) continue;
      if (k == paddle && b->p.y > paddleY) continue;
      if (!Brixel::BoxFx::intersects(brickBoxes[i], path)) continue;
      Brixel::Contact c;
      if (k->shape->sweep(b->p, b->radius, d, c) && c.value > 0 && c.value < best) {
        best = c.value;
        hitBody = b;
        hitBrick = k;
        hitNormal = c.normal;
      }
    }
  }

  // Capsules caught on the paddle; by index, as catching may add bodies. A paddle
  // capsule rebuilds the paddle, so a contact chosen with the old one is taken over by
  // the new one (the old brick is freed by then).
  const bool hitPaddle = hitBrick && hitBrick == paddle;
  if (paddle) {
    Brixel::BoxFx pbox = paddle->shape->box();
    for (size_t i = 0; i < bodies.size();) {
      Ball* b = bodies[i];
      if (b->type == 0 || !Brixel::BoxFx::intersects(pbox, b->box())) {
        ++i;
        continue;
      }
      catchCapsule(b);
      int type = b->type;
      capsules.erase(std::remove(capsules.begin(), capsules.end(), b), capsules.end());
      bodies.erase(std::find(bodies.begin(), bodies.end(), b));
      delete b;
      switch (type) {
        case 1: case 2: case 6: case 7: case 8: case 9:
          host.playSound(9);
          break;
        case 4: case 14: case 16: case 18: case 19: case 20:
          host.playSound(8);
          break;
        default:
          host.playSound(2);
          break;
      }
    }
  }

  if (hitPaddle) hitBrick = paddle;
  if (hitBody && hitBrick) {
    int32_t s = static_cast<int32_t>((static_cast<int64_t>(best) * dt) >> 12);
    moveBodies(s, hitBody, 3891);
    ++contactsThisFrame;
    resolveHit(hitBody, hitBrick, hitNormal);
    simulate(dt - s, depth + 1);
  } else {
    moveBodies(dt, nullptr, 4096);
  }
}

void game_Brixel_Base::moveBodies(int32_t dt, Ball* hit, int32_t fraction) {
  if (observer) observer->beforeMove(*this);
  for (Ball* b : bodies) {
    if (b->stuck || (ended && !b->projectile)) continue;
    b->prev = b->p;
    Vec2fx step = stepOf(b->v, dt);
    if (b == hit) step = {Brixel::mulFx(step.x, fraction), Brixel::mulFx(step.y, fraction)};
    b->p += step;
  }
  if (observer) observer->afterMove(*this);
}

void game_Brixel_Base::resolveHit(Ball* b, Brick* k, const Vec2fx& n) {
  if (b->projectile && k == paddle) return;
  bool target = !k->nonTarget;
  if (b->projectile && target)
    host.playSound(6);
  else if (k != paddle && !k->solid)
    host.playSound(!b->bomb && !spikeBall ? 1 : 4);
  else
    host.playSound(0);

  const Vec2fx before = b->v;
  if (k == paddle) {
    bouncePaddle(b, k);
    if (magneticPaddle) {
      b->stuck = true;
      seatStuckBalls();
    }
  } else if (!(superBall && target)) {
    b->v.reflect(n);
    if (k->solid && k->deflecting) {
      Vec2fx normal = n;
      int32_t a = normal.angle();
      int32_t c = b->v.angle();
      if (Brixel::mulFx(a, c) < 0) normal.setAngle(-a);
      int32_t delta = b->v.angleBetween(normal);
      if (std::abs(delta) < 61440) {
        if (std::abs(delta) < 4096) delta += delta < 0 ? -4096 : 4096;
        b->v.setAngle(c + Brixel::mulFx(delta, 6144));
      }
    }
  }

  if (target) {
    bool big = ballRadius == kBig;
    // A bullet takes one hit whatever the balls do; a rocket destroys through its bomb flag.
    bool bullet = b->projectile && !b->bomb;
    bool plain = bullet || (!superBall && !spikeBall && !b->bomb && !b->projectile && !big);
    bool gone = false;
    if (plain) {
      k->hits -= 1;
      gone = k->hits <= 0;
    }
    if (!plain || gone) {
      Vec2fx centre = k->shape->center();
      bool area = (spikeBall || b->bomb || big) && !b->projectile;
      destroyBrick(k, false);
      score += 5;
      onStatsChanged();
      if (area) {
        Brixel::BoxFx blast{centre.x - 3072, centre.y - 3072, 6144, 6144};
        int saved = dropChance;
        dropChance = 0;
        int taken = 0;
        Vec2fx dir = before.normalized();
        for (size_t i = 0; i < liveBricks.size();) {
          Brick* o = liveBricks[i];
          bool take = !o->nonTarget && o->inPlane() && Brixel::BoxFx::intersects(o->shape->box(), blast);
          if (take && big) take = taken < 3 && dir.dot((o->shape->center() - b->p).normalized()) > 2867;
          if (take) {
            destroyBrick(o, false);
            score += 5;
            onStatsChanged();
            ++taken;
          } else {
            ++i;
          }
        }
        dropChance = saved;
      }
    }
    if (b->bomb) {
      b->bomb = false;
      b->mask = Brixel::PartMask(part("ball_normal_normal"));
    }
  }
  if (b->projectile) removeBody(b);
  if (countTargetBricks() == 0) ended = true;
}

void game_Brixel_Base::bouncePaddle(Ball* b, Brick* k) {
  Brixel::BoxFx box = k->shape->box();
  int32_t rel = Brixel::divFx(static_cast<int64_t>(b->p.x) - box.x, box.w) - 2048;
  int32_t a = Brixel::mulFx(rel, 368640);
  int32_t speed = b->v.length();
  Vec2fx v(0, -4096);
  v.setAngle(a - 368640);
  v.setLength(speed);
  b->v = v;
}

void game_Brixel_Base::keepBodiesInBoard() {
  int32_t half = kBoardWidth / 2;
  for (Ball* b : bodies) {
    int32_t left = -half + b->radius;
    int32_t right = left + kBoardWidth - Brixel::mulFx(b->radius, 8192);
    int32_t top = -half + b->radius;
    if (b->p.x < left || b->p.x > right) {
      b->p.x = b->p.x < left ? left : right;
      b->v.x = -b->v.x;
    }
    if (b->p.y < top) {
      b->p.y = top;
      b->v.y = -b->v.y;
    }
  }
}
