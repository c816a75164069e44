// The generated maps: every one keeps the board rules, the set uses every element, and the
// validator catches each kind of broken map.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "game/headless.h"
#include "game/map_file.h"
#include "tools/map_writer.h"

namespace {

using BrixelData::MapContent;
using BrixelData::MapRecord;

TEST(GeneratedMaps, AllValidAndDeterministic) {
  std::set<int> ids;
  for (int n = 1; n <= 1001; ++n) {
    MapContent m = BrixelData::generateMap(n);
    auto faults = BrixelData::validateMapBytes(BrixelData::mapBytes(m), n);
    ASSERT_TRUE(faults.empty()) << "map " << n << ": " << faults.front();
    EXPECT_EQ(BrixelData::mapBytes(BrixelData::generateMap(n)), BrixelData::mapBytes(m)) << n;
    EXPECT_EQ(m.world, std::min((n - 1) / 250, 3)) << n;
    EXPECT_LE(m.variant, 3);
    for (const MapRecord& r : m.records) ids.insert(r.id);
  }
  EXPECT_EQ(ids.size(), 75u);
}

TEST(GeneratedMaps, StacksBridgesAndGrowingDifficulty) {
  int stacked = 0, bridged = 0;
  for (int world = 0; world < 4; ++world) {
    int first = world * 250 + 1, last = world == 3 ? 1001 : first + 249;
    size_t a = BrixelData::generateMap(first).records.size();
    size_t b = BrixelData::generateMap(last).records.size();
    EXPECT_LT(a * 3, b * 2) << "world " << world;
    // Each world opens denser than the one before.
    if (world > 0) EXPECT_GT(a, BrixelData::generateMap(first - 250).records.size()) << "world " << world;
  }
  // Every brick of a map is a target; below 31 the next-map capsule falls every 10
  // seconds, so every board holds three times that and lasts until most bricks are gone.
  for (int n = 1; n <= 1001; ++n) {
    const size_t count = BrixelData::generateMap(n).records.size();
    EXPECT_GE(count, size_t(BrixelData::mapTargetGoal(n))) << n;
    EXPECT_GE(count, 90u) << n;
  }
  for (int n = 1; n <= 1001; n += 10)
    for (const MapRecord& r : BrixelData::generateMap(n).records) {
      if (r.z > 0) ++stacked;
      if (r.bridging && r.z > 0) ++bridged;
    }
  EXPECT_GT(stacked, 100);
  EXPECT_GT(bridged, 10);
}

// Boards of every world played headless by a paddle that aims anew at each return of the
// ball and goes for the capsules: each lasts until fewer than 31 bricks stand, when the
// next-map capsule starts to fall, and ends with lives left within five minutes.
TEST(GeneratedMaps, BoardsLastUntilMostOfTheirBricksAreGone) {
  for (int n : {1, 125, 250, 251, 375, 500, 501, 625, 750, 751, 876, 1001}) {
    const std::vector<uint8_t> bytes = BrixelData::mapBytes(BrixelData::generateMap(n));
    Brixel::MapInfo board;
    ASSERT_TRUE(Brixel::parseMapBytes(bytes.data(), bytes.size(), board)) << n;
    const int targets = static_cast<int>(board.brickCount());
    for (uint32_t seed : {1u, 2u}) {
      Brixel::PlayOptions o;
      o.seed = seed;
      o.ticks = 5 * 60 * 60;
      o.hashEvery = 0;
      o.map = &board;
      o.catchCapsules = true;
      o.carefulAim = true;
      int ticks = 0, helpFrom = -1;
      const Brixel::PlayReport r = Brixel::play(o, [&](game_Brixel_PC& g) {
        ++ticks;
        if (helpFrom < 0 && g.countTargetBricks() < 31) helpFrom = ticks;
      });
      std::printf("map %4d seed %u: %3d bricks, help from tick %5d, ended at %5d with %2d left, lives %d\n", n, seed,
                  targets, helpFrom, r.ticks, r.bricksLeft, r.lives);
      EXPECT_TRUE(r.ended) << n << " seed " << seed;
      EXPECT_GT(r.lives, 0) << n << " seed " << seed;
      EXPECT_LT(r.bricksLeft, 31) << n << " seed " << seed;
      // Most of the board is played before the capsule comes to help.
      EXPECT_GE((targets - 30) * 3, targets * 2) << n;
      EXPECT_GT(helpFrom, 20 * 60) << n << " seed " << seed;
    }
  }
}

MapContent base() {
  MapContent m;
  m.records = {MapRecord{3, 0, 0, 0, 0, 0.5f, false}};
  return m;
}

TEST(MapValidator, CatchesEachBrokenRule) {
  struct Case { const char* what; MapContent map; };
  std::vector<Case> cases;
  auto add = [&cases](const char* what, auto change) {
    MapContent m = base();
    change(m);
    cases.push_back({what, m});
  };
  add("no bricks", [](MapContent& m) { m.records.clear(); });
  add("too many", [](MapContent& m) { m.records.assign(2049, m.records[0]); });
  add("world 4", [](MapContent& m) { m.world = 4; });
  add("variant 4", [](MapContent& m) { m.variant = 4; });
  add("id 75", [](MapContent& m) { m.records[0].id = 75; });
  add("off eighths", [](MapContent& m) { m.records[0].x = 0.1f; });
  add("outside", [](MapContent& m) { m.records[0].x = 7.25f; });
  add("above paddle", [](MapContent& m) { m.records[0].y = 5.5f; });
  add("square 45", [](MapContent& m) { m.records[0].angle = 45; });
  add("bar 45", [](MapContent& m) { m.records[0] = MapRecord{60, 0, 0, 0, 45, 0.5f, false}; });
  add("negative sink", [](MapContent& m) { m.records[0].sink = -0.5f; });
  add("overlap", [](MapContent& m) { m.records.push_back(MapRecord{50, 0.5f, 0, 0, 0, 0.5f, false}); });
  add("floating", [](MapContent& m) { m.records.push_back(MapRecord{50, 3, 0, 0.5f, 0, 0.5f, false}); });
  add("wrong height", [](MapContent& m) { m.records.push_back(MapRecord{50, 0, 0, 0.25f, 0, 0.5f, false}); });
  add("bigger without bridging", [](MapContent& m) {
    m.records[0].id = 20;
    m.records.push_back(MapRecord{3, 0, 0, 0.5f, 0, 0.5f, false});
  });
  for (const Case& c : cases)
    EXPECT_FALSE(BrixelData::validateMapBytes(BrixelData::mapBytes(c.map), 0).empty()) << c.what;
  auto shortBytes = std::vector<uint8_t>{0, 0, 0};
  EXPECT_FALSE(BrixelData::validateMapBytes(shortBytes).empty());
  auto cut = BrixelData::mapBytes(base());
  cut.pop_back();
  EXPECT_FALSE(BrixelData::validateMapBytes(cut).empty());
  EXPECT_FALSE(BrixelData::validateMapBytes(BrixelData::mapBytes(base()), 251).empty());
}

TEST(MapValidator, AcceptsStacksAndBridges) {
  MapContent m = base();
  m.records.push_back(MapRecord{50, 0, 0, 0.5f, 0, 0.25f, false});   // contained
  m.records.push_back(MapRecord{20, 3, 0, 0, 0, 0.25f, true});       // bridge support
  m.records.push_back(MapRecord{4, 3, 0, 0.25f, 90, 0.5f, true});    // bigger on smaller
  m.records.push_back(MapRecord{62, -3, 0, 0, 180, 0.5f, false});
  m.records.push_back(MapRecord{62, -5, 0, 0, -90, 0.5f, false});
  auto faults = BrixelData::validateMapBytes(BrixelData::mapBytes(m), 1);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

}  // namespace
