// The generated maps: every one keeps the board rules, the set uses every element, and the
// validator catches each kind of broken map.
#include <gtest/gtest.h>

#include <set>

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
    EXPECT_LT(a * 3, b) << "world " << world;
  }
  // Every brick of a map is a target; fewer than 31 would end the board at its start.
  for (int n = 1; n <= 1001; ++n) EXPECT_GE(BrixelData::generateMap(n).records.size(), 31u) << n;
  for (int n = 1; n <= 1001; n += 10)
    for (const MapRecord& r : BrixelData::generateMap(n).records) {
      if (r.z > 0) ++stacked;
      if (r.bridging && r.z > 0) ++bridged;
    }
  EXPECT_GT(stacked, 100);
  EXPECT_GT(bridged, 10);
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
