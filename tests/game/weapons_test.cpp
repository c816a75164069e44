// Weapons: rockets, the machine gun's pairs through the game's clock, the laser's column,
// the ammunition in the effect list, projectiles and the paddle.
#include <algorithm>

#include "tests/game/game_fixture.h"

namespace game_test {
namespace {

int entryOf(const game_Brixel_Base& g, int type) {
  for (const auto& [t, v] : g.activeEffects)
    if (t == type) return v;
  return 0;
}

std::vector<Ball*> projectiles(const game_Brixel_Base& g) {
  std::vector<Ball*> out;
  for (Ball* b : g.bodies)
    if (b->projectile) out.push_back(b);
  return out;
}

// A started game with the ball in play (not held) and a weapon caught.
void arm(TestGame& t, int type) {
  t.game.ballHeld = false;
  t.game.bodies[0]->stuck = false;
  t.game.bodies[0]->v = {0, 0};  // the ball stays out of the way
  t.game.bodies[0]->p = Vec2fx::fromFloats(6.5f, 0);
  Ball* c = t.game.spawnCapsule(type, {0, 0});
  t.game.catchCapsule(c);
  t.game.removeBody(c);
}

// One tick with the button down or up (the press is the change from up to down).
void tickWithButton(TestGame& t, bool down) {
  t.host.step();
  t.host.buttons = down ? 1 : 0;
  t.game.tick();
}

TEST(Weapons, TenRocketsThenTheLauncherIsGone) {
  TestGame t;
  t.start(bricks({square(0, -6)}));
  arm(t, 11);
  t.host.sounds.clear();
  for (int press = 1; press <= 11; ++press) {
    tickWithButton(t, true);
    tickWithButton(t, false);
    const int fired = std::min(press, 10);
    EXPECT_EQ(static_cast<int>(projectiles(t.game).size()), fired) << press;
    EXPECT_EQ(t.game.rockets, 10 - fired);
    EXPECT_EQ(entryOf(t.game, 11), fired < 10 ? fired - 10 : 0);
    EXPECT_EQ(t.game.rocketArmed, fired < 10);
  }
  EXPECT_EQ(std::count(t.host.sounds.begin(), t.host.sounds.end(), 10), 10);
  EXPECT_TRUE(t.game.activeEffects.empty());
  const Ball* r = projectiles(t.game)[0];
  EXPECT_EQ(r->p, t.game.paddle->shape->center());
  EXPECT_EQ(r->v, Vec2fx(0, -61440));
  EXPECT_EQ(r->radius, 1638);
  EXPECT_TRUE(r->bomb && r->projectile);
  EXPECT_EQ(r->mask.firstPart(), 39);
}

TEST(Weapons, TheLaserFiresOnePressAtATimeAndRocketsComeFirst) {
  TestGame t;
  t.start(bricks({square(0, -6)}));
  arm(t, 12);
  t.host.sounds.clear();
  for (int i = 0; i < 4; ++i) tickWithButton(t, true);  // held: one shot only
  EXPECT_EQ(t.game.laserBeams.size(), 1u);
  EXPECT_EQ(t.game.laserShots, 9);
  EXPECT_EQ(entryOf(t.game, 12), -9);
  EXPECT_EQ(t.host.sounds, std::vector<int>{7});
  EXPECT_EQ(t.game.laserBeams[0].x, t.game.paddle->shape->center().x);
  // Both armed (not through the capsules, which exclude each other): the launcher fires.
  t.game.rocketArmed = true;
  t.game.rockets = 1;
  tickWithButton(t, false);
  tickWithButton(t, true);
  EXPECT_EQ(projectiles(t.game).size(), 1u);
  EXPECT_EQ(t.game.laserShots, 9);
}

// Held fire: a pair when more than 150 ms have passed on the game's clock, so every tenth
// tick at 60 Hz; the press itself fires nothing; the left bullet plays the sound.
TEST(Weapons, MachineGunPairsEveryTenthTickWhileHeld) {
  for (float width : {2.0f, 3.0f}) {
    SCOPED_TRACE(width);
    TestGame t;
    t.start(bricks({square(0, -6)}));
    if (width == 3.0f) t.game.applyEffect(4);
    t.host.now = 5000000;  // the clock well past the armed time of 0
    arm(t, 13);
    t.host.sounds.clear();
    std::vector<int> pairTicks;
    for (int tick = 0; tick < 200; ++tick) {
      size_t before = t.game.bodies.size();
      tickWithButton(t, tick != 20);  // let go once: the next press fires nothing
      if (t.game.bodies.size() == before + 2) {
        pairTicks.push_back(tick);
        Ball* left = t.game.bodies[before];
        Ball* right = t.game.bodies[before + 1];
        int32_t cx = t.game.paddle->shape->center().x;
        int32_t off = toFixed(0.12f * width);
        EXPECT_NEAR(left->p.x, cx - off, 1);
        EXPECT_NEAR(right->p.x, cx + off, 1);
        EXPECT_EQ(left->v, Vec2fx(0, -81920));
        EXPECT_TRUE(left->projectile && !left->bomb);
        EXPECT_EQ(left->mask.firstPart(), 11);
      }
    }
    // Tick 0 is the press; 1 is the first held tick; 21 is a new press.
    EXPECT_EQ(pairTicks, (std::vector<int>{1, 11, 22, 32, 42, 52, 62, 72, 82, 92, 102, 112, 122, 132, 142}));
    EXPECT_EQ(std::count(t.host.sounds.begin(), t.host.sounds.end(), 12), 15);
    EXPECT_FALSE(t.game.machineGunArmed);
    EXPECT_EQ(t.game.bullets, 0);
    EXPECT_EQ(entryOf(t.game, 13), 0);
  }
}

// What one bullet or rocket does to the first target it meets, whatever the balls do.
TEST(Weapons, ABulletTakesOneHitARocketDestroys) {
  const struct {
    const char* what;
    bool rocket;
    int hits;
    void (*mode)(game_Brixel_Base&);
    int hitsLeft;  // -1: destroyed
  } rows[] = {
      {"bullet, one hit left", false, 1, nullptr, -1},
      {"bullet, three hits", false, 3, nullptr, 2},
      {"bullet with super ball on", false, 3, [](game_Brixel_Base& g) { g.superBall = true; }, 2},
      {"bullet with spike ball on", false, 3, [](game_Brixel_Base& g) { g.spikeBall = true; }, 2},
      {"bullet with big balls", false, 3, [](game_Brixel_Base& g) { g.setBallRadius(0.4f); }, 2},
      {"rocket, three hits", true, 3, nullptr, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TestGame t;
    // The lower brick in the column is met first; the upper one and the neighbour (inside
    // a blast box) must stay.
    t.start(bricks({square(0, -2), square(0, -4), square(1.0f, -2)}));
    for (Brick* b : t.game.liveBricks)
      if (!b->nonTarget) b->hits = 3;
    Brick* low = t.game.liveBricks[0];
    low->hits = r.hits;
    if (r.mode) r.mode(t.game);
    t.shoot(6.5f, 0, 0, 0);
    t.game.bodies[0]->stuck = true;
    Ball* p = r.rocket ? t.game.fireRocket(Vec2fx::fromFloats(0, 3.0f)) : t.game.fireBullet(Vec2fx::fromFloats(0, 3.0f), false);
    t.host.sounds.clear();
    for (int f = 0; f < 30 && projectiles(t.game).size() == 1; ++f) t.advanceTicks(1);
    EXPECT_TRUE(projectiles(t.game).empty()) << "gone after its first hit";
    (void)p;
    bool lowLeft = std::count(t.game.liveBricks.begin(), t.game.liveBricks.end(), low) == 1;
    if (r.hitsLeft < 0) {
      EXPECT_FALSE(lowLeft);
      EXPECT_EQ(t.game.score, 5);
    } else {
      ASSERT_TRUE(lowLeft);
      EXPECT_EQ(low->hits, r.hitsLeft);
      EXPECT_EQ(t.game.score, 0);
    }
    EXPECT_EQ(t.game.countTargetBricks(), r.hitsLeft < 0 ? 2 : 3) << "no blast";
    EXPECT_EQ(t.host.sounds, std::vector<int>{6});
  }
}

TEST(Weapons, ProjectilesPassThroughThePaddleBallsBounce) {
  const struct {
    const char* what;
    bool projectile;
    float y, vy;
  } rows[] = {
      {"bullet from below", true, 9.0f, -20.0f},
      {"bullet from above", true, 6.8f, 20.0f},
      {"ball from above", false, 6.8f, 6.0f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TestGame t;
    t.start(bricks({square(0, -6)}));
    Ball* b = t.shoot(0, r.y, 0, r.vy);
    b->projectile = r.projectile;
    t.host.sounds.clear();
    t.advanceTicks(6);
    if (r.projectile) {
      ASSERT_EQ(t.game.bodies.size(), 1u);
      EXPECT_EQ(b->v.y, toFixed(r.vy));
      EXPECT_TRUE(t.host.sounds.empty());
      EXPECT_NE(b->p.y, toFixed(r.y));
    } else {
      EXPECT_LT(b->v.y, 0);
      EXPECT_EQ(t.host.sounds, std::vector<int>{0});
    }
  }
}

TEST(Weapons, ABulletOnAWallVanishes) {
  TestGame t;
  t.start(bricks({square(-5, 0)}));
  Ball* b = t.shoot(0, -6.0f, 0, -20.0f);
  b->projectile = true;
  for (int f = 0; f < 10 && !t.game.bodies.empty(); ++f) t.advanceTicks(2);
  EXPECT_TRUE(t.game.bodies.empty());
  EXPECT_EQ(t.game.countTargetBricks(), 1);
}

// The column: 0.05 wide over the whole board, 0.16 s after the shot; bricks behind others
// go too, bricks above the board plane and outside the strip stay.
TEST(Weapons, TheLaserColumnBurnsThroughTheBoardAfterItsDelay) {
  TestGame t;
  Brick* edgeIn = rect(0.5f + 0.02f, -1, 1.0f, 1.0f);   // its left edge 0.02 from the beam
  Brick* edgeOut = rect(0.5f + 0.03f, 1, 1.0f, 1.0f);   // 0.03: outside
  t.start(bricks({square(0, -6), square(0, -4), square(0, -2), edgeIn, edgeOut, square(0, 2, 0.5f), square(3, 0),
                  square(0, 4)}));
  t.game.introProgress = 100.0f;
  t.game.dropChance = 0;
  const int before = t.game.countTargetBricks();
  t.game.fireLaser(t.game.paddle->shape->center());
  t.advanceTicks(9);  // 0.15 s
  EXPECT_EQ(t.game.countTargetBricks(), before);
  EXPECT_FALSE(t.game.laserBeams[0].fired);
  t.advanceTicks(1);  // past 0.16 s
  EXPECT_TRUE(t.game.laserBeams[0].fired);
  std::vector<int> gone = {t.game.removedBricks.begin(), t.game.removedBricks.end()};
  EXPECT_EQ(gone, (std::vector<int>{0, 1, 2, 3, 7}));
  EXPECT_EQ(t.game.score, 25);
  t.advanceTicks(13);  // 0.383 s: still there
  EXPECT_EQ(t.game.laserBeams.size(), 1u);
  t.advanceTicks(2);  // past 0.4 s
  EXPECT_TRUE(t.game.laserBeams.empty());
  EXPECT_EQ(t.game.countTargetBricks(), before - 5);
  EXPECT_FALSE(t.game.ended);
}

TEST(Weapons, ALaserThatTakesTheLastTargetEndsTheMap) {
  TestGame t;
  t.start(bricks({square(0, -3), square(2, 0, 0.5f)}));  // one target in the plane
  t.game.dropChance = 0;
  t.game.fireLaser({0, 0});
  t.advanceTicks(10);
  EXPECT_EQ(t.game.countTargetBricks(), 1);  // the raised one is still a target
  EXPECT_FALSE(t.game.ended);
  TestGame u;
  u.start(bricks({square(0, -3), square(0, 2, 0.5f)}));
  u.game.liveBricks[1]->z = 0;  // both in the plane now
  u.game.dropChance = 0;
  u.game.fireLaser({0, 0});
  u.advanceTicks(10);
  EXPECT_EQ(u.game.countTargetBricks(), 0);
  EXPECT_TRUE(u.game.ended);
}

}  // namespace
}  // namespace game_test
