// The gameplay's physics frame (also with falling capsules and a machine-gun burst), its
// shape queries and the headless player.
// A frame's cost is reported as "pct_frame": the percentage of a 60 Hz frame (16.7 ms) it
// takes (printed with SI prefixes: "110m" is 0.11 %).
// Baselines do the same work plainly in the same run: every ball swept against every
// brick with no box test, and the shape queries in double precision.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "game/headless.h"
#include "options/config.h"

using namespace Brixel;

namespace {

// bricks small bars on a grid over the upper board; hits high so that none goes.
std::unique_ptr<MapInfo> denseBoard(int count) {
  auto map = std::make_unique<MapInfo>();
  int cols = 28;
  for (int i = 0; i < count; ++i) {
    float x = -6.75f + 0.5f * static_cast<float>(i % cols);
    float y = -7.0f + 0.3f * static_cast<float>(i / cols);
    auto b = makeMapBrick(0, x, y);
    b->shape = std::make_unique<SegmentShape>(BoxF{x - 0.2f, y - 0.1f, 0.4f, 0.2f});
    b->hits = 1 << 30;
    map->bricks.push_back(std::move(b));
  }
  return map;
}

struct Scene {
  ScriptedHost host;
  Random random{3};
  game_Brixel_PC game{host};
  Scene(int balls, int bricks) {
    game.random = &random;
    installBoard(game, denseBoard(bricks));
    game.reset();
    game.introProgress = 100.0f;
    game.clearBodies();
    game.ballHeld = false;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-6.5f, 6.5f), a(-3.0f, -0.2f);
    for (int i = 0; i < balls; ++i) {
      float ang = a(rng);
      game.bodies.push_back(new Ball(Vec2fx::fromFloats(x(rng), 5.0f), 1433,
                                     Vec2fx::fromFloats(std::cos(ang) * 6.0f, std::sin(ang) * 6.0f)));
    }
  }
  // Balls that fell out come back in, so the load stays the same.
  void refill() {
    for (Ball* b : game.bodies)
      if (b->p.y > 20000) {
        b->p = Vec2fx::fromFloats(0.0f, 5.0f);
        b->v = Vec2fx::fromFloats(1.0f, -5.9f);
      }
    game.lives = 3;
    game.respawnCountdown = 0;
  }
};

void setFrameCounter(benchmark::State& state) {
  state.counters["pct_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsFrame(benchmark::State& state) {
  ConfigManager::instance().config().resolution = 1;
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int ticks = static_cast<int>(state.range(2));
  for (auto _ : state) {
    s.game.pendingTicks = ticks;
    s.game.advance();
    state.PauseTiming();
    s.refill();
    state.ResumeTiming();
  }
  setFrameCounter(state);
}

// The same frame's narrow phase done by brute force: every ball swept against every brick.
void BM_PhysicsFrameBaseline(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int32_t dt = state.range(2) == 1 ? 68 : 4096;
  for (auto _ : state) {
    int32_t best = 8192;
    for (int pass = 0; pass < 3; ++pass) {
      for (const Ball* b : s.game.bodies) {
        Vec2fx d(mulFx(b->v.x, dt), mulFx(b->v.y, dt));
        for (const Brick* k : s.game.liveBricks) {
          Contact c;
          if (k->shape->sweep(b->p, b->radius, d, c) && c.value > 0 && c.value < best) best = c.value;
        }
      }
    }
    benchmark::DoNotOptimize(best);
  }
  setFrameCounter(state);
}

void frameArgs(benchmark::internal::Benchmark* b) {
  for (int ticks : {1, 60})
    for (int balls : {1, 3, 10, 50})
      for (int bricks : {50, 300, 1000}) b->Args({balls, bricks, ticks});
  b->ArgNames({"balls", "bricks", "ticks"});
}

BENCHMARK(BM_PhysicsFrame)->Apply(frameArgs);
BENCHMARK(BM_PhysicsFrameBaseline)->Apply(frameArgs);

// ---- The same frame with 20 falling capsules and a machine-gun burst in flight ---------

// Capsules fall beside the paddle (never caught, so no effect changes the load) and 15
// pairs of bullets fly up the board; whatever fell out or hit a brick comes back.
struct BusyScene : Scene {
  static constexpr int kCapsules = 20, kPairs = 15;
  BusyScene(int balls, int bricks) : Scene(balls, bricks) { refill(); }
  static Vec2fx capsuleStart(int i) {
    float x = (i % 2 ? 2.0f : -2.0f) + (i % 2 ? 1.0f : -1.0f) * 0.45f * static_cast<float>(i / 2);
    return Vec2fx::fromFloats(x, -6.0f + 0.6f * static_cast<float>(i % 10));
  }
  void refill() {
    for (Ball* b : game.bodies)
      if (b->type == 0 && !b->projectile && b->p.y > 20000) {
        b->p = Vec2fx::fromFloats(0.0f, 5.0f);
        b->v = Vec2fx::fromFloats(1.0f, -5.9f);
      }
    // Capsules go back up before they reach the paddle's line or leave the board.
    int i = 0;
    for (Ball* c : game.capsules)
      if (c->p.y > 28000) c->p = capsuleStart(i++ % kCapsules);
    for (int k = static_cast<int>(game.capsules.size()); k < kCapsules; ++k)
      game.spawnCapsule(2 + k % 17, capsuleStart(k));
    int bullets = 0;
    for (const Ball* b : game.bodies) bullets += b->projectile;
    for (int k = bullets / 2; k < kPairs; ++k) {
      float y = 7.0f - 0.8f * static_cast<float>(k);
      game.fireBullet(Vec2fx::fromFloats(-0.24f, y), true);
      game.fireBullet(Vec2fx::fromFloats(0.24f, y), false);
    }
    host.sounds.clear();
    game.lives = 3;
    game.respawnCountdown = 0;
  }
};

void BM_PhysicsFrameCapsulesBurst(benchmark::State& state) {
  ConfigManager::instance().config().resolution = 1;
  BusyScene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int ticks = static_cast<int>(state.range(2));
  for (auto _ : state) {
    s.game.pendingTicks = ticks;
    s.game.advance();
    state.PauseTiming();
    s.refill();
    state.ResumeTiming();
  }
  setFrameCounter(state);
}

// Brute force over the same bodies: balls and bullets against every brick three times,
// capsules against the paddle's box and moved.
void BM_PhysicsFrameCapsulesBurstBaseline(benchmark::State& state) {
  BusyScene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int32_t dt = state.range(2) == 1 ? 68 : 4096;
  for (auto _ : state) {
    int32_t best = 8192;
    for (int pass = 0; pass < 3; ++pass) {
      for (const Ball* b : s.game.bodies) {
        if (b->type != 0) continue;
        Vec2fx d(mulFx(b->v.x, dt), mulFx(b->v.y, dt));
        for (const Brick* k : s.game.liveBricks) {
          Contact c;
          if (k->shape->sweep(b->p, b->radius, d, c) && c.value > 0 && c.value < best) best = c.value;
        }
      }
    }
    BoxFx paddle = s.game.paddle->shape->box();
    int caught = 0;
    for (Ball* c : s.game.capsules) {
      caught += BoxFx::intersects(paddle, c->box());
      c->prev = c->p;
      c->p.y += mulFx(c->v.y, dt);
    }
    for (Ball* c : s.game.capsules) c->p = c->prev;
    benchmark::DoNotOptimize(best);
    benchmark::DoNotOptimize(caught);
  }
  setFrameCounter(state);
}

void busyArgs(benchmark::internal::Benchmark* b) {
  for (int ticks : {1, 60})
    for (int balls : {1, 10})
      for (int bricks : {300, 1000}) b->Args({balls, bricks, ticks});
  b->ArgNames({"balls", "bricks", "ticks"});
}

BENCHMARK(BM_PhysicsFrameCapsulesBurst)->Apply(busyArgs);
BENCHMARK(BM_PhysicsFrameCapsulesBurstBaseline)->Apply(busyArgs);

// ---- Shape queries per call --------------------------------------------------------

struct Query {
  Vec2fx p, d;
};

std::vector<Query> queries() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-2, 2), ang(-3.1f, 3.1f);
  std::vector<Query> q;
  for (int i = 0; i < 1024; ++i) {
    float a = ang(rng);
    q.push_back({Vec2fx::fromFloats(pos(rng), pos(rng)), Vec2fx::fromFloats(std::cos(a) * 0.1f, std::sin(a) * 0.1f)});
  }
  return q;
}

void BM_SegmentSweep(benchmark::State& state) {
  SegmentShape s(BoxF{-0.5f, -0.5f, 1.0f, 1.0f});
  auto q = queries();
  size_t i = 0;
  for (auto _ : state) {
    Contact c;
    const Query& x = q[i++ & 1023];
    benchmark::DoNotOptimize(s.sweep(x.p, 1433, x.d, c));
  }
}
BENCHMARK(BM_SegmentSweep);

void BM_CircleSweep(benchmark::State& state) {
  CircleShape s(0, 0, 0.5f);
  auto q = queries();
  size_t i = 0;
  for (auto _ : state) {
    Contact c;
    const Query& x = q[i++ & 1023];
    benchmark::DoNotOptimize(s.sweep(x.p, 1433, x.d, c));
  }
}
BENCHMARK(BM_CircleSweep);

void BM_SegmentOverlap(benchmark::State& state) {
  SegmentShape s(BoxF{-0.5f, -0.5f, 1.0f, 1.0f});
  auto q = queries();
  size_t i = 0;
  for (auto _ : state) {
    Contact c;
    benchmark::DoNotOptimize(s.overlap(q[i++ & 1023].p, 1433, c));
  }
}
BENCHMARK(BM_SegmentOverlap);

// Baseline: a circle swept against a box (four offset faces and four corners) in doubles.
void BM_SweepBaselineDouble(benchmark::State& state) {
  auto q = queries();
  size_t i = 0;
  for (auto _ : state) {
    const Query& x = q[i++ & 1023];
    double px = x.p.x / 4096.0, py = x.p.y / 4096.0, dx = x.d.x / 4096.0, dy = x.d.y / 4096.0, r = 0.35;
    double best = 2;
    for (double fy : {-0.5 - r, 0.5 + r})
      if (dy != 0) {
        double t = (fy - py) / dy, hx = px + dx * t;
        if (t >= 0 && t <= 1 && hx >= -0.5 && hx <= 0.5 && t < best) best = t;
      }
    for (double fx : {-0.5 - r, 0.5 + r})
      if (dx != 0) {
        double t = (fx - px) / dx, hy = py + dy * t;
        if (t >= 0 && t <= 1 && hy >= -0.5 && hy <= 0.5 && t < best) best = t;
      }
    for (double cx : {-0.5, 0.5})
      for (double cy : {-0.5, 0.5}) {
        double ox = px - cx, oy = py - cy, a = dx * dx + dy * dy, b = 2 * (ox * dx + oy * dy), c = ox * ox + oy * oy - r * r;
        double disc = b * b - 4 * a * c;
        if (disc >= 0) {
          double t = (-b - std::sqrt(disc)) / (2 * a);
          if (t >= 0 && t <= 1 && t < best) best = t;
        }
      }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_SweepBaselineDouble);

// ---- The headless player ------------------------------------------------------------

// "sim_s_per_s": simulated seconds per second of processor time.
void BM_HeadlessPlayer(benchmark::State& state) {
  int ticks = 0;
  for (auto _ : state) {
    PlayOptions o;
    o.seed = o.board.seed = 7;
    o.ticks = 3600;
    o.hashEvery = 0;
    ticks += play(o).ticks;
  }
  state.counters["sim_s_per_s"] = benchmark::Counter(ticks / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessPlayer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
