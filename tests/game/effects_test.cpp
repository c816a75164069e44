// Capsule effects: every type caught on the paddle, applied, refreshed and undone; the
// effects that exclude each other; three balls; drops, blasts and the next-map capsule.
#include <algorithm>
#include <cmath>

#include "game/bonus.h"
#include "tests/game/game_fixture.h"

namespace game_test {
namespace {

// Drives capsule effects through a running game and checks the state they leave behind. Most tests
// start a board with a distant brick, drop a capsule onto the paddle with catchOnPaddle() and
// advance one tick, so that the game's own catch pass applies the effect. The kEffects table holds
// the checks for each type, and one test takes every row through catch, refresh and expiry. Later
// tests cover effects that replace each other, several catches at once, brick drops, blasts and
// losing the last ball. Lengths and speeds are fixed point with 4096 as 1.0, and y grows
// downwards.
constexpr int kNormalPart = 12;

// A capsule of type resting on the paddle, caught by the next frame's catch pass.
void catchOnPaddle(TestGame& t, int type) {
  Vec2fx c = t.game.paddle->shape->center();
  // 800 is about 0.2 above the paddle's centre, close enough to be caught in the very next tick.
  t.game.spawnCapsule(type, {c.x, c.y - 800});
  // The caught list keeps growing through a game, so only the difference tells whether this
  // capsule was caught.
  size_t before = t.game.caughtCapsules.size();
  t.advanceTicks(1);
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(t.game.caughtCapsules.size(), before + 1) << bonusName(type);
  ASSERT_TRUE(t.game.capsules.empty());
}

// Gives the remaining time, or the negative shot count of a weapon. 0 stands for no entry, so an
// entry left behind with value 0 looks the same as none.
int entryOf(const game_Brixel_Base& g, int type) {
  int n = 0, value = 0;
  for (const auto& [t, v] : g.activeEffects)
    if (t == type) ++n, value = v;
  EXPECT_LE(n, 1) << "one entry per type";
  return n ? value : 0;
}

// Leaves out projectiles, which share the bodies list, and keeps the list's order, so index 0 is
// the oldest ball still there. The pointers belong to the game and must not be kept after a ball
// is removed.
std::vector<const Ball*> balls(const game_Brixel_Base& g) {
  std::vector<const Ball*> out;
  for (const Ball* b : g.bodies)
    if (b->type == 0 && !b->projectile) out.push_back(b);
  return out;
}

// An empty list gives false, because all_of alone would be true with no balls left and let a check
// pass for nothing.
bool allBalls(const game_Brixel_Base& g, bool (*pred)(const Ball*)) {
  auto b = balls(g);
  return !b.empty() && std::all_of(b.begin(), b.end(), pred);
}

// Measured on the shape, so it also catches a paddleWidth field that changed without the paddle
// being rebuilt.
float paddleWidthOf(const game_Brixel_Base& g) { return toFloat(g.paddle->shape->box().w); }

struct EffectRow {
  int type;
  int sound;                       // played by the catch
  void (*setup)(TestGame&);        // before the catch (may be null)
  // For timed types this runs three times: after the catch, after the refresh and with one second
  // left. It must therefore hold each time and not depend on a one-off change.
  void (*applied)(TestGame&);      // what the catch changed
  void (*undone)(TestGame&);       // after the timer ran out (timed types only)
};

// One row per bonus type. The row's undone check stays null where the effect has no timer to run
// out.
const EffectRow kEffects[] = {
    {1, 9, nullptr,
     [](TestGame& t) {
       auto b = balls(t.game);
       ASSERT_EQ(b.size(), 3u);
       EXPECT_TRUE(allBalls(t.game, [](const Ball* x) { return x->stuck; }));
       EXPECT_NEAR(degrees(b[0]->v), -90.0f, 0.01f);  // a stuck ball is turned up first
       // The tolerance allows roughly 10 to 50 degrees, which points down and to the right.
       EXPECT_NEAR(degrees(b[1]->v), 30.0f, 20.01f);
       EXPECT_NEAR(std::fabs(degrees(b[2]->v)), 150.0f, 20.01f);  // 150 +- 20, seen as -170..170
     },
     nullptr},
    {2, 9, nullptr,
     [](TestGame& t) {
       EXPECT_EQ(t.game.ballSpeed, 32768);
       // The new speed has to reach the ball already in play, not just the field used for later
       // ones: 32768 / 4096 = 8.0.
       EXPECT_NEAR(toFloat(balls(t.game)[0]->v.length()), 8.0f, 0.01f);
     },
     [](TestGame& t) {
       EXPECT_EQ(t.game.ballSpeed, 24576);
       EXPECT_NEAR(toFloat(balls(t.game)[0]->v.length()), 6.0f, 0.01f);
     }},
    {3, 2, nullptr, [](TestGame& t) { EXPECT_EQ(t.game.ballSpeed, 16384); },
     [](TestGame& t) { EXPECT_EQ(t.game.ballSpeed, 24576); }},
    {4, 8, nullptr,
     [](TestGame& t) {
       EXPECT_EQ(t.game.paddleWidth, 12288);
       EXPECT_NEAR(paddleWidthOf(t.game), 3.0f, 0.01f);
       EXPECT_EQ(t.game.paddle->mask.firstPart(), 2);
     },
     [](TestGame& t) {
       EXPECT_EQ(t.game.paddleWidth, 8192);
       EXPECT_NEAR(paddleWidthOf(t.game), 2.0f, 0.01f);
       EXPECT_EQ(t.game.paddle->mask.firstPart(), 1);
     }},
    {5, 2,
     [](TestGame& t) {
       t.game.movePaddle(toFixed(3.0f), 0);
       // 0.8 from the middle is within half of the normal paddle (1.0) but beyond half of the
       // narrow one (0.5), so the ball has to be moved when the paddle shrinks.
       t.game.bodies[0]->p.x += toFixed(0.8f);
     },
     [](TestGame& t) {
       EXPECT_NEAR(paddleWidthOf(t.game), 1.0f, 0.01f);
       EXPECT_EQ(t.game.paddle->mask.firstPart(), 0);
       EXPECT_EQ(t.game.paddle->shape->center().x, toFixed(3.0f));  // rebuilt where it was
       const Ball* b = balls(t.game)[0];  // seated back onto the narrow paddle
       BoxFx box = t.game.paddle->shape->box();
       // With the paddle centred at 3.0 and 1.0 wide, a ball of radius 0.35 may sit at 3.15 at
       // most.
       EXPECT_LE(b->p.x, box.x + box.w - b->radius);
       EXPECT_EQ(b->p.y, box.y - b->radius);
     },
     [](TestGame& t) { EXPECT_NEAR(paddleWidthOf(t.game), 2.0f, 0.01f); }},
    {6, 9, nullptr,
     [](TestGame& t) {
       EXPECT_TRUE(t.game.superBall);
       EXPECT_EQ(t.game.ballPart, 14);
       EXPECT_EQ(t.game.ballRadius, 1228);
       EXPECT_EQ(balls(t.game)[0]->mask.firstPart(), 14);
     },
     [](TestGame& t) {
       EXPECT_FALSE(t.game.superBall);
       EXPECT_EQ(t.game.ballPart, kNormalPart);
       EXPECT_EQ(t.game.ballRadius, 1228);  // the radius stays
     }},
    {7, 9, nullptr,
     [](TestGame& t) {
       EXPECT_TRUE(t.game.spikeBall);
       EXPECT_EQ(t.game.ballPart, 13);
       EXPECT_EQ(t.game.ballRadius, 1433);
     },
     [](TestGame& t) {
       EXPECT_FALSE(t.game.spikeBall);
       EXPECT_EQ(t.game.ballPart, kNormalPart);
     }},
    {8, 9, nullptr,
     [](TestGame& t) {
       EXPECT_TRUE(allBalls(t.game, [](const Ball* b) { return b->bomb; }));
       EXPECT_EQ(t.game.ballPart, 15);
       EXPECT_EQ(t.game.ballRadius, 1433);
     },
     nullptr},
    {9, 9, nullptr,
     [](TestGame& t) {
       EXPECT_EQ(t.game.ballPart, 16);
       EXPECT_EQ(t.game.ballRadius, 1638);
       EXPECT_EQ(balls(t.game)[0]->radius, 1638);
     },
     [](TestGame& t) {
       EXPECT_EQ(t.game.ballPart, kNormalPart);
       // Unlike the super ball, this effect gives back the normal radius as well as the normal
       // part.
       EXPECT_EQ(t.game.ballRadius, 1433);
     }},
    {10, 2, nullptr,
     [](TestGame& t) {
       EXPECT_EQ(t.game.ballPart, 17);
       EXPECT_EQ(t.game.ballRadius, 1146);
     },
     [](TestGame& t) { EXPECT_EQ(t.game.ballRadius, 1433); }},
    {11, 2, nullptr,
     [](TestGame& t) {
       EXPECT_TRUE(t.game.rocketArmed);
       EXPECT_EQ(t.game.rockets, 10);
       // The entry holds the table's negative duration, which marks it as a weapon with ten shots
       // rather than a timed effect.
       EXPECT_EQ(entryOf(t.game, 11), -10);
     },
     nullptr},
    {12, 2, nullptr,
     [](TestGame& t) {
       EXPECT_TRUE(t.game.laserArmed);
       EXPECT_EQ(t.game.laserShots, 10);
       EXPECT_EQ(entryOf(t.game, 12), -10);
     },
     nullptr},
    {13, 2, [](TestGame& t) { t.game.lastBulletTime = 99999; },
     [](TestGame& t) {
       EXPECT_TRUE(t.game.machineGunArmed);
       EXPECT_EQ(t.game.bullets, 15);
       // The setup put a large time here, so 0 shows that the catch itself resets it and the gun
       // need not wait for its first shot.
       EXPECT_EQ(t.game.lastBulletTime, 0);
       EXPECT_EQ(entryOf(t.game, 13), -15);
     },
     nullptr},
    {14, 8, nullptr,
     [](TestGame& t) {
       EXPECT_TRUE(t.game.magneticPaddle);
       EXPECT_EQ(t.game.paddle->mask.firstPart(), 4);
     },
     [](TestGame& t) {
       EXPECT_FALSE(t.game.magneticPaddle);
       EXPECT_EQ(t.game.paddle->mask.firstPart(), 1);
       // The game starts with a ball stuck to the paddle, so losing the magnet has to let it go.
       EXPECT_TRUE(allBalls(t.game, [](const Ball* b) { return !b->stuck; }));  // released
     }},
    {15, 2, [](TestGame& t) { catchOnPaddle(t, 7); },
     [](TestGame& t) {
       EXPECT_FALSE(t.game.spikeBall);
       // Going back to normal must remove the spike's entry too, or its timer would still run out
       // later and undo an effect that is no longer on.
       EXPECT_EQ(entryOf(t.game, 7), 0);
       EXPECT_EQ(t.game.ballPart, kNormalPart);
     },
     nullptr},
    {16, 8, nullptr,
     [](TestGame& t) {
       ASSERT_NE(t.game.wallBrick, nullptr);
       EXPECT_TRUE(t.game.wallActive);
       const Brick* w = t.game.wallBrick;
       // The wall is an ordinary entry in liveBricks, added at the end, and wallBrick points to
       // that same object.
       EXPECT_EQ(t.game.liveBricks.back(), w);
       EXPECT_TRUE(w->solid && w->nonTarget);
       EXPECT_EQ(w->hits, -1);
       EXPECT_EQ(w->mask.firstPart(), 38);
       // Spans x from -7.5 to 7.5 at y 8.0, just under the paddle's top line at 7.5.
       EXPECT_EQ(w->shape->box(), BoxFx::fromFloats(-7.5f, 8.0f, 15.0f, 0.1f));
     },
     [](TestGame& t) {
       EXPECT_FALSE(t.game.wallActive);
       EXPECT_EQ(t.game.wallBrick, nullptr);
       // Clearing the pointer is not enough: the brick must also leave the list, or balls would
       // still bounce off it.
       for (const Brick* b : t.game.liveBricks) EXPECT_NE(b->mask.firstPart(), 38);
     }},
    {17, 2, [](TestGame& t) { t.game.view.shakeStopRequested = true; },
     [](TestGame& t) {
       EXPECT_TRUE(t.game.cameraShake);
       // A stop still pending from an earlier shake must be cancelled, or it would end the new
       // one.
       EXPECT_FALSE(t.game.view.shakeStopRequested);
     },
     [](TestGame& t) {
       EXPECT_TRUE(t.game.cameraShake);  // until the swing is near zero
       EXPECT_TRUE(t.game.view.shakeStopRequested);
     }},
    {18, 8, nullptr, [](TestGame& t) { EXPECT_EQ(t.game.score, 100); }, nullptr},
    {19, 8, nullptr, [](TestGame& t) { EXPECT_TRUE(t.game.ended); }, nullptr},
    {20, 8, nullptr, [](TestGame& t) { EXPECT_EQ(t.game.lives, 4); }, nullptr},
};

// Every type: caught, applied, refreshed by a second catch, undone when its time is up.
TEST(Effects, EveryTypeCaughtAppliedRefreshedAndUndone) {
  // Fails when a bonus type is added without a row here.
  ASSERT_EQ(std::size(kEffects), static_cast<size_t>(kBonusCount));
  for (const EffectRow& row : kEffects) {
    SCOPED_TRACE(bonusName(row.type));
    TestGame t;
    // The distant brick is a target left standing, so the board is not finished while ticks run.
    t.start(bricks({square(0, -6)}));
    if (row.setup) row.setup(t);
    // A setup may catch a capsule of its own, as the row for type 15 does, and that sound must not
    // count.
    t.host.sounds.clear();
    catchOnPaddle(t, row.type);
    EXPECT_EQ(t.host.sounds, std::vector<int>{row.sound});
    row.applied(t);
    const int d = bonusInfo(row.type).duration;
    if (d <= 0) {
      if (d == 0) {
        EXPECT_EQ(entryOf(t.game, row.type), 0);
      }
      // Weapons never run out by time.
      for (int i = 0; i < 100; ++i) t.game.tickEffectTimers();
      if (d < 0) {
        EXPECT_EQ(entryOf(t.game, row.type), d);
      }
      continue;
    }
    EXPECT_EQ(entryOf(t.game, row.type), d);
    // One step short of the end: a duration of 10 takes 9 steps and leaves 1.
    for (int i = 0; i < d - 1; ++i) t.game.tickEffectTimers();
    EXPECT_EQ(entryOf(t.game, row.type), 1);
    catchOnPaddle(t, row.type);  // refreshed: one entry, full time again
    EXPECT_EQ(entryOf(t.game, row.type), d);
    row.applied(t);
    for (int i = 0; i < d - 1; ++i) t.game.tickEffectTimers();
    // The value 1 still counts as active; the effect ends on the step that brings it to 0.
    row.applied(t);  // still on with one second left
    t.game.tickEffectTimers();
    EXPECT_EQ(entryOf(t.game, row.type), 0);
    row.undone(t);
  }
}

// Through the game's own ticks: one timer step every 61 ticks, so ten seconds last 610.
TEST(Effects, TimersStepEvery61Ticks) {
  TestGame t;
  std::vector<std::unique_ptr<Brick>> list;  // 40 targets: no next-map capsule
  // Forty targets 0.3 apart, from x -6.0 to 5.7, which stays above the limit of 30 at which
  // next-map capsules begin.
  for (int i = 0; i < 40; ++i) list.push_back(makeMapBrick(0, -6.0f + 0.3f * (i % 40), -6.0f));
  t.start(std::move(list));
  catchOnPaddle(t, 4);
  int undoneAt = 0;
  for (int tick = 1; tick <= 700 && !undoneAt; ++tick) {
    t.host.step();
    t.game.tick();
    // 8192 is the normal width of 2.0, so this records the first tick after the wide paddle was
    // undone. If that does not happen within 700 ticks, undoneAt stays 0 and the check fails.
    if (t.game.paddleWidth == 8192) undoneAt = tick;
  }
  EXPECT_EQ(undoneAt, 610);
  EXPECT_TRUE(t.game.activeEffects.empty());
}

TEST(Effects, ExclusiveEffectsEndTheOthersFirst) {
  const struct {
    const char* what;
    // Caught one after the other in the same game, so the second has to undo the first while it is
    // still running.
    int first, second;
    void (*check)(TestGame&);
  } rows[] = {
      {"faster after slower", 3, 2, [](TestGame& t) { EXPECT_EQ(t.game.ballSpeed, 32768); }},
      {"slower after faster", 2, 3, [](TestGame& t) { EXPECT_EQ(t.game.ballSpeed, 16384); }},
      {"narrower after wider", 4, 5, [](TestGame& t) { EXPECT_NEAR(paddleWidthOf(t.game), 1.0f, 0.01f); }},
      {"super after bigger", 9, 6, [](TestGame& t) { EXPECT_EQ(t.game.ballRadius, 1228); }},
      {"bomb after spike", 7, 8, [](TestGame& t) { EXPECT_FALSE(t.game.spikeBall); }},
      {"laser after rockets", 11, 12, [](TestGame& t) { EXPECT_TRUE(!t.game.rocketArmed && t.game.laserArmed); }},
      {"gun after laser", 12, 13, [](TestGame& t) { EXPECT_TRUE(!t.game.laserArmed && t.game.machineGunArmed); }},
      {"normal after smaller", 10, 15, [](TestGame& t) { EXPECT_EQ(t.game.ballRadius, 1433); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TestGame t;
    t.start(bricks({square(0, -6)}));
    catchOnPaddle(t, r.first);
    catchOnPaddle(t, r.second);
    r.check(t);
    EXPECT_EQ(entryOf(t.game, r.first), 0) << "the first effect's entry goes";
    // Effects with duration 0 add no entry. For the others, a size of exactly 1 also proves that
    // the first entry was erased, which entryOf() cannot tell from one left at 0.
    if (bonusInfo(r.second).duration != 0) {
      ASSERT_EQ(t.game.activeEffects.size(), 1u);
      EXPECT_EQ(t.game.activeEffects[0].first, r.second);
    }
  }
}

TEST(Effects, ThreeBallsCopiesOnlyTheBallsThatWereThere) {
  TestGame t;
  t.start(bricks({square(0, -6)}));
  // Two stuck balls, one free ball and a bullet.
  Ball* second = t.game.createBall({toFixed(0.3f), t.game.bodies[0]->p.y}, 1433, 24576, toFixed(-60.0f), kNormalPart);
  // Set by hand at -60 degrees, so that turning to -90 below is a visible change.
  second->stuck = true;
  Ball* free = t.game.createBall(Vec2fx::fromFloats(2, 0), 1433, 24576, toFixed(-45.0f), kNormalPart);
  Ball* bullet = t.game.fireBullet(Vec2fx::fromFloats(-3, 3), false);
  // Applied directly, without a capsule or a tick, so nothing moves and the counts depend on the
  // effect alone.
  t.game.applyEffect(1);
  auto b = balls(t.game);
  // The starting ball, second and free become three each. Copying while walking the growing list
  // would give more.
  ASSERT_EQ(b.size(), 9u);
  int stuck = 0;
  for (const Ball* x : b) stuck += x->stuck;
  EXPECT_EQ(stuck, 6);  // copies keep every field
  EXPECT_NEAR(degrees(second->v), -90.0f, 0.01f);
  EXPECT_NEAR(degrees(free->v), -45.0f, 0.01f);  // a free ball keeps its direction
  EXPECT_EQ(t.game.bodies.size(), 10u);  // the bullet is not copied
  EXPECT_EQ(std::count(t.game.bodies.begin(), t.game.bodies.end(), bullet), 1);
  for (const Ball* x : b) EXPECT_NEAR(toFloat(x->v.length()), 6.0f, 0.01f);
}

// Several capsules in one catch pass, one of them adding balls to the list being walked.
TEST(Effects, CapsulesCaughtInOnePassWithThreeBallsAmongThem) {
  TestGame t;
  t.start(bricks({square(0, -6)}));
  Vec2fx c = t.game.paddle->shape->center();
  // Spawned directly, so the rule against two falling capsules of one type does not apply. Two of
  // type 1 take the balls from 1 to 3 to 9.
  for (int type : {1, 20, 1, 18}) t.game.spawnCapsule(type, {c.x, c.y - 800});
  t.advanceTicks(1);
  // The effects are applied in the order the capsules were spawned, and none is skipped while the
  // others are being removed.
  EXPECT_EQ(t.game.caughtCapsules, (std::vector<int>{1, 20, 1, 18}));
  EXPECT_TRUE(t.game.capsules.empty());
  EXPECT_EQ(balls(t.game).size(), 9u);
  EXPECT_EQ(t.game.lives, 4);
  EXPECT_EQ(t.game.score, 100);
}

// A ball bouncing off the paddle in the frame a paddle capsule rebuilds it: the bounce
// must use the new paddle (the old one is freed; AddressSanitizer sees any use).
TEST(Effects, ABallAndAPaddleCapsuleReachThePaddleInTheSameFrame) {
  const struct {
    const char* what;
    int before;  // caught first (0: none)
    int type;
    float width;
  } rows[] = {{"wider", 0, 4, 3.0f}, {"narrower", 0, 5, 1.0f}, {"magnetic", 0, 14, 2.0f},
              {"narrower while wider", 4, 5, 1.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TestGame t;
    t.start(bricks({square(0, -6)}));
    if (r.before) catchOnPaddle(t, r.before);
    Ball* ball = t.shoot(0.1f, 6.7f, 0, 6.0f);  // reaches the paddle within the frame
    // Read only after the earlier catch, because a paddle capsule replaces the paddle and its
    // shape.
    Vec2fx c = t.game.paddle->shape->center();
    t.game.spawnCapsule(r.type, {c.x, c.y - 800});
    t.host.sounds.clear();
    // The ball has about 0.45 to fall at roughly 0.1 a tick, so six ticks bring it to the paddle
    // after the capsule has been caught.
    t.advanceTicks(6);
    // In the last row the list already holds the capsule caught first, hence back().
    ASSERT_EQ(t.game.caughtCapsules.back(), r.type);
    EXPECT_NEAR(paddleWidthOf(t.game), r.width, 0.01f);
    EXPECT_NE(std::find(t.host.sounds.begin(), t.host.sounds.end(), 0), t.host.sounds.end()) << "the paddle bounce";
    if (r.type == 14) {
      EXPECT_TRUE(ball->stuck);  // caught by the magnet it just became
    } else {
      EXPECT_LT(ball->v.y, 0);
      EXPECT_NEAR(toFloat(ball->v.length()), 6.0f, 0.01f);
    }
  }
}

TEST(Drops, ChanceZeroNeverDropsAndAHundredAlwaysTries) {
  for (int chance : {0, 100}) {
    SCOPED_TRACE(chance);
    TestGame t;
    std::vector<std::unique_ptr<Brick>> many;
    // The bricks overlap, only 0.06 apart, which does no harm because they are destroyed by call
    // and not by a ball.
    for (int i = 0; i < 200; ++i) many.push_back(makeMapBrick(0, -6.0f + 0.06f * i, -6.0f));
    t.start(std::move(many));
    t.game.dropChance = chance;
    int drops = 0;
    while (t.game.countTargetBricks() > 0) {
      // A drop needs some time since the last one; a large value takes that wait out, so only the
      // chance decides.
      t.game.ticksSinceDrop = 1000;
      Brick* b = nullptr;
      for (Brick* k : t.game.liveBricks)
        if (!k->nonTarget) b = k;
      t.game.destroyBrick(b, false);
      // The counter goes back to 0 when a drop is tried, so this counts attempts even where the
      // pick yields no capsule.
      if (t.game.ticksSinceDrop == 0) ++drops;
      while (!t.game.capsules.empty()) t.game.removeBody(t.game.capsules.back());
    }
    EXPECT_EQ(drops, chance == 0 ? 0 : 200);
  }
}

// Bricks taken by a bomb's blast never drop; the brick the ball hit may.
TEST(Drops, NoneFromTheBricksABlastTook) {
  int hitDrops = 0;
  // Whether a brick drops is random, so many seeds are played, and the total at the end proves
  // that the position checks really ran.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    TestGame t;
    t.random.seed(seed);
    t.start(bricks({square(0, -3), square(-1, -3), square(1, -3), square(0, -4), square(-1, -4), square(1, -4)}));
    t.game.ticksSinceDrop = 1000;
    Ball* ball = t.shoot(0, -1.5f, 0, -6.0f);
    ball->bomb = true;
    // Stops at the first tick that removes a brick, while a new capsule has hardly fallen from its
    // starting point.
    for (int f = 0; f < 30 && t.game.countTargetBricks() == 6; ++f) t.advanceTicks(1);
    ASSERT_LT(t.game.countTargetBricks(), 6);
    // At least two bricks gone means that the blast took a neighbour as well as the brick that was
    // hit.
    ASSERT_GE(t.game.removedBricks.size(), 2u);
    for (const Ball* c : t.game.capsules) {
      Vec2fx p = c->p;
      // Still near where it started: the hit brick's centre (0, -3).
      ASSERT_NEAR(toFloat(p.x), 0.0f, 0.01f) << seed;
      ASSERT_NEAR(toFloat(p.y), -3.0f, 0.3f) << seed;
      ++hitDrops;
    }
  }
  EXPECT_GT(hitDrops, 0);
}

TEST(Capsules, NextMapCapsuleEvery600TicksBelow31Targets) {
  const struct {
    int targets, lives;
    bool drops;
  } rows[] = {{31, 3, false}, {30, 3, true}, {5, 3, true}, {30, 0, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.targets);
    TestGame t;
    std::vector<std::unique_ptr<Brick>> list;
    // Thirty bricks to a row; the 31st starts a second row one unit lower.
    for (int i = 0; i < r.targets; ++i) list.push_back(makeMapBrick(0, -6.0f + 0.4f * (i % 30), -6.0f + i / 30));
    t.start(std::move(list));
    t.game.lives = r.lives;
    std::vector<int> dropTicks;
    for (int tick = 1; tick <= 1300; ++tick) {
      size_t before = t.game.capsules.size();
      t.host.step();
      t.game.tick();
      // Nothing removes capsules in this loop, so a longer list means a drop in this tick.
      if (t.game.capsules.size() > before) dropTicks.push_back(tick);
    }
    if (!r.drops) {
      EXPECT_TRUE(dropTicks.empty());
      continue;
    }
    // The first comes at once and the rest 601 ticks apart: 1, 602, 1203. The next would be at
    // 1804, past the end of the loop.
    EXPECT_EQ(dropTicks, (std::vector<int>{1, 602, 1203}));
    const Ball* c = t.game.capsules[0];
    EXPECT_EQ(c->type, 19);
    // -30720 is y -7.5. The capsule is still there after all the ticks because tick() runs the
    // timers and does not move bodies.
    EXPECT_EQ(c->p, Vec2fx(0, -30720));
    EXPECT_EQ(c->v, Vec2fx(0, 8601));
  }
}

TEST(Capsules, LosingTheLastBallEndsSuperSpikeAndBombWithTheirEntries) {
  TestGame t;
  t.start(bricks({square(0, -6)}));
  catchOnPaddle(t, 6);
  ASSERT_EQ(entryOf(t.game, 6), 10);
  // Starts below the paddle's top line and heads down, so it cannot be saved. It has to be the
  // only ball, or no life would be lost.
  t.shoot(3, 9.0f, 0, 6.0f);
  t.advanceTicks(30);
  EXPECT_EQ(t.game.lives, 2);
  EXPECT_FALSE(t.game.superBall);
  // The entry must go with the effect, or its timer would later undo a super ball that has already
  // ended.
  EXPECT_EQ(entryOf(t.game, 6), 0);
  EXPECT_EQ(t.game.ballPart, kNormalPart);
}

}  // namespace
}  // namespace game_test
