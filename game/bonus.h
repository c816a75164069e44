// The bonus types a capsule carries (1-20).
#pragma once

namespace Brixel {

constexpr int kBonusCount = 20;
constexpr int kNextLevelBonus = 19;
constexpr int kLifeBonus = 20;

struct BonusInfo {
  const char* name;
  const char* part;  // the model part that draws the capsule
  int weight;        // 0: never drawn at random
  int duration;      // seconds; negative: a weapon's ammunition
};

// Row t - 1 describes type t.
const BonusInfo& bonusInfo(int type);
// "?" for a value outside 1-20.
const char* bonusName(int type);
// -1 when no type has that name.
int bonusFromName(const char* name);

}  // namespace Brixel
