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
constexpr int kPushRounds = 4;

Vec2fx stepOf(const Vec2fx& v, int32_t dt) { return {Brixel::mulFx(v.x, dt), Brixel::mulFx(v.y, dt)}; }

}  // namespace

void game_Brixel_Base::simulate(int32_t dt, int depth) {
  if (depth == 0) lastTouch = {};
  if (std::fabs(Brixel::toFloat(dt)) <= 0.0001f || depth >= 3) return;
  // Capsules are caught before anything is swept: a catch may change the balls' speed or
  // size, add balls, rebuild the paddle or raise the wall, and the sweep must see the
  // bodies and bricks that then move.
  catchCapsules();
  const int32_t paddleY = paddle ? paddle->shape->center().y : 0;
  // Each brick's box once for this step; every body's tests below share them.
  brickBoxes.resize(liveBricks.size());
  for (size_t i = 0; i < liveBricks.size(); ++i) brickBoxes[i] = liveBricks[i]->shape->box();

  // Push-out: a ball resting inside a brick is moved out along the shallowest normal of
  // the first brick it sits in. A push into a neighbour is followed by the neighbour's own
  // push back out of the face it went in by, a few times over, so that a ball wedged
  // between two solids (the paddle brought against a wall) comes out between them. Where
  // that finds no room inside the board the ball stays where it was, and the sweep stops
  // it at once if it moves further in.
  for (Ball* b : bodies) {
    if (b->type != 0 || b->stuck) continue;
    Vec2fx at = b->p;
    bool any = false;
    for (int round = 0; round < kPushRounds; ++round) {
      Brixel::Contact c;
      const Brick* k = firstOverlap(*b, at, paddleY, c);
      if (!k) break;
      any = true;
      if (b->inside && !k->solid && k != paddle) break;
      // Deeper than the radius, the push would carry the centre out of the far side.
      if (round > 0 && c.value > b->radius) {
        at = b->p;
        break;
      }
      at += c.normal.scaled(c.value).scaled(4136);
    }
    if (!any)
      b->inside = false;
    else if (!(at == b->p) && insideBoard(*b, at) && !sinksDeeper(*b, at, paddleY))
      b->p = at;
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

  if (hitBody) {
    int32_t s = static_cast<int32_t>((static_cast<int64_t>(best) * dt) >> 12);
    const Vec2fx from = hitBody->p;
    moveBodies(s, hitBody, 3891);
    const bool stalled = hitBody->p == from;  // met at once: it touched the brick already
    ++contactsThisFrame;
    // The normal out of the solid, towards the body that moved into it.
    Vec2fx out = hitNormal;
    if (static_cast<int64_t>(out.x) * hitBody->v.x + static_cast<int64_t>(out.y) * hitBody->v.y > 0) out = {-out.x, -out.y};
    // A body that touches one solid and, answered, at once another (the paddle brought
    // against a wall, a ball between two bricks) makes no headway: each answer sends it
    // back into the other, contact after contact, frame after frame.
    const Touch previous = lastTouch;
    const bool wedged = stalled && previous.body == hitBody && previous.brick != hitBrick && !hitBody->projectile;
    lastTouch = stalled ? Touch{hitBody, hitBrick, out} : Touch{};
    resolveHit(hitBody, hitBrick, hitNormal);
    if (wedged && !hitBody->stuck) leaveWedge(*hitBody, previous.normal, out);
    simulate(dt - s, depth + 1);
  } else {
    moveBodies(dt, nullptr, 4096);
  }
}

// A body wedged between two solids it touches, with a and b the normals out of them,
// leaves between them: along their sum, or, for solids facing each other, along the gap in
// the way it was going. Its speed is kept.
void game_Brixel_Base::leaveWedge(Ball& b, const Vec2fx& a, const Vec2fx& n) {
  Vec2fx dir = a + n;
  if (dir.length() < 1024) {
    dir = {-n.y, n.x};
    if (static_cast<int64_t>(dir.x) * b.v.x + static_cast<int64_t>(dir.y) * b.v.y < 0) dir = {n.y, -n.x};
  }
  b.v.setAngle(dir.angle());
}

// Whether brick k takes part in the push-out of body b: in the board plane, and for the
// paddle only a ball above its top line.
bool game_Brixel_Base::pushesOut(const Brick* k, const Ball& b, int32_t paddleY) const {
  if (!k->inPlane()) return false;
  return k != paddle || (!b.projectile && b.p.y <= paddleY);
}

// The first brick that body b would overlap at `at`, with the overlap; null for none.
const Brick* game_Brixel_Base::firstOverlap(const Ball& b, const Vec2fx& at, int32_t paddleY, Brixel::Contact& c) const {
  const Brixel::BoxFx box = Brixel::bodyBox(at, b.radius);
  for (size_t i = 0; i < liveBricks.size(); ++i) {
    const Brick* k = liveBricks[i];
    // The overlap test starts with the same box test.
    if (!pushesOut(k, b, paddleY) || !Brixel::BoxFx::intersects(box, brickBoxes[i])) continue;
    if (k->shape->overlap(at, b.radius, c)) return k;
  }
  return nullptr;
}

// Whether body b at `at` lies within the limits keepBodiesInBoard holds it to.
bool game_Brixel_Base::insideBoard(const Ball& b, const Vec2fx& at) const {
  const BoardLimits l = boardLimits(b.radius);
  return at.x >= l.left && at.x <= l.right && at.y >= l.top;
}

game_Brixel_Base::BoardLimits game_Brixel_Base::boardLimits(int32_t radius) {
  const int32_t half = kBoardWidth / 2;
  const int32_t left = -half + radius;
  return {left, left + kBoardWidth - Brixel::mulFx(radius, 8192), -half + radius};
}

// Whether body b would sit deeper in some brick at `at` than it does now, by more than the
// little the sweep takes as touching.
bool game_Brixel_Base::sinksDeeper(const Ball& b, const Vec2fx& at, int32_t paddleY) const {
  constexpr int32_t kTouching = 20;  // 0.005
  const Brixel::BoxFx box = Brixel::bodyBox(at, b.radius);
  for (size_t i = 0; i < liveBricks.size(); ++i) {
    const Brick* k = liveBricks[i];
    if (!pushesOut(k, b, paddleY) || !Brixel::BoxFx::intersects(box, brickBoxes[i])) continue;
    if (b.inside && !k->solid && k != paddle) continue;
    Brixel::Contact there, here;
    if (!k->shape->overlap(at, b.radius, there) || there.value <= kTouching) continue;
    if (!k->shape->overlap(b.p, b.radius, here) || there.value > here.value) return true;
  }
  return false;
}

// Capsules caught on the paddle; by index, as catching may add bodies.
void game_Brixel_Base::catchCapsules() {
  if (!paddle) return;
  for (size_t i = 0; i < bodies.size();) {
    Ball* b = bodies[i];
    // A catch may rebuild the paddle: its box is taken again for every capsule.
    if (b->type == 0 || !paddle || !Brixel::BoxFx::intersects(paddle->shape->box(), b->box())) {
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
  for (Ball* b : bodies) {
    const BoardLimits l = boardLimits(b->radius);
    if (b->p.x < l.left || b->p.x > l.right) {
      b->p.x = b->p.x < l.left ? l.left : l.right;
      b->v.x = -b->v.x;
    }
    if (b->p.y < l.top) {
      b->p.y = l.top;
      b->v.y = -b->v.y;
    }
  }
}
