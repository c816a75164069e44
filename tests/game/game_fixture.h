// A game on a scripted host with its own random source and a board built by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/headless.h"
#include "options/config.h"

namespace game_test {

using namespace Brixel;

struct TestGame {
  ScriptedHost host;
  Random random{7};
  game_Brixel_PC game{host};

  TestGame() {
    ConfigManager::instance().config().resolution = 1;
    game.random = &random;
  }

  // Map 1 := the bricks; reset; the intro skipped.
  void start(std::vector<std::unique_ptr<Brick>> bricks, bool skipIntro = true) {
    auto map = std::make_unique<MapInfo>();
    map->bricks = std::move(bricks);
    installBoard(game, std::move(map));
    game.reset();
    if (skipIntro) game.introProgress = 100.0f;
  }

  // One update step and one frame.
  void frame() {
    host.step();
    game.tick();
    game.advanceAndDraw();
  }

  // Replaces the held ball by a free one.
  Ball* shoot(float x, float y, float vx, float vy) {
    game.clearBodies();
    game.ballHeld = false;
    Ball* b = new Ball(Vec2fx::fromFloats(x, y), game.ballRadius, Vec2fx::fromFloats(vx, vy));
    b->mask = PartMask(12);
    game.bodies.push_back(b);
    return b;
  }

  // Physics only, for a number of ticks.
  void advanceTicks(int ticks) {
    game.pendingTicks = ticks;
    game.advance();
  }

  int mapBrickCount() const {
    int n = 0;
    for (const Brick* b : game.liveBricks)
      if (b->index >= 0) ++n;
    return n;
  }
};

inline std::vector<std::unique_ptr<Brick>> bricks(std::initializer_list<Brick*> list) {
  std::vector<std::unique_ptr<Brick>> v;
  for (Brick* b : list) v.emplace_back(b);
  return v;
}

inline Brick* square(float x, float y, float z = 0, float sink = 0.5f) { return makeMapBrick(0, x, y, z, sink).release(); }
inline Brick* rect(float x, float y, float w, float h, float z = 0, float sink = 0.5f) {
  Brick* b = makeMapBrick(0, x, y, z, sink).release();
  b->shape = std::make_unique<SegmentShape>(BoxF{x - w / 2, y - h / 2, w, h});
  return b;
}

inline float degrees(const Vec2fx& v) { return static_cast<float>(v.angle()) / 4096.0f; }

}  // namespace game_test
