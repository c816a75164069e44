// The simulation step: no tunnelling, balls inside the board at constant speed, the
// paddle's exit angles, super and bomb balls, the end of a map, the contact limit.
#include <algorithm>
#include <cmath>
#include <random>

#include "tests/game/game_fixture.h"

using namespace game_test;

namespace {

struct P {
  double x, y;
};

double pointSegment(P p, P a, P b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

double cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double segmentSegment(P a, P b, P c, P d) {
  double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  return std::min({pointSegment(a, c, d), pointSegment(b, c, d), pointSegment(c, a, b), pointSegment(d, a, b)});
}

// Distance from the centre's path a-b to the solid of a shape (a box or a circle).
double pathDistance(const Shape& s, P a, P b) {
  BoxF f = s.floatBox();
  if (auto* c = dynamic_cast<const CircleShape*>(&s)) {
    P centre{f.x + f.w / 2.0, f.y + f.h / 2.0};
    return std::max(0.0, pointSegment(centre, a, b) - c->radius());
  }
  bool inside = a.x >= f.x && a.x <= f.x + f.w && a.y >= f.y && a.y <= f.y + f.h;
  if (inside) return 0;
  P q[4] = {{f.x, f.y}, {f.x + f.w, f.y}, {f.x + f.w, f.y + f.h}, {f.x, f.y + f.h}};
  double best = 1e9;
  for (int i = 0; i < 4; ++i) best = std::min(best, segmentSegment(a, b, q[i], q[(i + 1) % 4]));
  return best;
}

P toP(const Vec2fx& v) { return {v.x / 4096.0, v.y / 4096.0}; }

// Checks every movement of every ball against the bricks it had to meet: a ball that
// starts clear of a brick (by more than the slack) must not come closer than the slack.
class PathChecker : public StepObserver {
 public:
  static constexpr double kSlack = 0.05;
  struct Entry {
    const Ball* body;
    std::vector<const Brick*> bricks;
  };
  void beforeMove(const game_Brixel_Base& g) override {
    entries.clear();
    for (const Ball* b : g.bodies) {
      if (b->type != 0 || b->stuck) continue;
      Entry e{b, {}};
      for (const Brick* k : g.liveBricks) {
        if (!k->inPlane()) continue;
        // The paddle is open below and its first point has no corner: a ball may pass
        // under its left end; its top is covered by the exit-angle tests.
        if (k == g.paddle) continue;
        if (b->inside && !k->solid) continue;
        if (g.superBall && !k->nonTarget) continue;
        e.bricks.push_back(k);
      }
      entries.push_back(e);
    }
  }
  void afterMove(const game_Brixel_Base& g) override {
    for (const Entry& e : entries) {
      if (std::find(g.bodies.begin(), g.bodies.end(), e.body) == g.bodies.end()) continue;
      double r = e.body->radius / 4096.0;
      P a = toP(e.body->prev), b = toP(e.body->p);
      for (const Brick* k : e.bricks) {
        double start = pathDistance(*k->shape, a, a);
        if (start < r - kSlack) continue;  // already in it: the push-out's business
        double nearest = pathDistance(*k->shape, a, b);
        ++checked;
        if (nearest < r - kSlack) {
          ++crossings;
          if (crossings < 5)
            ADD_FAILURE() << "ball from " << a.x << "," << a.y << " to " << b.x << "," << b.y << " r " << r
                          << " came within " << nearest << " of brick " << k->index;
        }
      }
    }
  }
  std::vector<Entry> entries;
  long checked = 0, crossings = 0;
};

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

TEST(Simulation, NoBallCrossesABrickInsideAStep) {
  std::mt19937 rng(99);
  PathChecker checker;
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
  EXPECT_EQ(checker.crossings, 0);
  EXPECT_GT(checker.checked, 100000);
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
