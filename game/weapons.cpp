// The paddle's weapons: rockets and machine-gun bullets (bodies that fly straight up and
// vanish at their first hit), laser beams (a column that burns through the board) and the
// ammunition the HUD shows.
#include <algorithm>
#include <cstddef>

#include "game/game.h"

using Brixel::Ball;
using Brixel::Brick;
using Brixel::Vec2fx;

namespace {

constexpr int32_t kProjectileRadius = 1638;  // 0.4
constexpr int32_t kBeamDelay = 654;          // 0.16 s
constexpr int32_t kBeamLife = 1637;          // 0.4 s
constexpr int32_t kBeamHalfWidth = 102;      // 0.025
constexpr int64_t kGunGapMs = 150;

}  // namespace

Vec2fx game_Brixel_Base::weaponPosition() const { return paddle ? paddle->shape->center() : Vec2fx(0, kBoardWidth / 2); }

Ball* game_Brixel_Base::fireRocket(const Vec2fx& p) {
  Ball* b = new Ball(p, kProjectileRadius, Vec2fx(0, -61440));
  b->bomb = true;
  b->projectile = true;
  b->mask = Brixel::PartMask(part("weapon_rocket_ammo"));
  bodies.push_back(b);
  host.playSound(10);
  return b;
}

Ball* game_Brixel_Base::fireBullet(const Vec2fx& p, bool sound) {
  Ball* b = new Ball(p, kProjectileRadius, Vec2fx(0, -81920));
  b->projectile = true;
  b->mask = Brixel::PartMask(part("weapon_mgun_ammo"));
  bodies.push_back(b);
  if (sound) host.playSound(12);
  return b;
}

void game_Brixel_Base::fireLaser(const Vec2fx& p) {
  laserBeams.push_back({p.x, 0, false});
  host.playSound(7);
}

void game_Brixel_Base::useAmmo(int type) {
  auto it = std::find_if(activeEffects.begin(), activeEffects.end(),
                         [type](const auto& e) { return e.first == type; });
  if (it == activeEffects.end()) return;
  if (++it->second >= 0) activeEffects.erase(it);
  markHudDirty();
}

// A new press: one rocket, else one laser shot.
void game_Brixel_Base::fireWeapons() {
  const Vec2fx p = weaponPosition();
  if (rocketArmed) {
    if (rockets > 0) {
      fireRocket(p);
      useAmmo(11);
      --rockets;
    }
    if (rockets <= 0) rocketArmed = false;
  } else if (laserArmed) {
    if (laserShots > 0) {
      fireLaser(p);
      useAmmo(12);
      --laserShots;
    }
    if (laserShots <= 0) laserArmed = false;
  }
}

// Fire held: a pair of bullets at most every 150 ms, the sound on the left one only.
void game_Brixel_Base::fireMachineGun() {
  if (!machineGunArmed || bullets <= 0) return;
  const int64_t now = host.milliseconds();
  if (now - lastBulletTime <= kGunGapMs) return;
  const Vec2fx p = weaponPosition();
  const float offset = 0.12f * Brixel::toFloat(paddleWidth);
  const float x = Brixel::toFloat(p.x);
  fireBullet(Vec2fx(Brixel::toFixed(x - offset), p.y), true);
  fireBullet(Vec2fx(Brixel::toFixed(x + offset), p.y), false);
  useAmmo(13);
  lastBulletTime = now;
  if (--bullets <= 0) machineGunArmed = false;
}

void game_Brixel_Base::updateLaserBeams(int32_t dt) {
  bool destroyed = false;
  int32_t width = kBoardWidth;
  getBoardWidth(width);
  const int32_t top = static_cast<int32_t>((-static_cast<int64_t>(width) << 12) / 8192);
  for (size_t i = 0; i < laserBeams.size();) {
    Brixel::LaserBeam& beam = laserBeams[i];
    beam.time += dt;
    if (!beam.fired && beam.time > kBeamDelay) {
      const Brixel::BoxFx strip{beam.x - kBeamHalfWidth, top, 2 * kBeamHalfWidth, width};
      for (size_t k = 0; k < liveBricks.size();) {
        Brick* b = liveBricks[k];
        if (!b->nonTarget && b->inPlane() && Brixel::BoxFx::intersects(b->shape->box(), strip)) {
          destroyBrick(b, false);  // the list shrinks: the same index again
          score += 5;
          onStatsChanged();
          destroyed = true;
        } else {
          ++k;
        }
      }
      beam.fired = true;
    }
    if (beam.time > kBeamLife) {
      beam = laserBeams.back();
      laserBeams.pop_back();
      continue;
    }
    ++i;
  }
  if (destroyed && countTargetBricks() == 0) ended = true;
}
