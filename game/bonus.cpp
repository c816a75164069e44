/*
 * Holds the table of capsule types and decides which one a random drop releases. buildBonusTable
 * turns the table into a weighted list and a duration lookup; until it has run, the weight total
 * is 0 and spawnRandomCapsule does nothing. A draw picks a type by weight, acceptsCapsule may
 * refuse it, and spawnCapsule puts an accepted one on the board. A capsule sits in both bodies and
 * capsules, so removing one has to clear both lists.
 */
#include "game/bonus.h"

#include <algorithm>
#include <cstring>

#include "game/game.h"

namespace Brixel {
namespace {

const BonusInfo kBonuses[kBonusCount] = {
    {"three_balls", "bonus_three_balls", 4, 0},
    {"faster_balls", "bonus_faster_balls", 4, 15},
    {"slower_balls", "bonus_slower_balls", 4, 15},
    {"wider_paddle", "bonus_wider_paddle", 4, 10},
    {"narrower_paddle", "bonus_narrower_paddle", 4, 10},
    {"super_ball", "bonus_super_ball", 4, 10},
    {"spike_ball", "bonus_spike_ball", 4, 8},
    {"bomb", "bonus_bomb", 4, 0},
    {"bigger_balls", "bonus_bigger_balls", 3, 15},
    {"smaller_balls", "bonus_smaller_balls", 3, 15},
    {"rocket_launcher", "bonus_rocket_launcher", 6, -10},
    {"laser", "bonus_laser", 6, -10},
    {"machine_gun", "bonus_machine_gun", 6, -15},
    {"magnetic_paddle", "bonus_magnet_paddle", 2, 20},
    {"normal_ball", "bonus_normal_ball", 2, 0},
    {"protective_wall", "bonus_wall", 2, 15},
    {"camera_shake", "bonus_shake", 2, 10},
    {"extra_points", "bonus_score", 3, 0},
    {"next_level", "bonus_end_level", 0, 0},
    {"life", "bonus_life", 2, 0},
};

const BonusInfo kUnknown = {"?", "", 0, 0};

}  // namespace

const BonusInfo& bonusInfo(int type) {
  return type >= 1 && type <= kBonusCount ? kBonuses[type - 1] : kUnknown;
}

const char* bonusName(int type) { return bonusInfo(type).name; }

int bonusFromName(const char* name) {
  if (!name) return -1;
  for (int t = 1; t <= kBonusCount; ++t)
    if (std::strcmp(kBonuses[t - 1].name, name) == 0) return t;
  return -1;
}

}  // namespace Brixel

using Brixel::Ball;
using Brixel::Vec2fx;

void game_Brixel_Base::buildBonusTable() {
  bonusWeights.clear();
  bonusDurations.clear();
  bonusWeightTotal = 0;
  for (int t = 1; t <= Brixel::kBonusCount; ++t) {
    const Brixel::BonusInfo& b = Brixel::bonusInfo(t);
    bonusDurations[t] = b.duration;
    // The next-level type gets a duration but no place in the draw; the remaining weights add up
    // to 69.
    if (t == Brixel::kNextLevelBonus) continue;
    bonusWeights.emplace_back(t, b.weight);
    bonusWeightTotal += b.weight;
  }
  // Heaviest first; equal weights keep their type order.
  std::stable_sort(bonusWeights.begin(), bonusWeights.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
}

bool game_Brixel_Base::isCapsuleFalling(int type) const {
  if (type == 0) return false;
  return std::any_of(capsules.begin(), capsules.end(), [type](const Ball* c) { return c->type == type; });
}

// Refuses a type that is already falling or whose effect is already in force. Lengths and speeds
// are fixed-point, 4096 to the unit: 32768 is speed 8, 12288 width 3, 1638 radius 0.4. They mirror
// what applyEffect sets, so change both together.
bool game_Brixel_Base::acceptsCapsule(int type) const {
  if (isCapsuleFalling(type)) return false;
  switch (type) {
    case 1: {
      // Bullets and rockets in flight are bodies too and count here.
      size_t balls = bodies.size() - capsules.size();
      return balls < 2;
    }
    case 2: return ballSpeed != 32768;
    case 3: return ballSpeed != 16384;
    case 4: return paddleWidth != 12288;
    case 5: return paddleWidth != 4096;
    case 9: return ballRadius != 1638;
    case 10: return ballRadius != 1146;
    case 19: return countTargetBricks() < 8;
    case 20: return lives < 5;
    default: return true;
  }
}

// A refused type is drawn again; starting with tries at 0 allows 11 draws, after which no capsule
// appears.
void game_Brixel_Base::spawnRandomCapsule(const Vec2fx& at, int tries) {
  if (bonusWeightTotal <= 0) return;
  for (; tries <= 10; ++tries) {
    // With a total of 69, r = 20 passes the three weapons (sums 6, 12, 18) and stops at type 1,
    // where the sum reaches 22.
    int r = rand() % bonusWeightTotal;
    int sum = 0, type = 0;
    for (const auto& [t, w] : bonusWeights) {
      sum += w;
      if (sum > r) {
        type = t;
        break;
      }
    }
    if (type && acceptsCapsule(type)) {
      spawnCapsule(type, at);
      return;
    }
  }
}

Ball* game_Brixel_Base::spawnCapsule(int type, const Vec2fx& at) {
  Vec2fx v = capsuleVelocity;
  if (type == Brixel::kNextLevelBonus) v = Vec2fx(v.x * 7 / 10, v.y * 7 / 10);
  Ball* c = new Ball(at, 1638, v);
  c->type = type;
  c->mask = Brixel::PartMask(part(Brixel::bonusInfo(type).part));
  bodies.push_back(c);
  capsules.push_back(c);
  return c;
}
