// Shots scanned across the places where a ball meets a solid at a slant: the top corners
// of a square and of bars, circle bricks and both top corners of the paddle. Every angle
// from 40 to 140 degrees (falling), lateral offsets across the contact distance and start
// heights across one step, so that the step boundaries fall everywhere around the contact.
// A ball whose path comes within its radius of the solid must bounce, and no move may end
// more than 0.01 inside anything. OZ_SCAN_FINE=1 scans every degree, more finely.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/game/game_fixture.h"
#include "tests/game/penetration.h"

using namespace game_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Target {
  const char* name;
  Brick* (*make)();  // null: the paddle's corner is the target
  double x, y;       // the point aimed at: a corner, or a circle's centre
  double reach;      // the circle's radius, 0 at a corner: offsets run over +-(reach + r + 0.03)
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

// The nearest the centre's straight path from a to b comes to the solid, counting only the
// part above maxY (a ball whose centre has passed the paddle's top line is lost).
double pathGap(const Shape& s, double ax, double ay, double bx, double by, double maxY) {
  if (!clipAbove(ax, ay, bx, by, maxY)) return 1e300;
  return -pathDepthIn(s, ax, ay, bx, by, 0);
}

struct ScanResult {
  long shots = 0, mustBounce = 0, passed = 0;
  std::vector<std::string> examples;
};

// Angles 40..140 in steps of angleStep (at 6.0 and 8.0 a second in turn), offsets in
// 2*offsets+1 steps across the reach, start heights in `phases` steps across one tick's
// travel.
ScanResult scan(const Target& target, int angleStep, int offsets, int phases) {
  ScanResult result;
  TestGame t;
  // A target far away keeps the board going; hits nothing in the scans.
  Brick* keep = square(-6, -6);
  keep->hits = 1 << 30;
  std::vector<Brick*> list = {keep};
  if (target.make) {
    Brick* b = target.make();
    b->hits = 1 << 30;
    list.push_back(b);
  }
  std::vector<std::unique_ptr<Brick>> owned;
  for (Brick* b : list) owned.emplace_back(b);
  t.start(std::move(owned));
  const Brick* solid = target.make ? t.game.liveBricks[1] : t.game.paddle;
  PenetrationChecker checker;
  t.game.observer = &checker;
  const double r = t.game.ballRadius / 4096.0;
  const double reach = target.reach + r + 0.03;
  for (int deg = 40; deg <= 140; deg += angleStep) {
    const double speed = (deg / angleStep) % 2 ? 8.0 : 6.0;
    const double travel = speed * 68 / 4096.0;  // one tick
    const double a = deg * kPi / 180, ux = std::cos(a), uy = std::sin(a);
    for (int o = -offsets; o <= offsets; ++o) {
      const double off = reach * o / offsets;
      for (int ph = 0; ph < phases; ++ph) {
        // Back along the path from the point of closest approach, far enough to start clear
        // (of a corner's brick too, which reaches back up the path on the slant).
        const double back = (target.reach > 0 ? reach + 0.05 : 2 * reach + 0.1) + travel * ph / phases;
        const double sx = target.x - uy * off - ux * back, sy = target.y + ux * off - uy * back;
        Ball* b = t.shoot(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(ux * speed),
                          static_cast<float>(uy * speed));
        const Vec2fx v0 = b->v;
        const Vec2fx p0 = b->p;
        const int ticks = static_cast<int>((back + reach) / travel) + 2;  // past it
        bool bounced = false;
        for (int k = 0; k < ticks && !bounced && !t.game.bodies.empty(); ++k) {
          t.advanceTicks(1);
          bounced = !(b->v == v0);
        }
        // A couple of steps more after a bounce: the ball must leave without sinking in.
        for (int k = 0; k < 2 && bounced && !t.game.bodies.empty(); ++k) t.advanceTicks(1);
        ++result.shots;
        const double ex = p0.x / 4096.0 + v0.x / 4096.0 * ticks * 68 / 4096.0;
        const double ey = p0.y / 4096.0 + v0.y / 4096.0 * ticks * 68 / 4096.0;
        const double maxY = target.make ? 1e300 : 7.5;
        const double gap = pathGap(*solid->shape, p0.x / 4096.0, p0.y / 4096.0, ex, ey, maxY);
        if (gap < r - 0.005) {
          ++result.mustBounce;
          if (!bounced) {
            ++result.passed;
            if (result.examples.size() < 4) {
              std::ostringstream m;
              m << deg << " deg, offset " << off << ", back " << back << ": passed " << gap << " from it";
              result.examples.push_back(m.str());
            }
          }
        }
      }
    }
  }
  for (const std::string& s : checker.reports) ADD_FAILURE() << target.name << ": " << s;
  EXPECT_EQ(checker.faults, 0) << target.name;
  return result;
}

Brick* squareBrick() { return square(0, 0); }
Brick* barBrick() { return makeMapBrick(62, 0, 0).release(); }
Brick* uprightBar() { return rect(0, 0, 0.2f, 1.0f); }
Brick* bigCircle() { return makeMapBrick(30, 0, 0).release(); }
Brick* smallCircle() { return makeMapBrick(15, 0, 0).release(); }
Brick* midCircle() { return makeMapBrick(45, 0, 0).release(); }

const Target kTargets[] = {
    {"square, top left corner", squareBrick, -0.5, -0.5, 0},
    {"square, top right corner", squareBrick, 0.5, -0.5, 0},
    {"bar, top left corner", barBrick, -0.5, -0.1, 0},
    {"bar, top right corner", barBrick, 0.5, -0.1, 0},
    {"upright bar, top left corner", uprightBar, -0.1, -0.5, 0},
    {"upright bar, top right corner", uprightBar, 0.1, -0.5, 0},
    {"circle of 0.5", bigCircle, 0, 0, 0.5},
    {"circle of 0.25", midCircle, 0, 0, 0.25},
    {"circle of 0.1", smallCircle, 0, 0, 0.1},
    {"paddle, left top corner", nullptr, -1, 7.5, 0},
    {"paddle, right top corner", nullptr, 1, 7.5, 0},
};

}  // namespace

class CollisionScan : public testing::TestWithParam<Target> {};

TEST_P(CollisionScan, NoBallPassesWithoutABounce) {
  const Target& target = GetParam();
  // OZ_SCAN_FINE (scripts/soak-collide): every degree, 41 offsets, 24 start heights.
  const bool fine = std::getenv("OZ_SCAN_FINE") != nullptr;
  ScanResult r = fine ? scan(target, 1, 20, 24) : scan(target, 4, 12, 8);
  std::printf("%s: %ld shots, %ld within reach, %ld passed\n", target.name, r.shots, r.mustBounce, r.passed);
  EXPECT_GT(r.shots, 4000);
  EXPECT_GT(r.mustBounce, r.shots / 4);
  EXPECT_EQ(r.passed, 0) << r.passed << " of " << r.mustBounce << " shots passed";
  for (const std::string& s : r.examples) ADD_FAILURE() << s;
}

INSTANTIATE_TEST_SUITE_P(Targets, CollisionScan, testing::ValuesIn(kTargets), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});
