// Bricks, stacks, sinking, lives and the paddle's steering.
#include "tests/game/game_fixture.h"

using namespace game_test;

namespace {

// Finds a brick by its index field, not by its slot. Every slot it passes is dereferenced, so the
// list must hold no null entry yet; silent destruction leaves one. The result is null when no
// brick has the index, and the tests use it unchecked.
Brick* liveByIndex(game_Brixel_Base& g, int index) {
  for (Brick* b : g.liveBricks)
    if (b->index == index) return b;
  return nullptr;
}

// Runs whole rounds of 60 ticks until no sinking animation is left. The cap of ten rounds keeps an
// animation that never ends from hanging the test; nothing is asserted here, so the caller's own
// checks have to catch that case.
void sinkAll(TestGame& t) {
  for (int f = 0; f < 10 && !t.game.sinkingAnims.empty(); ++f) t.advanceTicks(60);
}

}  // namespace

TEST(Bricks, ABrickWithNoSinkDepthIsGoneTheFrameAfter) {
  TestGame t;
  t.start(bricks({square(0, 0, 0, 0.0f), square(3, 0)}));
  t.game.destroyBrick(liveByIndex(t.game, 0), false);
  EXPECT_EQ(t.game.sinkingBricks.size(), 1u);
  t.advanceTicks(1);
  EXPECT_TRUE(t.game.sinkingBricks.empty());
  EXPECT_TRUE(t.game.sinkingAnims.empty());
}

TEST(Bricks, SinkingTakesDepthOverSpeed) {
  TestGame t;
  t.start(bricks({square(0, 0, 0, 1.0f), square(3, 0)}));
  Brick* b = liveByIndex(t.game, 0);
  t.game.destroyBrick(b, false);
  t.advanceTicks(15);  // 0.25 s at 2.0 a second
  // 15 ticks at 60 a second are 0.25 s, so the brick has gone 0.5 down from height 0, half its
  // depth of 1.0.
  EXPECT_NEAR(b->z, -0.5f, 1e-3f);
  // The full depth takes 0.5 s, or 30 ticks; 45 in all go past the end. The brick is not read
  // after this, since a sunk brick is freed.
  t.advanceTicks(30);
  EXPECT_TRUE(t.game.sinkingBricks.empty());
}

TEST(Bricks, AStackOfTwoComesDownByTheLowerBricksDepth) {
  TestGame t;
  // base (sink 0.5) carries middle at 0.5 (sink 0.5), which carries top at 1.0.
  t.start(bricks({square(0, -2, 1.0f, 0.5f), square(0, -2, 0.5f, 0.5f), square(0, -2, 0, 0.5f), square(4, 0)}));
  Brick* top = liveByIndex(t.game, 0);
  Brick* middle = liveByIndex(t.game, 1);
  Brick* base = liveByIndex(t.game, 2);
  ASSERT_EQ(base->attached, std::vector<Brick*>{middle});
  ASSERT_EQ(middle->attached, std::vector<Brick*>{top});
  t.game.destroyBrick(base, false);
  sinkAll(t);
  // The base's depth of 0.5 passes up the whole chain: the middle goes from 0.5 to 0, the top from
  // 1.0 to 0.5.
  EXPECT_NEAR(middle->z, 0.0f, 1e-4f);
  EXPECT_NEAR(top->z, 0.5f, 1e-4f);
  EXPECT_TRUE(middle->inPlane());
  // The one that reached the plane collides.
  t.shoot(0, 3.0f, 0, -6.0f);
  // At 6 units a second the 5 units from y 3 to y -2 take 50 ticks, so 60 are enough. Stopping at
  // the first score leaves the middle brick as the last one removed.
  for (int f = 0; f < 60 && t.game.score == 0; ++f) t.advanceTicks(1);
  EXPECT_EQ(t.game.score, 5);
  EXPECT_EQ(t.game.removedBricks.back(), 1u);
}

TEST(Bricks, ABrickOnTwoSupportsIsLoweredOnceAndNeverBelowThePlane) {
  struct Case {
    const char* name;
    std::vector<int> order;  // supports destroyed, by index
  } cases[] = {{"first then second", {1, 2}}, {"second then first", {2, 1}}, {"first only", {1}}, {"second only", {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t;
    Brick* upper = rect(0, -2, 2.0f, 1.0f, 0.5f, 0.5f);
    Brick* left = rect(-0.5f, -2, 1.0f, 1.0f, 0, 0.5f);
    Brick* right = rect(0.5f, -2, 1.0f, 1.0f, 0, 0.5f);
    for (Brick* b : {upper, left, right}) b->bridging = true;
    t.start(bricks({upper, left, right, square(5, 0)}));
    Brick* u = liveByIndex(t.game, 0);
    // Each support is looked up afresh and sunk fully before the next, so the second destruction
    // meets a brick that has already come down.
    for (int i : c.order) {
      t.game.destroyBrick(liveByIndex(t.game, i), false);
      sinkAll(t);
    }
    // Linked to the first support in list order only.
    bool firstGone = std::find(c.order.begin(), c.order.end(), 1) != c.order.end();
    // Losing support 1 lowers the upper brick from 0.5 to 0, and losing support 2 as well must not
    // take it to -0.5. Losing support 2 alone leaves it at 0.5.
    EXPECT_NEAR(u->z, firstGone ? 0.0f : 0.5f, 1e-4f);
  }
}

TEST(Bricks, ADestroyedBrickLeavesTheListsOfItsSupports) {
  TestGame t;
  t.start(bricks({square(0, -2, 0.5f, 0.5f), square(0, -2, 0, 0.5f), square(4, 0)}));
  Brick* top = liveByIndex(t.game, 0);
  Brick* base = liveByIndex(t.game, 1);
  t.game.destroyBrick(top, false);
  sinkAll(t);  // top is freed here
  EXPECT_TRUE(base->attached.empty());
  t.game.destroyBrick(base, false);
  sinkAll(t);  // must not reach the freed brick
  EXPECT_EQ(t.game.countTargetBricks(), 1);
}

TEST(Bricks, SilentDestructionLeavesTheSlotAndNoEffects) {
  TestGame t;
  t.start(bricks({square(0, 0), square(2, 0)}));
  Brick* b = t.game.liveBricks[0];
  t.game.destroyBrick(b, true);
  EXPECT_EQ(t.game.liveBricks[0], nullptr);
  EXPECT_EQ(t.game.score, 0);
  EXPECT_TRUE(t.game.sinkingBricks.empty());
  // Even a silent removal is recorded by index, though it scores nothing and starts no sinking.
  EXPECT_EQ(t.game.removedBricks, std::vector<uint32_t>{0});
  for (const auto& e : t.game.explosions) EXPECT_FALSE(e.active);
  t.game.destroyBrick(nullptr, false);  // not on the board: ignored
}

TEST(Lives, TheLastBallLostWhileABulletFliesCostsALifeOnlyAfterTheBullet) {
  TestGame t;
  t.start(bricks({square(-5, -6)}));
  Ball* ball = t.shoot(3, 9.0f, 0, 6.0f);
  (void)ball;
  Ball* bullet = new Ball(Vec2fx::fromFloats(0, 0), 410, Vec2fx::fromFloats(0, -4.0f));
  bullet->projectile = true;
  t.game.bodies.push_back(bullet);
  t.advanceTicks(30);  // the ball leaves the board
  // Only the bullet is left, and while it flies no life is taken.
  EXPECT_EQ(t.game.bodies.size(), 1u);
  EXPECT_EQ(t.game.lives, 3);
  for (int f = 0; f < 200 && t.game.lives == 3; ++f) t.advanceTicks(6);  // the bullet meets the top wall
  EXPECT_TRUE(t.game.bodies.empty());
  EXPECT_EQ(t.game.lives, 2);
  EXPECT_EQ(t.game.respawnCountdown, 60);
  EXPECT_EQ(t.host.sounds.back(), 5);
  // 60 ticks later a ball waits on the paddle again.
  t.host.cursorX = t.host.prevX;
  for (int i = 0; i < 60; ++i) {
    t.host.step();
    t.game.tick();
  }
  EXPECT_TRUE(t.game.ballHeld);
  // With one target left the next-map capsule falls from the first tick on as well.
  std::vector<const Ball*> balls;
  for (const Ball* b : t.game.bodies) {
    if (b->type == 0)
      balls.push_back(b);
    else
      EXPECT_EQ(b->type, 19);
  }
  ASSERT_EQ(balls.size(), 1u);
  EXPECT_TRUE(balls[0]->stuck);
  EXPECT_EQ(t.game.capsules.size(), t.game.bodies.size() - 1);
}

TEST(Lives, LosingTheLastLifeEndsWithThePaddleAtTheCentre) {
  TestGame t;
  t.start(bricks({square(0, -6)}));
  t.game.lives = 1;
  // Moved off the centre first, so that the check of its position below can fail.
  t.game.movePaddle(Brixel::toFixed(4.0f), 0);
  t.shoot(3, 9.0f, 0, 6.0f);
  t.advanceTicks(30);
  EXPECT_TRUE(t.game.ended);
  EXPECT_EQ(t.game.lives, 0);
  EXPECT_EQ(t.game.respawnCountdown, 0);
  EXPECT_EQ(t.game.paddle->shape->center().x, 0);
  // Ends stop everything: no further life is taken.
  t.advanceTicks(30);
  EXPECT_EQ(t.game.lives, 0);
}

TEST(Paddle, PointerBandAt1280x720AndArrowKeys) {
  struct Case {
    int cursorX;
    float centre;
  } cases[] = {
      {100, -6.5f}, {152, -6.5f}, {641, -0.0077f}, {1131, 6.5f}, {1250, 6.5f}, {397, -3.75f},
  };
  // Between 397 and 641 the centre moves about 0.0153 a pixel. At that rate 152 would give about
  // -7.5, so the paddle's limit of 6.5 either side decides the outer cases.
  for (const Case& c : cases) {
    TestGame t;
    t.start({});
    t.host.prevX = 0;
    t.host.cursorX = c.cursorX;
    t.game.tick();
    EXPECT_NEAR(toFloat(t.game.paddle->shape->center().x), c.centre, 0.01f) << c.cursorX;
  }
  TestGame t;
  t.start({});
  t.host.keys[132] = t.host.keys[133] = true;  // left wins
  t.host.step();
  t.game.tick();
  EXPECT_EQ(t.game.paddle->shape->center().x, -819);
  t.host.keys[132] = false;
  t.host.step();
  t.game.tick();
  t.host.step();
  t.game.tick();
  // One tick left and two right: -819 + 819 + 819 = 819.
  EXPECT_EQ(t.game.paddle->shape->center().x, 819);
  // The held ball rides along.
  EXPECT_EQ(t.game.bodies[0]->p.x, 819);
}

TEST(Paddle, WithoutAWindowThePointerDeltaSteers) {
  TestGame t;
  t.start({});
  // With no cursor a delta of 150 moves the paddle 1.5 from the centre, 0.01 a unit.
  t.game.pointerDelta[0] = 150;
  t.host.hasCursor = false;
  t.game.tick();
  EXPECT_EQ(t.game.paddle->shape->center().x, Brixel::toFixed(1.5f));
}
