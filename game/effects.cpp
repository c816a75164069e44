// What a caught capsule does: applying each effect, undoing it, ending it early when a
// later one excludes it, and the one-second effect timers.
#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "game/bonus.h"
#include "game/game.h"

using Brixel::Ball;
using Brixel::Brick;
using Brixel::Vec2fx;

namespace {

constexpr int32_t W = game_Brixel_Base::kBoardWidth;

}  // namespace

// Undoes the effect whether or not it is active, so it can reset speed, width or radius to the
// normal value. Callers that want another value must set it afterwards.
void game_Brixel_Base::endEffect(int type) {
  undoEffect(type);
  auto it = std::find_if(activeEffects.begin(), activeEffects.end(),
                         [type](const auto& e) { return e.first == type; });
  if (it != activeEffects.end()) activeEffects.erase(it);
}

// An entry of 2 ends on the second call. After an erase the index stays, since the next entry has
// moved into its place.
void game_Brixel_Base::tickEffectTimers() {
  for (size_t i = 0; i < activeEffects.size();) {
    auto& e = activeEffects[i];
    // Weapons hold their negated ammunition and never run out by time.
    if (e.second >= 1 && --e.second == 0) {
      undoEffect(e.first);  // leaves the list alone
      activeEffects.erase(activeEffects.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

void game_Brixel_Base::addThreeBalls() {
  // By index over the bodies present now: the copies go behind them and are not copied
  // again, and no reference into the list survives the appends.
  const size_t count = bodies.size();
  for (size_t i = 0; i < count; ++i) {
    if (bodies[i]->type != 0 || bodies[i]->projectile) continue;
    // A stuck ball is first pointed straight up, so its copies fan out from a known direction.
    if (bodies[i]->stuck) bodies[i]->v.setAngle(Brixel::toFixed(-90.0f));
    const Ball original = *bodies[i];
    for (int k = 1; k <= 2; ++k) {
      Ball* copy = new Ball(original);
      // The copies turn by 120 and 240 degrees, each with -20 to 19 of scatter. From -90 that
      // gives 10 to 49 for the first and 130 to 169 for the second. They inherit everything else,
      // including stuck.
      float turn = Brixel::toFloat(original.v.angle()) + static_cast<float>(k * 120 + (rand() % 40 - 20));
      copy->v.setAngle(Brixel::toFixed(turn));
      bodies.push_back(copy);
    }
  }
}

// Starts half a unit under the paddle's top edge, just where the paddle's sides end. A second
// capsule finds wallBrick set and adds nothing; destroyBrick clears the pointer if the wall is
// destroyed.
void game_Brixel_Base::addProtectiveWall() {
  if (wallBrick) return;
  const float w = Brixel::toFloat(W);
  Brick* b = new Brick;
  b->shape = std::make_unique<Brixel::SegmentShape>(Brixel::BoxF{-w / 2, w / 2 + 0.5f, w, 0.1f});
  b->nonTarget = true;
  b->solid = true;
  b->hits = -1;
  b->mask = Brixel::PartMask(wallPartIndex());
  liveBricks.push_back(b);
  wallBrick = b;
}

// Moves the last brick into the wall's slot, so the order of liveBricks changes.
void game_Brixel_Base::removeProtectiveWall() {
  if (!wallBrick) return;
  auto it = std::find(liveBricks.begin(), liveBricks.end(), wallBrick);
  if (it != liveBricks.end()) {
    *it = liveBricks.back();
    liveBricks.pop_back();
  }
  delete wallBrick;
  wallBrick = nullptr;
}

// Applies the effect but starts no timer: activeEffects gets no entry here. Speeds (2, 3), widths
// (4, 5), ball kinds (6 to 10) and weapons (11 to 13) form groups that exclude each other. The
// rivals end first, because undoing them writes the normal values over the same state.
void game_Brixel_Base::applyEffect(int type) {
  auto endAll = [this](std::initializer_list<int> types) {
    for (int t : types) endEffect(t);
  };
  switch (type) {
    case 1:
      addThreeBalls();
      break;
    case 2:
      // Resets the speed to 6 on the way; in the other order the new 8 would be lost.
      endEffect(3);
      setBallSpeed(8.0f);
      break;
    case 3:
      endEffect(2);
      setBallSpeed(4.0f);
      break;
    case 4:
      endEffect(5);
      paddleWidth = 12288;
      rebuildPaddle();
      break;
    case 5:
      endEffect(4);
      paddleWidth = 4096;
      rebuildPaddle();
      // The narrower top may no longer reach under a held ball, so it is pulled inwards.
      seatStuckBalls();
      break;
    case 6:
      // After a big ball, ending 9 brings the radius from 0.4 to 0.35, then the lines below set
      // 0.3.
      endAll({7, 9, 10, 8});
      superBall = true;
      setBallPart(part("ball_super"));
      setBallRadius(0.3f);
      // The radius has changed, so a held ball must move to touch the paddle again.
      seatStuckBalls();
      break;
    case 7:
      endAll({6, 9, 10, 8});
      spikeBall = true;
      setBallPart(part("ball_spike"));
      setBallRadius(0.35f);
      seatStuckBalls();
      break;
    case 8:
      endAll({6, 7, 9, 10});
      // The bomb flag belongs to each ball present now, unlike superBall and spikeBall, which hold
      // for the whole game.
      for (Ball* b : bodies)
        if (b->type == 0 && !b->projectile) b->bomb = true;
      setBallPart(part("ball_bomb"));
      setBallRadius(0.35f);
      seatStuckBalls();
      break;
    case 9:
      endAll({6, 7, 8, 10});
      setBallPart(part("ball_normal_big"));
      setBallRadius(0.4f);
      seatStuckBalls();
      break;
    case 10:
      endAll({6, 7, 8, 9});
      setBallPart(part("ball_normal_small"));
      setBallRadius(0.28f);
      seatStuckBalls();
      break;
    case 11: {
      endAll({12, 13});
      rocketArmed = true;
      auto d = bonusDurations.find(11);
      // The table stores ammunition negated: -10 becomes 10 rockets. The same 10 applies when the
      // table has no entry.
      rockets = d != bonusDurations.end() ? -d->second : 10;
      break;
    }
    case 12:
      endAll({11, 13});
      laserArmed = true;
      laserShots = 10;
      break;
    case 13:
      endAll({11, 12});
      machineGunArmed = true;
      bullets = 15;
      lastBulletTime = 0;
      break;
    case 14:
      magneticPaddle = true;
      rebuildPaddle();
      break;
    case 15:
      // Has no state of its own. Ending 9 and 10 also restores radius 0.35, which ending 6 leaves
      // at 0.3.
      endAll({6, 7, 8, 9, 10});
      break;
    case 16:
      wallActive = true;
      addProtectiveWall();
      break;
    case 17:
      // A second capsule during a shake does not restart the swing; it only cancels a pending
      // stop.
      if (!cameraShake) {
        cameraShake = true;
        view.shakeTime = 0;
        view.shaken = view.game;
      }
      view.shakeStopRequested = false;
      break;
    case 18:
      score += 100;
      onStatsChanged();
      break;
    case 19:
      ended = true;
      break;
    case 20:
      lives += 1;
      onStatsChanged();
      break;
    default:
      break;
  }
}

// Restores the normal values: speed 6, paddle width 2 (8192), ball radius 0.35. Types without a
// case, such as 1, 15 and 20, leave nothing to take back.
void game_Brixel_Base::undoEffect(int type) {
  switch (type) {
    case 2:
    case 3:
      setBallSpeed(6.0f);
      break;
    case 4:
    case 5:
      paddleWidth = 8192;
      rebuildPaddle();
      seatStuckBalls();
      break;
    case 6:
      superBall = false;
      setBallPart(part("ball_normal_normal"));  // the radius stays
      break;
    case 7:
      spikeBall = false;
      setBallPart(part("ball_normal_normal"));
      break;
    case 8:
      // Only balls carrying the flag change, so ending an inactive bomb effect keeps the others'
      // look.
      for (Ball* b : bodies)
        if (b->type == 0 && !b->projectile && b->bomb) {
          b->bomb = false;
          b->mask = Brixel::PartMask(part("ball_normal_normal"));
        }
      break;
    case 9:
    case 10:
      setBallPart(part("ball_normal_normal"));
      setBallRadius(0.35f);
      seatStuckBalls();
      break;
    case 11:
      // Only the flag is cleared; the rocket count stays until the next capsule sets it.
      rocketArmed = false;
      break;
    case 12:
      laserArmed = false;
      break;
    case 13:
      machineGunArmed = false;
      break;
    case 14:
      magneticPaddle = false;
      // Without the magnet movePaddle carries stuck balls only while one is held, so they are let
      // go here.
      releaseBalls();
      rebuildPaddle();
      break;
    case 16:
      wallActive = false;
      removeProtectiveWall();
      break;
    case 17:
      // The swing stops at its next near-zero point.
      view.shakeStopRequested = true;
      break;
    default:
      break;
  }
}
