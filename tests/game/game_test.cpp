// The game object: maps, the intro, the frame cap, results, the finish, resets and the
// level-mode replay, and the headless player's determinism.
#include <cstring>

#include "tests/game/game_fixture.h"

using namespace game_test;

namespace {

std::wstring testTexts(const char* key) {
  if (std::strcmp(key, "brx_end_game_over") == 0) return L"Game over";
  if (std::strcmp(key, "brx_end_completed_map") == 0) return L"Map completed";
  return L"?";
}

}  // namespace

TEST(GameObject, SetMapAndNextMapAtTheWorldEdges) {
  TestGame t;
  struct SetCase {
    int world, map, index;
  } sets[] = {{1, 1, 1}, {1, 250, 250}, {2, 1, 251}, {4, 250, 1000}, {4, 251, 1001}};
  for (const SetCase& c : sets) EXPECT_EQ(t.game.setMap(c.world, c.map, false), c.index);
  EXPECT_EQ(t.game.mapIndex, 1001);

  struct NextCase {
    int world, map;
    bool ok;
    int nextWorld, nextMap;
  } nexts[] = {{1, 1, true, 1, 2},     {1, 249, true, 1, 250}, {1, 250, true, 2, 1},
               {2, 250, true, 3, 1},   {3, 250, true, 4, 1},   {4, 250, true, 4, 251},
               {4, 251, false, -1, -1}};
  for (const NextCase& c : nexts) {
    int w = -1, m = -1;
    EXPECT_EQ(game_Brixel_Base::nextMap(c.world, c.map, w, m), c.ok) << c.world << "/" << c.map;
    EXPECT_EQ(w, c.nextWorld);
    EXPECT_EQ(m, c.nextMap);
  }
}

TEST(GameObject, TheIntroLasts198TicksAndIgnoresInput) {
  TestGame t;
  t.start(bricks({square(0, 0)}), false);
  t.host.buttons = 1;
  for (int i = 0; i < 198; ++i) {
    ASSERT_LT(t.game.introProgress, 100.0f) << i;
    t.host.step();
    t.host.cursorX = 200 + i;  // the cursor moves; the delta stays 0
    t.host.buttons = i % 2;
    t.game.tick();
    EXPECT_EQ(t.game.pointerDelta[0], 0);
    t.game.advanceAndDraw();
  }
  EXPECT_EQ(t.game.introProgress, 100.0f);
  EXPECT_EQ(t.game.seconds, 0);
  EXPECT_TRUE(t.game.ballHeld);
  EXPECT_EQ(t.game.paddle->shape->center().x, 0);
  EXPECT_EQ(t.game.pendingTicks, 0);
  // The first tick after it counts and takes the click.
  t.host.step();
  t.host.buttons = 1;
  t.host.prevButtons = 0;
  t.host.cursorX += 10;
  t.game.tick();
  EXPECT_FALSE(t.game.ballHeld);
  EXPECT_EQ(t.game.pendingTicks, 1);
  EXPECT_NE(t.game.pointerDelta[0], 0);
  for (int i = 0; i < 59; ++i) t.frame();
  EXPECT_EQ(t.game.seconds, 1);
}

TEST(GameObject, AFrameAfterAStallAdvancesAtMostOneSecond) {
  TestGame t;
  t.start(bricks({square(-6, -6)}));
  Ball* b = t.shoot(0, 0, 0, -6.0f);
  t.game.pendingTicks = 600;
  t.game.advance();
  EXPECT_EQ(t.game.frameStep, 4096);
  EXPECT_EQ(t.game.pendingTicks, 0);
  // One second at 6.0 a second.
  EXPECT_NEAR(toFloat(b->p.y), -6.0f, 0.01f);
  t.game.pendingTicks = 1;
  t.game.advance();
  EXPECT_EQ(t.game.frameStep, 68);
}

TEST(GameObject, ResultAfterALostAndACompletedBoard) {
  setTextLookup(testTexts);
  struct Case {
    bool lose;
    int lost;
    const wchar_t* text;
  } cases[] = {{true, 1, L"Game over"}, {false, 0, L"Map completed"}};
  for (const Case& c : cases) {
    TestGame t;
    t.start(bricks({square(0, 0), square(-6, -6)}));
    GameResult untouched;
    t.game.getResult(untouched);
    EXPECT_EQ(untouched.lost, -1);  // not ended: left as built
    EXPECT_EQ(untouched.seconds, -1.0f);
    for (int i = 0; i < 150; ++i) t.frame();
    if (c.lose) {
      t.game.lives = 1;
      t.shoot(3, 9.0f, 0, 6.0f);
    } else {
      t.game.destroyBrick(t.game.liveBricks[1], false);
      t.shoot(0, 3.0f, 0, -6.0f);
    }
    for (int i = 0; i < 120 && !t.game.ended; ++i) t.frame();
    ASSERT_TRUE(t.game.ended);
    GameResult r;
    t.game.getResult(r);
    EXPECT_EQ(r.lost, c.lost);
    EXPECT_EQ(r.seconds, static_cast<float>(t.game.seconds));
    EXPECT_GE(r.seconds, 2.0f);
    EXPECT_EQ(r.endText, c.text);
  }
  setTextLookup(nullptr);
}

TEST(GameObject, IsFinishedWaitsForTheLastExplosion) {
  TestGame t;
  t.start(bricks({square(0, 0)}));
  t.shoot(0, 3.0f, 0, -6.0f);
  int frames = 0;
  for (; frames < 120 && !t.game.ended; ++frames) t.frame();
  ASSERT_TRUE(t.game.ended);
  EXPECT_FALSE(t.game.isFinished());
  int more = 0;
  while (!t.game.isFinished() && more < 200) {
    t.frame();
    ++more;
  }
  // 50 frames of animation at 45 a second: a little over a second.
  EXPECT_NEAR(more, 67, 3);
}

TEST(GameObject, ResetClearsTheWallAndKeepsTheWorldsColours) {
  TestGame t;
  auto map = std::make_unique<MapInfo>();
  map->bricks.push_back(std::unique_ptr<Brick>(makeMapBrick(3, 0, 0).release()));
  map->bricks.push_back(std::unique_ptr<Brick>(makeMapBrick(4, 2, 0).release()));
  installBoard(t.game, std::move(map));
  t.game.worldAssets[0].colours[3] = 9;  // element 3 shows no explosion
  t.game.reset();
  t.game.wallActive = true;
  t.game.wallBrick = t.game.liveBricks[0];
  for (int restart = 0; restart < 2; ++restart) {
    t.game.reset();
    EXPECT_FALSE(t.game.wallActive);
    EXPECT_EQ(t.game.wallBrick, nullptr);
    EXPECT_EQ(t.game.explosionColours[3], 9) << restart;
    t.game.destroyBrick(t.game.liveBricks[0], false);
    for (const auto& e : t.game.explosions) EXPECT_FALSE(e.active);
    t.game.destroyBrick(t.game.liveBricks[0], false);
    EXPECT_TRUE(t.game.explosions[0].active);
  }
  // destroy frees the sinking bricks too (the leak checker sees the rest).
  t.game.destroy();
  EXPECT_TRUE(t.game.sinkingBricks.empty());
  EXPECT_TRUE(t.game.liveBricks.empty());
  EXPECT_TRUE(t.game.bodies.empty());
}

TEST(GameObject, ResetReplaysAPendingSnapshot) {
  struct Case {
    const char* name;
    std::vector<uint32_t> ids;
    uint32_t count;
    std::vector<int> left;  // indices of the map bricks still there, in order
    std::vector<uint32_t> removed;
  } cases[] = {
      {"some bricks", {2, 0}, 2, {1, 3, 4}, {2, 0}},
      {"outside the table, twice, a wall", {9999, 4, 4, 5, 6}, 5, {0, 1, 2, 3}, {4}},
      {"nothing but the score", {1}, 0, {0, 1, 2, 3, 4}, {}},
      {"a count past the table", {3}, 100000, {1, 2, 4}, {3, 0}},  // the rest of ids are 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t;
    t.start(bricks({square(-4, 0), square(-2, 0), square(0, 0), square(2, 0), square(4, 0)}));
    LevelModeSnapshot snap;
    for (size_t i = 0; i < c.ids.size(); ++i) snap.ids[i] = c.ids[i];
    snap.count = c.count;
    snap.score = 40;
    snap.valid = 1;
    t.game.score = 999;
    t.game.pendingSnapshot = &snap;
    t.game.reset();
    EXPECT_EQ(t.game.pendingSnapshot, nullptr);
    EXPECT_EQ(t.game.score, 40);
    std::vector<int> left;
    for (const Brick* b : t.game.liveBricks) {
      ASSERT_NE(b, nullptr);
      if (b->index >= 0) left.push_back(b->index);
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(t.game.removedBricks, c.removed);
    EXPECT_NE(t.game.paddle, nullptr);
    // Capture gives the replay back.
    LevelModeSnapshot again;
    LevelModeSnapshot::capture(again, t.game);
    EXPECT_EQ(again.count, c.removed.size());
    EXPECT_EQ(again.score, 40u);
  }
}

// ---- The headless player ---------------------------------------------------------

TEST(HeadlessPlayer, TheSameSeedGivesTheSameLines) {
  for (uint32_t seed : {1u, 2u, 77u}) {
    PlayOptions o;
    o.seed = o.board.seed = seed;
    o.ticks = 4000;
    o.hashEvery = 500;
    o.board.bricks = 100;  // enough targets that no next-map capsule falls
    PlayReport a = play(o), b = play(o);
    EXPECT_EQ(a.lines, b.lines) << seed;
    EXPECT_EQ(a.lines.size(), 9u);
  }
  PlayOptions o1, o2;
  o1.ticks = o2.ticks = 3000;
  o2.seed = o2.board.seed = 5;
  EXPECT_NE(play(o1).lines, play(o2).lines);
}

// Recorded with brixel-play (the command lines are given); the sanitizer and the
// optimised builds must both give these lines: a board ended by the next-map capsule, one
// lost, and one where the paddle catches capsules and fires the weapons dropped on it.
// Capsules draw from the game's random source and fall as bodies, so a change to the
// drops, the catch, an effect or the collision changes these lines: re-record them with
// the tool.
TEST(HeadlessPlayer, RecordedRunsReplayBitForBit) {
  struct Case {
    const char* command;
    uint32_t seed;
    int every;
    int bricks;
    bool script;
    std::vector<std::string> lines;
  } cases[] = {
      {"brixel-play 6 20000 1000", 6, 1000, 60, false,
       {"tick 1000 hash 9ca9e7693ecbc2a0", "tick 2000 hash 201290c0a4079b75",
        "tick 3000 hash b181a8e6580a0356", "tick 4000 hash 768e6c247add3a59",
        "tick 5000 hash 42663d313fc7b180", "end tick 5117 score 175 lives 3 bricks 25"}},
      {"brixel-play 3 20000 1000", 3, 1000, 60, false,
       {"tick 1000 hash 031b97e837f4c97b", "tick 2000 hash 7a5d6f5a1e7ed3f6",
        "end tick 2319 score 85 lives 0 bricks 43"}},
      {"brixel-play 4 20000 1000 100 --catch --fire --drop 200:11 --drop 800:laser:-2:-3 --drop 1400:13:2", 4,
       1000, 100, true,
       {"tick 1000 hash b3b6890cd049767c", "tick 2000 hash 1152093807167199",
        "tick 3000 hash c7f77d5041d4dc1f",
        "caught 11 18 18 12 10 20 13 2 18 11 8 13 19 rockets 20 laser 10 pairs 30",
        "end tick 3152 score 715 lives 4 bricks 17"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PlayOptions o;
    o.seed = o.board.seed = c.seed;
    o.ticks = 20000;
    o.hashEvery = c.every;
    o.board.bricks = c.bricks;
    if (c.script) {
      o.catchCapsules = o.fireWeapons = true;
      o.drops = {{200, 11, 0, 0}, {800, 12, -2, -3}, {1400, 13, 2, 0}};
    }
    EXPECT_EQ(play(o).lines, c.lines);
  }
}

// With one offset for a whole run the paddle sent the ball back at one angle, and some
// boards bounced it between the paddle and the same bricks until the tick limit. The
// offset is drawn anew on each approach, so varied runs end.
TEST(HeadlessPlayer, VariedRunsEndBeforeTheTickLimit) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    PlayOptions o;
    o.seed = o.board.seed = seed;
    o.ticks = 40000;
    o.hashEvery = 0;
    o.board.bricks = 30 + static_cast<int>(seed * 37 % 120);
    o.board.stacks = seed % 3 != 0;
    o.speed = seed % 4 == 0 ? 10.0f : 0;
    PlayReport r = play(o);
    EXPECT_TRUE(r.ended) << "seed " << seed << ": " << r.lines.back();
  }
}

// The script drops a weapon capsule on the board; the player catches it and fires it.
TEST(HeadlessPlayer, CatchesScriptedCapsulesAndFiresTheirWeapons) {
  const struct {
    const char* what;
    int type;
    bool fire;
    int rockets, laser, pairs;
  } rows[] = {
      {"rockets", 11, true, 10, 0, 0},
      {"laser", 12, true, 0, 10, 0},
      {"machine gun", 13, true, 0, 0, 15},
      {"caught, not fired", 11, false, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    PlayOptions o;
    o.seed = o.board.seed = 9;
    o.board.bricks = 120;
    o.ticks = 1500;
    o.hashEvery = 0;
    o.catchCapsules = true;
    o.fireWeapons = r.fire;
    o.drops = {{300, r.type, 4.0f, -2.0f}};
    // No random drop gets in the way.
    PlayReport rep = play(o, [](game_Brixel_PC& g) { g.dropChance = 0; });
    ASSERT_FALSE(rep.caught.empty());
    EXPECT_EQ(rep.caught[0], r.type);
    EXPECT_EQ(rep.rockets, r.rockets);
    EXPECT_EQ(rep.laserShots, r.laser);
    EXPECT_EQ(rep.bulletPairs, r.pairs);
    ASSERT_GE(rep.lines.size(), 2u);
    EXPECT_EQ(rep.lines[rep.lines.size() - 2].rfind("caught " + std::to_string(r.type), 0), 0u);
  }
}

TEST(HeadlessPlayer, RulesHoldOverManyBoards) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    PlayOptions o;
    o.seed = o.board.seed = seed;
    o.ticks = 8000;
    o.board.bricks = 40 + static_cast<int>(seed) * 10;
    o.speed = seed % 3 == 0 ? 14.0f : 0;
    int initial = -1;
    PlayReport r = play(o, [&](game_Brixel_PC& g) {
      if (initial < 0) initial = g.countTargetBricks() + static_cast<int>(g.removedBricks.size());
      int extra = static_cast<int>(std::count(g.caughtCapsules.begin(), g.caughtCapsules.end(), 18));
      ASSERT_EQ(g.score, 5 * static_cast<int>(g.removedBricks.size()) + 100 * extra) << seed;
      ASSERT_EQ(g.countTargetBricks() + static_cast<int>(g.removedBricks.size()), initial) << seed;
      ASSERT_GE(g.lives, 0);
      for (const Ball* b : g.bodies) {
        ASSERT_GE(b->p.x, -30720 + b->radius);
        ASSERT_LE(b->p.x, 30720 - b->radius);
        ASSERT_GE(b->p.y, -30720 + b->radius);
      }
    });
    EXPECT_EQ(initial, o.board.bricks) << seed;
    EXPECT_TRUE(r.ended || r.ticks == o.ticks);
  }
}
