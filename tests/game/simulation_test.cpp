// The simulation step: no tunnelling, balls inside the board at constant speed, the
// paddle's exit angles, super and bomb balls, the end of a map, the contact limit.
#include <algorithm>
#include <cmath>
#include <random>

#include "tests/game/game_fixture.h"
#include "tests/game/penetration.h"

using namespace game_test;

namespace {

std::vector<std::unique_ptr<Brick>> randomBoard(std::mt19937& rng) {
  std::uniform_real_distribution<float> x(-6.5f, 6.5f), y(-6.5f, 3.0f);
  std::vector<std::unique_ptr<Brick>> v;
  for (int i = 0; i < 25; ++i) {
    float bx = x(rng), by = y(rng);
    switch (i % 5) {
      case 0: v.emplace_back(rect(bx, by, 1.0f, 0.2f)); break;    // bar
      case 1: v.emplace_back(rect(bx, by, 0.05f, 1.0f)); break;   // a very thin bar
      case 2: v.emplace_back(rect(bx, by, 1.0f, 0.05f)); break;
      case 3: v.emplace_back(square(bx, by)); break;
      default: v.emplace_back(makeMapBrick(15 + (i % 3) * 15, bx, by).release()); break;
    }
    v.back()->hits = 1000000;  // they stay, so every shot meets many
  }
  return v;
}

}  // namespace

// Every move of every ball against every brick, wall and the paddle it had to meet: none
// comes more than 0.01 within one it started clear of, on its way or at its end.
TEST(Simulation, NoBallCrossesABrickInsideAStep) {
  std::mt19937 rng(99);
  PenetrationChecker checker;
  long contacts = 0;
  for (int shot = 0; shot < 400; ++shot) {
    TestGame t;
    t.start(randomBoard(rng));
    t.game.observer = &checker;
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), speed(6.0f, 90.0f), px(-6.0f, 6.0f);
    float a = angle(rng), s = shot % 3 == 0 ? 6.0f : speed(rng);
    t.shoot(px(rng), 5.5f, std::cos(a) * s, std::sin(a) * s);
    std::uniform_int_distribution<int> ticks(1, 60);
    for (int f = 0; f < 60 && !t.game.ended; ++f) {
      t.advanceTicks(ticks(rng));
      contacts += t.game.contactsThisFrame;
      if (t.game.bodies.empty()) break;
    }
  }
  for (const std::string& m : checker.reports) ADD_FAILURE() << m;
  EXPECT_EQ(checker.faults, 0);
  EXPECT_GT(checker.moves, 4000);
  EXPECT_GT(contacts, 1000);
}

TEST(Simulation, BallsStayInTheBoardAtTheirSpeed) {
  std::mt19937 rng(3);
  for (int shot = 0; shot < 60; ++shot) {
    TestGame t;
    t.start(randomBoard(rng));
    std::uniform_real_distribution<float> angle(-3.1f, -0.1f);
    float a = angle(rng);
    Ball* b = t.shoot(0, 5.0f, std::cos(a) * 6.0f, std::sin(a) * 6.0f);
    int32_t speed = b->v.length();
    for (int f = 0; f < 300 && !t.game.bodies.empty(); ++f) {
      t.advanceTicks(1 + f % 7);
      ASSERT_LE(t.game.contactsThisFrame, 3);
      for (const Ball* body : t.game.bodies) {
        EXPECT_GE(body->p.x, -30720 + body->radius) << shot;
        EXPECT_LE(body->p.x, 30720 - body->radius) << shot;
        EXPECT_GE(body->p.y, -30720 + body->radius) << shot;
        // Each bounce keeps the length of v up to the rounding of one reflection or turn
        // (up to 0.5 %: the normals of corners are short vectors normalised in 20.12); over many bounces that rounding may wander, but not far.
        int32_t now = body->v.length();
        EXPECT_LE(std::abs(now - speed), 123 * t.game.contactsThisFrame + 1) << "shot " << shot << " frame " << f;
        speed = now;
        EXPECT_NEAR(now, 24576, 24576 / 50) << "shot " << shot << " frame " << f;
      }
    }
  }
}

TEST(Simulation, PaddleExitAnglesFollowTheHitPoint) {
  struct Case {
    float offset;  // from the paddle's centre, in units (the paddle is 2.0 wide)
    float angle;
  } cases[] = {{-1.0f, -135.0f}, {-0.5f, -112.5f}, {0.0f, -90.0f}, {0.5f, -67.5f}, {1.0f, -45.0f}};
  for (const Case& c : cases) {
    TestGame t;
    t.start({});
    Ball* b = t.shoot(c.offset, 7.0f, 1.5f, 5.8f);
    int32_t speed = b->v.length();
    t.game.bouncePaddle(b, t.game.paddle);
    EXPECT_NEAR(degrees(b->v), c.angle, 0.5f) << c.offset;
    EXPECT_NEAR(b->v.length(), speed, 16) << c.offset;
  }
  // Through the step: a ball falling onto the centre leaves straight up.
  TestGame t;
  t.start({});
  Ball* b = t.shoot(0.0f, 5.0f, 0.0f, 6.0f);
  for (int f = 0; f < 40 && b->v.y > 0; ++f) t.advanceTicks(1);
  EXPECT_NEAR(degrees(b->v), -90.0f, 0.5f);
  EXPECT_EQ(t.host.sounds.back(), 0);
}

TEST(Simulation, TargetBricksTakeDamageAndScore) {
  TestGame t;
  t.start(bricks({square(0, 0), square(3, 0)}));
  t.game.liveBricks[1]->hits = 2;
  // A plain hit on a one-hit brick destroys it; on a two-hit brick only bounces.
  t.shoot(0, 2.0f, 0, -6.0f);
  for (int f = 0; f < 30 && t.game.score == 0; ++f) t.advanceTicks(1);
  EXPECT_EQ(t.game.score, 5);
  EXPECT_EQ(t.game.countTargetBricks(), 1);
  EXPECT_EQ(t.host.sounds.back(), 1);
  Ball* b = t.shoot(3, 2.0f, 0, -6.0f);
  for (int f = 0; f < 30 && b->v.y < 0; ++f) t.advanceTicks(1);
  EXPECT_EQ(t.game.liveBricks[0]->hits, 1);
  EXPECT_EQ(t.game.score, 5);
  EXPECT_GT(b->v.y, 0);
}

TEST(Simulation, SuperBallCrashesThroughTargetsButBouncesOffWalls) {
  TestGame t;
  // The last brick keeps the map going.
  t.start(bricks({square(0, 0), square(0, -3), rect(3, 0, 1, 1), square(-5, 3)}));
  t.game.liveBricks[2]->nonTarget = true;  // indestructible
  t.game.superBall = true;
  Ball* b = t.shoot(0, 3.0f, 0, -8.0f);
  for (int f = 0; f < 120 && b->v.y < 0; ++f) t.advanceTicks(1);
  EXPECT_EQ(t.game.score, 10);  // both, each at once
  EXPECT_GT(b->v.y, 0);         // turned by the top wall
  // An indestructible brick stops it.
  b = t.shoot(3, 3.0f, 0, -8.0f);
  for (int f = 0; f < 60 && b->v.y < 0; ++f) t.advanceTicks(1);
  EXPECT_GT(b->p.y, 0);
  EXPECT_EQ(t.game.countTargetBricks(), 1);
}

TEST(Simulation, BombBallClearsTheBlastBoxThenTurnsNormal) {
  TestGame t;
  // A row at y = 0: the blast box is 1.5 wide round the hit brick, so its neighbours at
  // +-1.0 are in it, the ones at +-2.0 not.
  t.start(bricks({square(-2, 0), square(-1, 0), square(0, 0), square(1, 0), square(2, 0), square(0, -4)}));
  Ball* b = t.shoot(0, 3.0f, 0, -6.0f);
  b->bomb = true;
  t.game.ticksSinceDrop = 1000;
  for (int f = 0; f < 60 && t.game.score == 0; ++f) t.advanceTicks(1);
  EXPECT_EQ(t.game.score, 15);
  EXPECT_EQ(t.game.countTargetBricks(), 3);
  EXPECT_FALSE(b->bomb);
  EXPECT_EQ(b->mask.firstPart(), 12);
  EXPECT_EQ(t.game.dropChance, 70);
  EXPECT_EQ(t.host.sounds.back(), 4);
}

TEST(Simulation, MapEndsAtTheFirstHitAfterTheLastTarget) {
  {
    TestGame t;
    t.start(bricks({square(0, 0)}));
    t.shoot(0, 3.0f, 0, -6.0f);
    for (int f = 0; f < 60 && !t.game.ended; ++f) t.advanceTicks(1);
    EXPECT_TRUE(t.game.ended);
    EXPECT_EQ(t.game.countTargetBricks(), 0);
    EXPECT_EQ(t.game.lives, 3);
  }
  {
    // A board without bricks ends at the first bounce, here off the top wall.
    TestGame t;
    t.start({});
    Ball* b = t.shoot(0, 0.0f, 0, -6.0f);
    t.advanceTicks(30);
    EXPECT_FALSE(t.game.ended);
    for (int f = 0; f < 60 && !t.game.ended; ++f) t.advanceTicks(1);
    EXPECT_TRUE(t.game.ended);
    Vec2fx at = b->p;
    t.advanceTicks(10);
    EXPECT_EQ(b->p, at);  // nothing moves once ended
  }
}

TEST(Simulation, TiesGoToTheFirstBrickInTheList) {
  TestGame t;
  t.start(bricks({square(-0.5f, 0), square(0.5f, 0)}));
  t.shoot(0, 3.0f, 0, -6.0f);
  for (int f = 0; f < 60 && t.game.score == 0; ++f) t.advanceTicks(1);
  ASSERT_EQ(t.game.removedBricks.size(), 1u);
  EXPECT_EQ(t.game.removedBricks[0], 0u);
}

TEST(Simulation, AtMostThreeContactsAFrame) {
  TestGame t;
  // A narrow shaft: a fast ball bounces between its walls many times a second.
  t.start(bricks({rect(-0.6f, 0, 0.2f, 10), rect(0.6f, 0, 0.2f, 10)}));
  for (Brick* k : t.game.liveBricks) k->nonTarget = true;
  t.shoot(0, 0, 30.0f, 1.0f);
  t.advanceTicks(60);
  EXPECT_EQ(t.game.contactsThisFrame, 3);
}

TEST(Simulation, ABallTouchingAFaceItLeavesStillMeetsTheNextFace) {
  TestGame t;
  // An inner corner: a wall facing right, then a floor facing up, as one shape.
  Brick* k = makeMapBrick(0, 0, 0).release();
  k->shape = std::make_unique<SegmentShape>(0.0f, 0.0f, std::vector<Vec2fx>{Vec2fx::fromFloats(-2, -3), Vec2fx::fromFloats(-2, 0), Vec2fx::fromFloats(2, 0)});
  k->nonTarget = true;
  t.start(bricks({k, square(-6, -6)}));
  // Touching the wall (its centre one radius from it), moving away and down onto the floor.
  Ball* b = t.shoot(-2.0f + toFloat(t.game.ballRadius), -1.0f, 3.0f, 6.0f);
  b->p.x = -2 * 4096 + t.game.ballRadius;
  t.advanceTicks(30);
  EXPECT_LT(b->v.y, 0) << "bounced off the floor";
  EXPECT_LT(b->p.y, -t.game.ballRadius + 64);
}

// The paddle brought against a wall with a ball between them, touching both: each answer
// sends the ball back into the other solid, so it made no headway (three contacts a frame,
// every frame, and the frame's motion of every body dropped). It leaves between them.
TEST(Simulation, ABallWedgedBetweenThePaddleAndAWallLeavesAtItsSpeed) {
  for (float side : {-1.0f, 1.0f}) {
    SCOPED_TRACE(side < 0 ? "left" : "right");
    TestGame t;
    t.start(bricks({square(0, -6)}));
    PenetrationChecker checker;
    t.game.observer = &checker;
    // The paddle's end 0.55 from the wall, narrower than the ball.
    t.game.movePaddle(toFixed(side * 5.95f), 0);
    const float r = toFloat(t.game.ballRadius);
    const float x = side * (7.5f - r), dx = 0.55f - r;
    Ball* b = t.shoot(x, 7.5f - std::sqrt(r * r - dx * dx), side * -3.0f, 5.2f);
    const int32_t speed = b->v.length();
    int frames = 0;
    for (; frames < 30 && b->p.y > 6.5 * 4096; ++frames) t.advanceTicks(1);
    EXPECT_LT(frames, 30) << "still at " << toFloat(b->p.x) << "," << toFloat(b->p.y);
    EXPECT_NEAR(b->v.length(), speed, speed / 100);
    EXPECT_EQ(checker.faults, 0);
  }
}

// A stacked brick comes down on a ball or a rocket with a bar or the top wall just above:
// pushed out upwards along its shallowest normal, the body went into the neighbour, which
// the same step then crossed (or the board's clamp threw it back). It is never put into
// the neighbour, never crosses it, and stays on the board.
TEST(Simulation, ABrickComingDownOnABodyNeverPushesItIntoANeighbour) {
  struct Case {
    const char* name;
    bool rocket;
    float x, y;      // where the brick comes down: a square centred here
    float bodyY;     // the body, inside it near its top
    bool barAbove;   // a bar 0.35 above the square, else the top wall (squares at y = -7)
  } cases[] = {
      {"ball under a bar", false, 0, -1, -1.45f, true},
      {"rocket under a bar", true, 0, -1, -1.45f, true},
      {"ball under the top wall", false, 3, -7, -7.1f, false},
      {"rocket under the top wall", true, 3, -7, -7.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t;
    Brick* falling = square(c.x, c.y, 0.5f);
    std::vector<Brick*> list = {falling, square(-6, 3)};
    if (c.barAbove) list.push_back(rect(c.x, c.y - 0.95f, 1.0f, 0.2f));
    std::vector<std::unique_ptr<Brick>> owned;
    for (Brick* k : list) owned.emplace_back(k);
    t.start(std::move(owned));
    PenetrationChecker checker;
    t.game.observer = &checker;
    t.game.clearBodies();
    t.game.ballHeld = false;
    Ball* b = c.rocket ? t.game.fireRocket(Vec2fx::fromFloats(c.x, c.bodyY))
                       : t.shoot(c.x + 0.1f, c.bodyY, 0.8f, -6.0f);
    // A frame at rest first, so the checker knows where the body was.
    const Vec2fx v = b->v;
    b->v = {};
    t.advanceTicks(1);
    b->v = v;
    t.game.liveBricks[0]->z = 0;  // it comes down on the body
    for (int f = 0; f < 40 && !t.game.bodies.empty(); ++f) {
      t.advanceTicks(1);
      if (std::find(t.game.bodies.begin(), t.game.bodies.end(), b) == t.game.bodies.end()) break;
      EXPECT_GE(b->p.y, -7.5 * 4096 + b->radius) << f;
    }
    for (const std::string& m : checker.reports) ADD_FAILURE() << m;
    EXPECT_EQ(checker.faults, 0);
  }
}

// A caught capsule may change the balls' speed or size or add balls. The catch comes
// before the sweep, so the bodies move as they were swept: a faster ball a little short of
// a circle at its old speed, a bigger ball just clear of a brick, copies of a ball beside
// the right wall turned towards it.
TEST(Simulation, ACatchThatChangesTheBallsIsSweptBeforeTheMove) {
  struct Case {
    const char* name;
    int capsule;
    float x, y, vx, vy;
    Brick* (*brick)();
  } cases[] = {
      {"faster balls", 2, -0.96f, 0, 6.0f, 0, [] { return makeMapBrick(30, 0, 0).release(); }},
      {"bigger balls", 9, 0, -0.87f, 0.3f, 6.0f, [] { return square(0, 0); }},
      {"three balls", 1, 7.1f, 0, 0, -6.0f, [] { return square(-6, -6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t;
    Brick* k = c.brick();
    k->hits = 1 << 20;
    t.start(bricks({k, square(-6, 3)}));
    PenetrationChecker checker;
    t.game.observer = &checker;
    Ball* b = t.shoot(c.x, c.y, c.vx, c.vy);
    t.game.spawnCapsule(c.capsule, Vec2fx::fromFloats(0, 7.3f));
    for (int f = 0; f < 10; ++f) t.advanceTicks(1);
    EXPECT_EQ(t.game.capsules.size(), 0u) << "caught";
    if (c.capsule == 2) {
      EXPECT_LT(b->v.x, 0) << "bounced off the circle";
      EXPECT_NEAR(b->v.length(), 8 * 4096, 40);
    }
    for (const std::string& m : checker.reports) ADD_FAILURE() << m;
    EXPECT_EQ(checker.faults, 0);
  }
}
