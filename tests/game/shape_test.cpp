// Vectors, boxes and the two shape queries: the edge cases as tables, and random sweeps
// against a double-precision reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "game/part_mask.h"
#include "game/shape.h"
#include "tests/game/penetration.h"

using namespace Brixel;

namespace {

Vec2fx fx(double x, double y) { return {static_cast<int32_t>(x * 4096), static_cast<int32_t>(y * 4096)}; }

}  // namespace

TEST(FxVector, FloatConversionIsDefinedForEveryValue) {
  struct Case {
    float in;
    int32_t out;
  } cases[] = {
      {1.0f, 4096},
      {-0.35f, -1433},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), INT32_MAX},
      {-std::numeric_limits<float>::infinity(), 0},
      {1e12f, INT32_MAX},
      {-1e12f, INT32_MIN},
  };
  // Infinity is not finite: it gives 0 like NaN.
  cases[3].out = 0;
  for (const Case& c : cases) EXPECT_EQ(toFixed(c.in), c.out) << c.in;
}

TEST(FxVector, AngleLengthAndDirection) {
  struct Case {
    Vec2fx v;
    int32_t angle;
  } cases[] = {
      {{0, 0}, 0},
      {{0, -4096}, -368640},
      {{4096, 0}, 0},
      {{0, 4096}, 368640},
      {{-4096, 0}, 737280},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.angle(), c.angle) << c.v.x << "," << c.v.y;

  Vec2fx zero;
  zero.normalize();  // no division by a zero length
  EXPECT_EQ(zero, Vec2fx(0, 0));
  EXPECT_EQ(Vec2fx(3 * 4096, 4 * 4096).length(), 5 * 4096);
  EXPECT_NEAR(Vec2fx(3 * 4096, 4 * 4096).normalized().length(), 4096, 1);
}

TEST(FxVector, SetLengthSetAngleAndReflectKeepTheSpeed) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> deg(-179, 179);
  for (int i = 0; i < 500; ++i) {
    Vec2fx v(4096, 0);
    v.setAngle(deg(rng) * 4096);
    v.setLength(24576);
    EXPECT_NEAR(v.length(), 24576, 24) << i;
    Vec2fx n = Vec2fx(4096, 0);
    n.setAngle(deg(rng) * 4096);
    Vec2fx r = v;
    r.reflect(n);
    EXPECT_NEAR(r.length(), v.length(), 40) << i;
    // The normal component flips, the tangential one stays.
    EXPECT_NEAR(r.dot(n), -v.dot(n), 40) << i;
  }
}

TEST(FxVector, BoxesAndNearlyEqual) {
  BoxFx a{0, 0, 4096, 4096};
  struct Case {
    BoxFx b;
    bool meets;
  } cases[] = {
      {{4096, 0, 4096, 4096}, false},  // touching on a side: strict
      {{4095, 0, 4096, 4096}, true},
      {{0, -4096, 4096, 4096}, false},
      {{1000, 1000, 10, 10}, true},
      {{INT32_MAX - 10, 0, 100, 100}, false},  // the far end must not wrap round
  };
  for (const Case& c : cases) EXPECT_EQ(BoxFx::intersects(a, c.b), c.meets) << c.b.x << "," << c.b.y;
  EXPECT_TRUE(nearlyEqual(1.0f, 1.00001f));
  EXPECT_FALSE(nearlyEqual(1.0f, 1.001f));
  EXPECT_TRUE(nearlyEqual(0.0f, 0.0f));
  EXPECT_TRUE(BoxF::contains({0, 0, 1, 1}, {0, 0, 1, 1}));
  EXPECT_TRUE(BoxF::contains({0, 0, 1, 1}, {0.25f, 0.25f, 0.5f, 0.5f}));
  EXPECT_FALSE(BoxF::contains({0, 0, 1, 1}, {0.5f, 0.5f, 1, 1}));
}

TEST(PartMask, SetGrowsPastTheEndAndFirstPartFindsIt) {
  PartMask none(-1);
  EXPECT_EQ(none.firstPart(), -1);
  EXPECT_EQ(none.size(), 80u);
  PartMask m(12);
  EXPECT_EQ(m.firstPart(), 12);
  EXPECT_EQ(m.layers()[12], '1');
  m.set(100);
  EXPECT_EQ(m.size(), 102u);
  EXPECT_EQ(m.layers()[100], '1');
  EXPECT_EQ(m.layers()[101], '\0');
  EXPECT_EQ(m.layers()[79], '0');  // the old end is a hidden layer now
  EXPECT_EQ(m.firstPart(), 12);
}

// ---- Sweeps and overlaps: the edge cases ------------------------------------------

TEST(ShapeSweep, EdgeCases) {
  SegmentShape square(BoxF{0, 0, 1, 1});
  CircleShape circle(0, 0, 0.5f);
  // The paddle's polyline: left side, top, right side; corners at its 2nd to 4th points.
  SegmentShape paddle(0, 0, {fx(-1, 0.5), fx(-1, 0), fx(1, 0), fx(1, 0.5)});
  // An inner corner: a wall facing right, then a floor facing up.
  SegmentShape corner(0, 0, {fx(0, -1), fx(0, 0), fx(1, 0)});
  struct Case {
    const char* name;
    const Shape* shape;
    Vec2fx p;
    double r;
    Vec2fx d;
    std::optional<int32_t> time;  // none: no contact; else the exact time
    Vec2fx normal;
  } cases[] = {
      {"straight down onto the top", &square, fx(0.5, -1), 0.25, fx(0, 1), 3072, {0, -4096}},
      {"touching at the end of the step", &square, fx(0.5, -1.25), 0.25, fx(0, 1), 4096, {0, -4096}},
      // The earliest time the step takes: a body touching a face it moves into bounces at once.
      {"touching at the start, moving in", &square, fx(0.5, -0.25), 0.25, fx(0, 1), 1, {0, -4096}},
      {"a hair inside the top, moving in", &square, fx(0.5, -0.249), 0.25, fx(0, 1), 1, {0, -4096}},
      {"within the square, moving further in", &square, fx(0.3, 0.2), 0.25, fx(0.1, 0.1), 1, {0, -4096}},
      {"within the square, moving out", &square, fx(0.3, 0.2), 0.25, fx(0, -0.1), std::nullopt, {}},
      {"circle, touching, moving in", &circle, fx(-1, 0), 0.5, fx(0.1, 0), 1, {4096, 0}},
      {"touching at the start, moving away", &square, fx(0.5, -0.25), 0.25, fx(0, -1), std::nullopt, {}},
      {"moving along the top, clear of it", &square, fx(-1, -0.5), 0.25, fx(3, 0), std::nullopt, {}},
      {"stopping short", &square, fx(0.5, -2), 0.25, fx(0, 1), std::nullopt, {}},
      {"onto the left side", &square, fx(-1, 0.5), 0.25, fx(1, 0), 3072, {-4096, 0}},
      {"onto the bottom from below", &square, fx(0.5, 2), 0.25, fx(0, -1), 3072, {0, 4096}},
      {"onto a corner", &square, fx(1.5, -0.5), 0.1, fx(-1, 1), 1758, {2896, -2896}},
      {"circle head on", &circle, fx(-2, 0), 0.5, fx(2, 0), 2048, {4096, 0}},
      {"circle passing beside", &circle, fx(-2, 1.1), 0.5, fx(4, 0), std::nullopt, {}},
      {"circle moving away", &circle, fx(-2, 0), 0.5, fx(-2, 0), std::nullopt, {}},
      {"paddle top", &paddle, fx(0, -1), 0.35, fx(0, 1), 2662, {0, -4096}},
      {"paddle first point has no corner", &paddle, fx(-1.3, 0.8), 0.1, fx(0.6, -0.6), std::nullopt, {}},
      {"paddle last point has a corner", &paddle, fx(1.3, 0.8), 0.1, fx(-0.6, -0.6), 1564, {}},
      {"touching a wall it leaves, the floor ahead", &corner, fx(0.25, -0.75), 0.25, fx(0.5, 1), 2048, {0, -4096}},
      // A short step grazing a corner: the distance of the corner from the motion's line
      // taken in 20.12 products came out 16 units too far, and the contact was missed. It
      // comes early here (at 430 exactly): the engine's root of the small r^2 - h^2 overshoots.
      {"a short step grazing a corner", &square, {5535, -61}, 0.35, {-57, 541}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contact out;
    bool hit = c.shape->sweep(c.p, static_cast<int32_t>(c.r * 4096), c.d, out);
    ASSERT_EQ(hit, c.time.has_value());
    if (!hit) continue;
    // The engine's three-step square root misses small roots by up to 5 %: corner
    // contacts of a thin ball land up to 20 of 4096 off.
    EXPECT_NEAR(out.value, *c.time, 24);
    if (c.normal != Vec2fx{}) {
      // Sign aside for the circle: the response only reflects about it.
      EXPECT_NEAR(std::abs(out.normal.x), std::abs(c.normal.x), 16);
      EXPECT_NEAR(std::abs(out.normal.y), std::abs(c.normal.y), 16);
    }
  }
}

TEST(ShapeSweep, ParallelSegmentsDoNotCross) {
  int32_t t = -1;
  EXPECT_FALSE(intersectSegments(fx(0, 0), fx(2, 0), fx(0, 1), fx(2, 1), t));
  EXPECT_FALSE(intersectSegments(fx(0, 0), fx(2, 0), fx(1, 0), fx(3, 0), t));  // collinear
  EXPECT_TRUE(intersectSegments(fx(0, 0), fx(2, 0), fx(1, -1), fx(1, 1), t));
  EXPECT_EQ(t, 2048);
  // Just before the start: no crossing, even though it truncates to 0.
  EXPECT_FALSE(intersectSegments(fx(0, 0), fx(4096, 0), fx(-0.5, -1), fx(-0.5, 1), t));
}

TEST(ShapeSweep, PointSweepDoesNotOverflowOnLongMotions) {
  int32_t t = 0;
  // 300 units: the squared length is far beyond 32 bits in 20.12.
  ASSERT_TRUE(sweepCircleAgainstPoint(fx(-150, 0), fx(150, 0), fx(0, 0.05), 4096, t));
  EXPECT_NEAR(t, 2034, 4);
  EXPECT_FALSE(sweepCircleAgainstPoint(fx(-150, 0), fx(150, 0), fx(0, 2), 4096, t));
}

TEST(ShapeOverlap, EdgeCases) {
  SegmentShape square(BoxF{0, 0, 1, 1});
  CircleShape circle(0, 0, 0.5f);
  struct Case {
    const char* name;
    const Shape* shape;
    Vec2fx p;
    double r;
    std::optional<int32_t> depth;
    Vec2fx normal;
  } cases[] = {
      {"circle at exactly R", &circle, fx(1, 0), 0.5, std::nullopt, {}},
      {"circle just inside R", &circle, fx(0.75, 0), 0.5, 1024, {4096, 0}},
      {"square, sunk into the top", &square, fx(0.5, -0.15), 0.25, 410, {0, -4096}},
      {"square, sunk into the right", &square, fx(1.2, 0.5), 0.25, 205, {4096, 0}},
      {"square, clear of it", &square, fx(0.5, -0.3), 0.25, std::nullopt, {}},
      {"square, off a corner", &square, fx(1.2, -0.2), 0.25, std::nullopt, {}},
      {"square, in a corner's reach", &square, fx(1.2, -0.2), 0.35, 275, {2896, -2896}},
      // Beside a face, the corner is not the nearest part: its depth would push the centre
      // along the corner's normal, further in.
      {"square, centre within it beside a corner", &square, fx(0.05, 0.8), 0.35, 1638, {-4096, 0}},
      {"square, beside the left face below a corner", &square, fx(-0.2, 0.95), 0.35, 614, {-4096, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contact out;
    bool hit = c.shape->overlap(c.p, static_cast<int32_t>(c.r * 4096), out);
    ASSERT_EQ(hit, c.depth.has_value());
    if (!hit) continue;
    EXPECT_NEAR(out.value, *c.depth, 8);
    EXPECT_NEAR(out.normal.x, c.normal.x, 16);
    EXPECT_NEAR(out.normal.y, c.normal.y, 16);
  }
}

TEST(Shape, TranslateMovesSegmentsBoxAndCentre) {
  SegmentShape s(BoxF{0, 0, 1, 0.2f});
  s.translate(2.0f, -1.0f);
  EXPECT_EQ(s.center(), fx(2.5, -0.9));
  EXPECT_EQ(s.box(), (BoxFx{8192, -4096, 4096, 819}));
  EXPECT_EQ(s.segments()[0].x0, 8192);
  EXPECT_EQ(s.segments()[0].y0, -4096);
  auto copy = s.clone();
  EXPECT_EQ(copy->box(), s.box());
}

// ---- Random sweeps against a double-precision reference ---------------------------

namespace {

struct D2 {
  double x, y;
};

// First time in [0, 1] at which a circle of radius r moving from p by d comes within r of
// the box, or of the circle (c, rc); -1 when it does not within the step.
double rayCircle(D2 p, D2 d, D2 c, double R) {
  double fx = p.x - c.x, fy = p.y - c.y;
  double a = d.x * d.x + d.y * d.y, b = 2 * (fx * d.x + fy * d.y), k = fx * fx + fy * fy - R * R;
  double disc = b * b - 4 * a * k;
  if (disc < 0) return -1;
  double t = (-b - std::sqrt(disc)) / (2 * a);
  return t >= 0 && t <= 1 ? t : -1;
}

double referenceBoxTime(D2 p, D2 d, double bx, double by, double bw, double bh, double r) {
  double best = -1;
  auto take = [&](double t) {
    if (t >= 0 && t <= 1 && (best < 0 || t < best)) best = t;
  };
  // Offset faces.
  if (d.y != 0) {
    for (double y : {by - r, by + bh + r}) {
      double t = (y - p.y) / d.y;
      double x = p.x + d.x * t;
      if (x >= bx && x <= bx + bw) take(t);
    }
  }
  if (d.x != 0) {
    for (double x : {bx - r, bx + bw + r}) {
      double t = (x - p.x) / d.x;
      double y = p.y + d.y * t;
      if (y >= by && y <= by + bh) take(t);
    }
  }
  for (D2 c : {D2{bx, by}, D2{bx + bw, by}, D2{bx, by + bh}, D2{bx + bw, by + bh}}) take(rayCircle(p, d, c, r));
  return best;
}

double distanceToBox(D2 p, double bx, double by, double bw, double bh) {
  double dx = std::max({bx - p.x, 0.0, p.x - (bx + bw)});
  double dy = std::max({by - p.y, 0.0, p.y - (by + bh)});
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// The same contact as the exact one: never more than 0.02 units of travel late, and at
// most 0.05 early (circles and corners take the engine's three-step square root, which
// overshoots small roots by up to 5 %, so their contacts come a little early). Starts
// inside, grazing paths and contacts within 0.01 of either end of the step are left out.
TEST(ShapeSweep, MatchesADoublePrecisionReference) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> pos(-3, 3), size(0.1, 1.5), rad(0.1, 0.5), len(0.05, 6);
  std::uniform_real_distribution<double> ang(-3.14159, 3.14159);
  int compared = 0, contacts = 0;
  for (int i = 0; i < 20000; ++i) {
    bool useCircle = i % 3 == 0;
    double bw = size(rng), bh = useCircle ? bw : size(rng) * (i % 5 == 0 ? 0.15 : 1.0);
    double bx = -bw / 2, by = -bh / 2;
    double r = rad(rng), l = len(rng), a = ang(rng);
    D2 p{pos(rng), pos(rng)}, d{std::cos(a) * l, std::sin(a) * l};
    Vec2fx pf = fx(p.x, p.y), df = fx(d.x, d.y);
    D2 pq{pf.x / 4096.0, pf.y / 4096.0}, dq{df.x / 4096.0, df.y / 4096.0};
    int32_t rf = static_cast<int32_t>(r * 4096);
    double rq = rf / 4096.0;
    auto reference = [&](double radius) {
      if (useCircle) return rayCircle(pq, dq, {0, 0}, radius + bw / 2);
      return referenceBoxTime(pq, dq, bx, by, bw, bh, radius);
    };
    double startGap = useCircle ? std::hypot(pq.x, pq.y) - bw / 2 : distanceToBox(pq, bx, by, bw, bh);
    if (startGap < rq + 0.02) continue;
    double lo = reference(rq - 0.01), hi = reference(rq + 0.01);
    if ((lo < 0) != (hi < 0)) continue;  // grazing
    double t = reference(rq);
    if (t >= 0 && (t * l < 0.01 || (1 - t) * l < 0.01)) continue;
    ++compared;
    std::unique_ptr<Shape> shape;
    if (useCircle)
      shape = std::make_unique<CircleShape>(0.0f, 0.0f, static_cast<float>(bw / 2));
    else
      shape = std::make_unique<SegmentShape>(BoxF{static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), static_cast<float>(bh)});
    Contact out;
    bool hit = shape->sweep(pf, rf, df, out);
    ASSERT_EQ(hit, t >= 0) << "case " << i << " p " << p.x << "," << p.y << " d " << d.x << "," << d.y << " r " << r
                           << " box " << bw << "x" << bh << (useCircle ? " circle" : "");
    if (!hit) continue;
    ++contacts;
    double travel = out.value / 4096.0 * l;
    EXPECT_LE(travel, t * l + 0.02) << "late, case " << i;
    EXPECT_GE(travel, t * l - 0.05) << "early, case " << i << (useCircle ? " circle" : " box") << " r " << r << " l " << l << " bw " << bw << " bh " << bh << " t " << t;
  }
  EXPECT_GT(compared, 5000);
  EXPECT_GT(contacts, 1000);
}

// Steps that end within reach of a solid they started clear of, and steps that start
// touching one and move in: every one is a contact, with a time the step takes (above 0,
// at most its end), whatever the rounding near the ends of the step. Shapes of every kind
// the board has; start and end points a few 20.12 units either side of the contact
// distance, where the rounding decides.
TEST(ShapeSweep, AContactThatExistsHasATimeWithinTheStep) {
  SegmentShape square(BoxF{-0.5f, -0.5f, 1, 1});
  SegmentShape bar(BoxF{-0.5f, -0.1f, 1, 0.2f});
  SegmentShape paddle(0, 0, {fx(-1, 0.5), fx(-1, 0), fx(1, 0), fx(1, 0.5)});
  CircleShape circle(0, 0, 0.25f);
  struct Kind {
    const char* name;
    const Shape* shape;
  } kinds[] = {{"square", &square}, {"bar", &bar}, {"paddle", &paddle}, {"circle", &circle}};
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> ang(-3.14159, 3.14159), len(0.02, 0.4);
  std::uniform_int_distribution<int> units(-6, 6);
  const int32_t r = 1433;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    BoxF f = k.shape->floatBox();
    int ends = 0, starts = 0;
    for (int i = 0; i < 4000; ++i) {
      // A point of the contact distance: out from the solid's boundary along a random
      // direction, found by bisection on the double-precision depth.
      const double a = ang(rng);
      const double cx = f.x + f.w / 2, cy = f.y + f.h / 2;
      double lo = 0, hi = 3;
      for (int it = 0; it < 60; ++it) {
        double mid = (lo + hi) / 2;
        (game_test::depthIn(*k.shape, cx + std::cos(a) * mid, cy + std::sin(a) * mid, r / 4096.0) > 0 ? lo : hi) = mid;
      }
      // The paddle is met from above only.
      if (k.shape == &paddle && cy + std::sin(a) * hi > -0.01) continue;
      Vec2fx touch = fx(cx + std::cos(a) * hi, cy + std::sin(a) * hi);
      touch.x += units(rng);
      touch.y += units(rng);
      const double depth = game_test::depthIn(*k.shape, touch.x / 4096.0, touch.y / 4096.0, r / 4096.0);
      // A step in a random direction that goes deeper in, from or to that point.
      const double b = ang(rng), l = len(rng);
      const Vec2fx d = fx(std::cos(b) * l, std::sin(b) * l);
      const Vec2fx end = touch + d;
      const double endDepth = game_test::depthIn(*k.shape, end.x / 4096.0, end.y / 4096.0, r / 4096.0);
      Contact out;
      if (depth > 1.0 / 4096 && depth < 0.003 && endDepth > depth + 0.001) {
        // Touching (a hair inside) and moving in.
        ++starts;
        ASSERT_TRUE(k.shape->sweep(touch, r, d, out)) << i << " depth " << depth;
        EXPECT_EQ(out.value, 1) << i;
      }
      const Vec2fx from = touch - d;
      const double fromDepth = game_test::depthIn(*k.shape, from.x / 4096.0, from.y / 4096.0, r / 4096.0);
      const bool fromAbove = k.shape != &paddle || from.y < 0;
      if (fromDepth < -1.0 / 4096 && depth > 1.0 / 4096 && fromAbove) {
        // From clear of it to a step's end just within reach.
        ++ends;
        ASSERT_TRUE(k.shape->sweep(from, r, d, out)) << i << " from " << from.x << "," << from.y << " d " << d.x << "," << d.y;
        EXPECT_GE(out.value, 1) << i;
        EXPECT_LE(out.value, 4096) << i;
      }
    }
    EXPECT_GT(ends, 300);
    EXPECT_GT(starts, 100);
  }
}
