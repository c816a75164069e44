// The demo maps played headless at one tick a frame, the paddle catching capsules and
// firing what they give, with every move of every ball, bullet and rocket checked: none
// may end more than 0.01 inside a brick, a wall or the paddle.
// The test run plays every 40th map; OZ_SOAK_MAPS=all (scripts/soak-collide) plays all
// 1001, and OZ_SOAK_TICKS sets the tick limit of each run (4000 unless set).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/headless.h"
#include "game/map_file.h"
#include "tests/game/penetration.h"
#include "tools/map_writer.h"

using namespace game_test;

TEST(MapSoak, NoMoveEndsInsideASolidOnTheDemoMaps) {
  const char* mapsEnv = std::getenv("OZ_SOAK_MAPS");
  const char* ticksEnv = std::getenv("OZ_SOAK_TICKS");
  const bool all = mapsEnv && std::strcmp(mapsEnv, "all") == 0;
  const int every = all ? 1 : 40;
  const int ticks = ticksEnv ? std::atoi(ticksEnv) : 4000;
  PenetrationChecker checker;
  long maps = 0, runTicks = 0, ended = 0, limit = 0;
  for (int n = 1; n <= Brixel::kMapCount; n += every) {
    const std::vector<uint8_t> bytes = BrixelData::mapBytes(BrixelData::generateMap(n));
    Brixel::MapInfo map;
    ASSERT_TRUE(Brixel::parseMapBytes(bytes.data(), bytes.size(), map)) << n;
    Brixel::PlayOptions o;
    o.seed = static_cast<uint32_t>(n);
    o.ticks = ticks;
    o.hashEvery = 0;
    o.map = &map;
    o.catchCapsules = o.fireWeapons = true;
    o.observer = &checker;
    const long before = checker.faults;
    Brixel::PlayReport r = Brixel::play(o);
    EXPECT_EQ(checker.faults, before) << "map " << n;
    ++maps;
    runTicks += r.ticks;
    (r.ended ? ended : limit) += 1;
  }
  for (const std::string& s : checker.reports) ADD_FAILURE() << s;
  std::printf("%ld maps, %ld ticks (%ld ended, %ld at the limit of %d ticks): %ld moves checked, %ld faults, "
              "%ld checks of a move that started inside, deepest end %.4f\n",
              maps, runTicks, ended, limit, ticks, checker.moves, checker.faults, checker.startedInside, checker.worst);
  EXPECT_GT(checker.moves, maps * 500);
}
