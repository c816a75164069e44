// The board's things: walls, the paddle and its steering, balls, lives, brick destruction
// and sinking.
#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "options/config.h"

using Brixel::Ball;
using Brixel::Brick;
using Brixel::Vec2fx;

namespace {

constexpr int32_t W = game_Brixel_Base::kBoardWidth;
// The walls are laid out with Wf while steering clamps with W, so both must describe the same
// width.
constexpr float Wf = 15.0f;

// nonTarget keeps the wall out of countTargetBricks, and its index stays -1, so destroyBrick would
// not record it as a removed map brick. The caller owns the result.
Brick* makeWall(const Brixel::BoxF& rect, bool deflecting) {
  Brick* b = new Brick;
  b->shape = std::make_unique<Brixel::SegmentShape>(rect);
  b->solid = true;
  b->nonTarget = true;
  b->hits = -1;
  b->deflecting = deflecting;
  return b;
}

}  // namespace

// Top, left and right only: y grows downwards and the bottom stays open for balls to be lost. The
// side walls are 20 long, from -7.5 to 12.5, and so reach 5 units past the bottom edge.
void game_Brixel_Base::createWalls() {
  liveBricks.push_back(makeWall({-Wf / 2, -Wf / 2 - 0.1f, Wf, 0.1f}, false));
  liveBricks.push_back(makeWall({-Wf / 2 - 0.1f, -Wf / 2, 0.1f, Wf + 5.0f}, true));
  liveBricks.push_back(makeWall({Wf / 2, -Wf / 2, 0.1f, Wf + 5.0f}, true));
}

// The outline runs up the left side, across the top at y = W / 2 and down the right side, each
// side half a unit (2048) high. It overwrites the paddle pointer, so an existing paddle must go
// through removePaddle first.
void game_Brixel_Base::createPaddle(int32_t x) {
  int32_t half = paddleWidth / 2;
  int32_t Y = W / 2;
  std::vector<Vec2fx> points = {{x - half, Y + 2048}, {x - half, Y}, {x + half, Y}, {x + half, Y + 2048}};
  Brick* b = new Brick;
  b->shape = std::make_unique<Brixel::SegmentShape>(Brixel::toFloat(x), Wf / 2, points);
  b->nonTarget = true;
  b->hits = -1;
  const char* size = paddleWidth == 4096 ? "small" : paddleWidth == 8192 ? "normal" : "big";
  std::string name = std::string(magneticPaddle ? "paddle_magn_" : "paddle_normal_") + size;
  b->mask = Brixel::PartMask(part(name.c_str()));
  liveBricks.push_back(b);
  paddle = b;
}

void game_Brixel_Base::removePaddle() {
  if (!paddle) return;
  liveBricks.erase(std::remove(liveBricks.begin(), liveBricks.end(), paddle), liveBricks.end());
  delete paddle;
  paddle = nullptr;
}

// Needed whenever paddleWidth or magneticPaddle changes, since shape and model part are fixed at
// creation. The centre x is read before the old paddle is deleted; a widened paddle may overlap a
// side wall until steerPaddle clamps it.
void game_Brixel_Base::rebuildPaddle() {
  int32_t x = paddle ? paddle->shape->center().x : 0;
  removePaddle();
  createPaddle(x);
}

void game_Brixel_Base::movePaddle(int32_t dx, int32_t dy) {
  if (!paddle) return;
  paddle->shape->translate(Brixel::toFloat(dx), Brixel::toFloat(dy));
  // Stuck balls ride along only while the magnet is on or a ball is held.
  if (!magneticPaddle && !ballHeld) return;
  for (Ball* b : bodies)
    if (b->stuck && b->type == 0 && !b->projectile) b->p += Vec2fx(dx, dy);
}

// Without a usable cursor or window width the paddle follows relative motion plus the keys.
// Otherwise a moved pointer sets an absolute position, and the keys count only while the pointer
// rests, so a resting pointer does not pull the paddle back.
void game_Brixel_Base::steerPaddle() {
  if (!paddle) return;
  int dx = 0, dy = 0;
  getPointerDelta(dx, dy);
  int cx = 0, cy = 0, width = 0;
  bool keys = false;
  if (!host.cursor(cx, cy) || !host.windowWidth(width) || width <= 0) {
    movePaddle(Brixel::toFixed(static_cast<float>(dx) * 0.01f), 0);
    keys = true;
  } else if (host.pointerMoved()) {
    int px, band;
    if (ConfigManager::instance().config().resolution == 1) {
      // At 1280x720 the board spans the 979 pixels from 152 on.
      px = std::clamp(cx - 152, 0, 979);
      band = 979;
    } else {
      px = std::clamp(cx, 0, width);
      band = width;
    }
    // Maps 0..band to -7.5..7.5: px = 750 in a band of 1000 gives 11.25 - 7.5 = 3.75.
    float target = static_cast<float>(px) * Wf / static_cast<float>(band) - Wf / 2;
    movePaddle(Brixel::toFixed(target - Brixel::toFloat(paddle->shape->center().x)), 0);
  } else {
    keys = true;
  }
  if (keys) {
    // A step of 819 is about 0.2 units per call; key 132 wins when both are down.
    if (host.keyDown(132))
      movePaddle(-819, 0);
    else if (host.keyDown(133))
      movePaddle(819, 0);
  }
  // Clamped last, so that pointer and key moves alike end with the whole paddle between the side
  // walls.
  int32_t half = paddleWidth / 2;
  int32_t left = -W / 2 + half, right = W / 2 - half;
  int32_t x = paddle->shape->center().x;
  if (x < left)
    movePaddle(left - x, 0);
  else if (x > right)
    movePaddle(right - x, 0);
}

Ball* game_Brixel_Base::createBall(const Vec2fx& p, int32_t r, int32_t speed, int32_t angle, int partIndex_) {
  Vec2fx v(4096, 0);
  v.setAngle(angle);
  v.setLength(speed);
  Ball* b = new Ball(p, r, v);
  b->mask = Brixel::PartMask(partIndex_);
  bodies.push_back(b);
  return b;
}

void game_Brixel_Base::spawnBall() {
  if (!paddle) return;
  Brixel::BoxFx box = paddle->shape->box();
  Vec2fx p(box.x + box.w / 2, box.y - ballRadius);
  // Gives -100 to -81 degrees; with y growing downwards, -90 is straight up. The ball keeps this
  // direction while stuck and leaves with it on release.
  int32_t angle = Brixel::toFixed(static_cast<float>(rand() % 20 - 90 - 10));
  createBall(p, ballRadius, ballSpeed, angle, ballPart)->stuck = true;
}

void game_Brixel_Base::releaseBalls() {
  for (Ball* b : bodies) b->stuck = false;
}

void game_Brixel_Base::seatStuckBalls() {
  if (!paddle) return;
  Brixel::BoxFx box = paddle->shape->box();
  for (Ball* b : bodies) {
    if (!b->stuck) continue;
    // std::clamp needs its lower bound not above the upper one; the max keeps that true even for a
    // paddle narrower than the ball.
    b->p.x = std::clamp(b->p.x, box.x + b->radius, std::max(box.x + b->radius, box.x + box.w - b->radius));
    b->p.y = box.y - b->radius;
  }
}

// Stores the radius for balls created later as well as resizing the present ones. A stuck ball
// keeps its centre, so callers follow up with seatStuckBalls to put it back on the paddle.
void game_Brixel_Base::setBallRadius(float r) {
  ballRadius = Brixel::toFixed(r);
  for (Ball* b : bodies)
    if (b->type == 0) b->radius = ballRadius;
}

void game_Brixel_Base::setBallSpeed(float s) {
  ballSpeed = Brixel::toFixed(s);
  for (Ball* b : bodies)
    if (b->type == 0) b->v.setLength(ballSpeed);
}

void game_Brixel_Base::setBallPart(int p) {
  ballPart = p;
  for (Ball* b : bodies)
    if (b->type == 0 && !b->projectile) b->mask = Brixel::PartMask(p);
}

// Null slots left by a silent destroyBrick are skipped, and sinking bricks have already left this
// list.
int game_Brixel_Base::countTargetBricks() const {
  int n = 0;
  for (const Brick* b : liveBricks)
    if (b && !b->nonTarget) ++n;
  return n;
}

// Removes a brick in one of two ways. Silent: what rests on it drops at once, the brick is deleted
// and its slot becomes null, so the list does not shift under a caller's index. Otherwise the
// brick moves to the sinking list, later entries of liveBricks shift down by one, and
// updateSinking deletes it when it has sunk.
void game_Brixel_Base::destroyBrick(Brick* k, bool silent) {
  auto it = std::find(liveBricks.begin(), liveBricks.end(), k);
  if (!k || it == liveBricks.end()) return;
  if (k->index >= 0) removedBricks.push_back(static_cast<uint32_t>(k->index));
  // A destroyed brick leaves every list of resting bricks: a later drop of its support
  // must not reach it.
  auto unlink = [k](Brick* other) {
    if (other && other != k) other->attached.erase(std::remove(other->attached.begin(), other->attached.end(), k), other->attached.end());
  };
  for (Brick* b : liveBricks) unlink(b);
  for (Brick* b : sinkingBricks) unlink(b);
  if (wallBrick == k) {
    wallBrick = nullptr;
    wallActive = false;
  }
  if (silent) {
    k->lowerBrick(-k->sinkDepth);
    delete k;
    *it = nullptr;
    return;
  }
  // A blast sets the chance to 0: then nothing drops at all.
  if (capsules.size() < 2 && ticksSinceDrop > 240 && dropChance > 0 &&
      rand() % 100 <= dropChance) {
    // The wait starts over even if spawnRandomCapsule finds no acceptable type.
    ticksSinceDrop = 0;
    spawnRandomCapsule(k->shape->center());
  }
  sinkingBricks.push_back(k);
  liveBricks.erase(it);
  // The animation only borrows the brick; sinkingBricks owns it.
  sinkingAnims.push_back({k->sinkDepth, 0.0f, 2.0f, k});
  int first = k->mask.firstPart();
  // A first part outside the colour table counts as colour 0. Colour 9 means no explosion, even
  // with the super ball, which otherwise forces colour 4.
  int colour = first >= 0 && first < kColourCount ? explosionColours[first] : 0;
  if (colour != 9) {
    Vec2fx c = k->shape->center();
    spawnExplosion(c.x, -c.y, Brixel::toFixed(k->z), superBall ? 4 : colour);
  }
}

// Lowers each sinking brick, and with it the bricks resting on it, by exactly its sink depth in
// total.
void game_Brixel_Base::updateSinking(int32_t dt) {
  for (size_t i = 0; i < sinkingAnims.size();) {
    Brixel::SinkingBrick& s = sinkingAnims[i];
    float step = Brixel::toFloat(dt) * s.speed;
    s.current += step;
    if (s.current > s.target) {
      // Trims the last step to what is left. With target 0.75 and steps of 0.5, the second step
      // brings current to 1.0, so step shrinks to 0.25 and current becomes exactly 0.75, which the
      // equality test below relies on.
      step -= s.current - s.target;
      s.current = s.target;
    }
    s.brick->lowerBrick(-step);
    if (s.current == s.target) {
      sinkingBricks.erase(std::remove(sinkingBricks.begin(), sinkingBricks.end(), s.brick), sinkingBricks.end());
      delete s.brick;
      sinkingAnims.erase(sinkingAnims.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// Fills the gap with the last body, so the order changes and a loop by index must look at the same
// index again. The capsule list is cleared before the delete, as it holds the same pointer.
void game_Brixel_Base::removeBody(Ball* body) {
  auto it = std::find(bodies.begin(), bodies.end(), body);
  if (it == bodies.end()) return;
  *it = bodies.back();
  bodies.pop_back();
  auto c = std::find(capsules.begin(), capsules.end(), body);
  if (c != capsules.end()) {
    *c = capsules.back();
    capsules.pop_back();
  }
  delete body;
}

void game_Brixel_Base::removeLostBodies() {
  for (size_t i = 0; i < bodies.size();) {
    Ball* b = bodies[i];
    // Lost once its upper edge is two units (8192) below the board.
    if (b->p.y > b->radius + 8192 + W / 2) {
      auto c = std::find(capsules.begin(), capsules.end(), b);
      if (c != capsules.end()) {
        *c = capsules.back();
        capsules.pop_back();
      }
      bodies.erase(bodies.begin() + static_cast<long>(i));
      delete b;
    } else {
      ++i;
    }
  }
  bool anyBall = std::any_of(bodies.begin(), bodies.end(), [](const Ball* b) { return b->type == 0; });
  // Falling capsules do not keep the life, but a bullet or rocket in flight has type 0 and does. A
  // running countdown means this loss has already been charged.
  if (anyBall || respawnCountdown != 0) return;
  host.playSound(5);
  if (paddle) movePaddle(-paddle->shape->center().x, 0);
  if (lives > 0) --lives;
  onStatsChanged();
  if (lives < 1) {
    ended = true;
    return;
  }
  respawnCountdown = 60;
  // Chosen before the effects end, because undoing 6 or 7 resets ballPart. A small or big look
  // survives the lost life; super, spike and bomb fall back to normal. No ball is left here, so
  // the setters below only prepare the next one.
  int small = part("ball_normal_small"), big = part("ball_normal_big");
  int look = ballPart == small || ballPart == big ? ballPart : part("ball_normal_normal");
  // Ended, not just switched off: their timers leave the list too.
  endEffect(6);
  endEffect(7);
  endEffect(8);
  setBallRadius(Brixel::toFloat(ballRadius));
  setBallPart(look);
}

// The paddle and the protective wall are in liveBricks and die with it, so their pointers are just
// reset.
void game_Brixel_Base::clearBricks() {
  for (Brick* b : liveBricks) delete b;
  for (Brick* b : sinkingBricks) delete b;
  liveBricks.clear();
  sinkingBricks.clear();
  sinkingAnims.clear();
  paddle = nullptr;
  wallBrick = nullptr;
  wallActive = false;
}

// Capsules are also in bodies, so deleting through bodies alone frees each one once.
void game_Brixel_Base::clearBodies() {
  for (Ball* b : bodies) delete b;
  bodies.clear();
  capsules.clear();
}
