// The things on the board: bricks (map bricks, walls, the paddle, the protective wall)
// and moving bodies (balls, capsules, bullets, rockets).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/fx_vector.h"
#include "game/part_mask.h"
#include "game/shape.h"

namespace Brixel {

struct TriggerAnim {
  int elementId = 0;
  int32_t fraction = 0;
  int32_t interval = 0;
  int frameCount = 50;
  int32_t frame = 0;
  int32_t timer = 0;
  bool active = false;
};

struct Brick {
  std::unique_ptr<Shape> shape;
  int hits = 0;
  bool nonTarget = false;
  float sinkDepth = 0;
  float z = 0;
  PartMask mask;
  std::vector<Brick*> attached;  // bricks resting on this one (not owned)
  bool solid = false;
  bool deflecting = false;
  float angle = 0;
  bool bridging = false;
  TriggerAnim* triggerAnim = nullptr;
  bool animating = false;
  int index = -1;

  Brick() = default;
  Brick(const Brick& o);
  Brick& operator=(const Brick&) = delete;

  // Only bricks in the board plane collide.
  bool inPlane() const { return std::fabs(z) <= 0.0001f; }
  // Moves this brick and everything resting on it by dz.
  void lowerBrick(float dz);
};

struct Ball {
  Vec2fx p, prev, v;
  int32_t radius = 0;
  PartMask mask;
  int type = 0;  // 0 ball, bullet or rocket; 1-20 a capsule of that bonus type
  bool bomb = false, stuck = false, projectile = false, inside = false;
  int32_t spin = 0;

  Ball(const Vec2fx& position, int32_t r, const Vec2fx& velocity)
      : p(position), prev(position), v(velocity), radius(r), mask(-1) {}
  BoxFx box() const { return bodyBox(p, radius); }
};

struct SinkingBrick {
  float target = 0, current = 0, speed = 0;
  Brick* brick = nullptr;
};

// One brick of a map file as the preload keeps it: what starting the map builds the brick
// from (map_file.h, buildMapBrick).
struct MapBrick {
  float x = 0, y = 0, z = 0;
  float angle = 0;
  float sinkDepth = 0;
  uint8_t element = 0;  // 0-74
  bool bridging = false;
};

// One board: the records of its file (one block per map, however many bricks), or template
// bricks built another way (headless boards, tests); starting the map builds the records'
// bricks, then copies the templates. World 0-3 and the board variant.
struct MapInfo {
  std::vector<MapBrick> records;
  std::vector<std::unique_ptr<Brick>> bricks;
  int world = 0;
  int variant = 0;

  size_t brickCount() const { return records.size() + bricks.size(); }
};

struct Explosion {
  int32_t x = 0, y = 0, z = 0;
  int32_t frame = 0;
  int32_t angle = 0;
  bool active = false;
  PartMask mask;
};

// Links every brick to the one it rests on (see the rule in board.cpp).
void linkStackedBricks(const std::vector<Brick*>& bricks);

}  // namespace Brixel
