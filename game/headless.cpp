/*
 * Plays a board without a window and boils the run down to lines, counters and hashes that can be
 * compared between runs. A board is built from a seed or copied, installed into the game, and then
 * played in a loop that steps the host, drops capsules, sets cursor and buttons, runs the game and
 * collects its sounds. The random numbers come from seeded generators, so the number and order of
 * draws are part of the result: one draw more or less changes what follows.
 */
#include "game/headless.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "options/config.h"

namespace Brixel {

// Maps board x from -7.5 to 7.5 onto 979 pixels that begin at pixel 152, rounding by adding a
// half. For x = 0 this is 489.5 + 0.5 = 490, so the cursor goes to 642.
void ScriptedHost::pointAt(float x) {
  float px = (x + 7.5f) / 15.0f * 979.0f;
  cursorX = 152 + static_cast<int>(px + 0.5f);
}

std::unique_ptr<Brick> makeMapBrick(int element, float x, float y, float z, float sink) {
  auto b = std::make_unique<Brick>();
  if (element < 15) {
    b->shape = std::make_unique<SegmentShape>(BoxF{x - 0.5f, y - 0.5f, 1.0f, 1.0f});
  } else if (element < 30) {
    b->shape = std::make_unique<CircleShape>(x, y, 0.1f);
  } else if (element < 45) {
    b->shape = std::make_unique<CircleShape>(x, y, 0.5f);
  } else if (element < 60) {
    b->shape = std::make_unique<CircleShape>(x, y, 0.25f);
  } else {
    b->shape = std::make_unique<SegmentShape>(BoxF{x - 0.5f, y - 0.1f, 1.0f, 0.2f});
  }
  b->hits = 1;
  b->z = z;
  b->sinkDepth = sink;
  b->mask = PartMask(element);
  return b;
}

std::unique_ptr<MapInfo> buildBoard(const BoardSpec& spec) {
  auto map = std::make_unique<MapInfo>();
  // The product wraps modulo 2^32, which spreads neighbouring seeds far apart.
  Random r(spec.seed * 2654435761u + 7);
  // Cells 1.0 wide over 13 columns from y = -6.5 down to at most y = 3.5.
  int placed = 0;
  for (int row = 0; row < 11 && placed < spec.bricks; ++row) {
    for (int col = 0; col < 13 && placed < spec.bricks; ++col) {
      // About one cell in four stays empty.
      if (r.next() % 4 == 0) continue;
      float x = -6.0f + static_cast<float>(col);
      float y = -6.5f + static_cast<float>(row);
      int kind = r.next() % 10;
      // Half the kinds are squares, one in ten goes to each circle size, and the last two are
      // bars, or squares again without thinBars. Kind 7 with a next draw of 20 gives 45 + 5 = 50,
      // a circle of radius 0.25.
      int element = kind < 5 ? r.next() % 15 : kind < 6 ? 15 + r.next() % 15 : kind < 7 ? 30 + r.next() % 15
                  : kind < 8 ? 45 + r.next() % 15 : (spec.thinBars ? 60 + r.next() % 15 : r.next() % 15);
      map->bricks.push_back(makeMapBrick(element, x, y));
      ++placed;
      // Only full squares carry a second brick, placed at z 0.5. It counts towards the total, so
      // the limit is checked again before it is added.
      if (spec.stacks && element < 15 && r.next() % 5 == 0 && placed < spec.bricks) {
        map->bricks.push_back(makeMapBrick(r.next() % 15, x, y, 0.5f, 0.5f));
        ++placed;
      }
    }
  }
  // Fill up with squares below when the random gaps left too few.
  for (int i = 0; placed < spec.bricks; ++i, ++placed) {
    // Fourteen to a row, x from -6.5 to 6.5, each further row 0.25 higher on the board: i = 15
    // lands at (-5.5, 3.75).
    float x = -7.0f + 0.5f + static_cast<float>(i % 14);
    float y = 4.0f - 0.5f * static_cast<float>(i / 14) * 0.0f - static_cast<float>(i / 14) * 0.25f;
    auto b = makeMapBrick(60, x, y);
    // The standard bar is replaced by a smaller one, 0.9 by 0.1, so neighbours keep a gap of 0.1
    // across and 0.15 between rows.
    b->shape = std::make_unique<SegmentShape>(BoxF{x - 0.45f, y - 0.05f, 0.9f, 0.1f});
    map->bricks.push_back(std::move(b));
  }
  map->world = 0;
  map->variant = static_cast<int>(spec.seed % 4);
  return map;
}

std::unique_ptr<MapInfo> copyBoard(const MapInfo& map) {
  auto copy = std::make_unique<MapInfo>();
  copy->records = map.records;
  for (const auto& b : map.bricks) copy->bricks.push_back(std::make_unique<Brick>(*b));
  copy->world = map.world;
  copy->variant = map.variant;
  return copy;
}

// Takes ownership of the board and drops the maps the game had. play calls it before reset.
void installBoard(game_Brixel_Base& game, std::unique_ptr<MapInfo> board) {
  game.mapTable.clear();
  game.mapTable.push_back(std::move(board));
  game.worldAssets.assign(4, WorldAssets{});
  for (auto& w : game.worldAssets) {
    w.hasColours = true;
    w.colours.assign(75, 0);
  }
  game.mapIndex = 1;
}

namespace {

// Hashes in the manner of FNV-1a: xor in a byte, then multiply, wrapping at 64 bits. Bytes are
// taken by shifting, lowest first, so the machine's byte order does not matter.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (i * 8)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  // Hashes the exact bits, so even 0.0 and -0.0 differ.
  void addFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    add(bits);
  }
};

}  // namespace

// The order of the fields and of the containers' elements enters the result, so adding, removing
// or moving an add call changes the hashes, and stored ones no longer match.
uint64_t stateHash(const game_Brixel_Base& g) {
  Hasher h;
  for (int v : {g.score, g.lives, g.seconds, g.subSecondTicks, static_cast<int>(g.ended),
                static_cast<int>(g.ballHeld), g.respawnCountdown, g.ballRadius, g.ballSpeed})
    h.add(static_cast<uint32_t>(v));
  h.add(g.random->state());
  for (const Ball* b : g.bodies) {
    for (int32_t v : {b->p.x, b->p.y, b->v.x, b->v.y, b->radius, b->type, b->spin}) h.add(static_cast<uint32_t>(v));
    // Each flag has its own bit: a ball that is stuck and a bomb adds 1 + 4 = 5.
    h.add(b->stuck | b->inside << 1 | b->bomb << 2 | b->projectile << 3);
  }
  for (const Brick* k : g.liveBricks) {
    h.add(static_cast<uint32_t>(k->index));
    h.add(static_cast<uint32_t>(k->hits));
    h.addFloat(k->z);
    Vec2fx c = k->shape->center();
    h.add(static_cast<uint32_t>(c.x));
    h.add(static_cast<uint32_t>(c.y));
  }
  // Sinking bricks enter by their number alone.
  h.add(g.sinkingBricks.size());
  for (const auto& [type, value] : g.activeEffects) h.add(static_cast<uint32_t>(type) << 16 ^ static_cast<uint32_t>(value));
  for (int v : {g.paddleWidth, g.rockets, g.laserShots, g.bullets, g.dropChance, g.endLevelCounter}) h.add(static_cast<uint32_t>(v));
  h.add(g.superBall | g.spikeBall << 1 | g.magneticPaddle << 2 | g.rocketArmed << 3 | g.laserArmed << 4 |
        g.machineGunArmed << 5 | g.wallActive << 6 | g.cameraShake << 7);
  for (const LaserBeam& l : g.laserBeams) {
    h.add(static_cast<uint32_t>(l.x));
    h.add(static_cast<uint32_t>(l.time));
    h.add(l.fired);
  }
  return h.h;
}

PlayReport play(const PlayOptions& o, const std::function<void(game_Brixel_PC&)>& observe) {
  ConfigManager::instance().config().resolution = 1;
  // The host and the random source are declared before the game that refers to them, so they are
  // destroyed after it.
  ScriptedHost host;
  Random random(o.seed);
  game_Brixel_PC game(host);
  game.random = &random;
  game.observer = o.observer;
  installBoard(game, o.map ? copyBoard(*o.map) : buildBoard(o.board));
  game.reset();
  if (o.speed > 0) game.setBallSpeed(o.speed);
  // The offset from the ball, up to 1.5 either side: past the paddle's half width and the
  // ball's radius at times, so that balls are lost too. The first comes from the seed.
  Random script(o.seed * 2654435761u + 12345u);  // spread: nearby seeds start alike
  script.next();
  auto offsetFrom = [&](auto draw) {
    // A draw of 2250 gives 0.75. With carefulAim and a paddle 2.0 wide, that becomes 0.75 / 1.5 x
    // 0.8 x 2.0 / 2 = 0.4.
    const float offset = (static_cast<float>(draw % 3001) - 1500.0f) / 1000.0f;
    return o.carefulAim ? offset / 1.5f * 0.8f * toFloat(game.paddleWidth) / 2.0f : offset;
  };
  float offset = offsetFrom(script.next());
  const Ball* falling = nullptr;  // the aimed ball while it falls
  int approaches = 0;
  PlayReport report;
  const bool scripted = o.catchCapsules || o.fireWeapons || !o.drops.empty();
  // At least 2, because with 1 the button would be down on every tick and no new click would
  // begin.
  const int fireEvery = o.fireEvery > 1 ? o.fireEvery : 2;
  size_t heard = 0;
  int tick = 0;
  for (; tick < o.ticks && !game.isFinished(); ++tick) {
    // Must come before the new cursor and buttons are set, so that last tick's values become the
    // previous ones and movement and clicks can be seen.
    host.step();
    for (const ScriptedDrop& d : o.drops)
      if (d.tick == tick) game.spawnCapsule(d.type, Vec2fx::fromFloats(d.x, d.y));
    // The lowest ball falling towards the paddle, else the lowest ball.
    const Ball* aim = nullptr;
    for (const Ball* b : game.bodies) {
      if (b->type != 0 || b->projectile) continue;
      // y grows downwards, so v.y > 0 means falling and a larger p.y is lower. A falling ball
      // displaces a rising one wherever they are.
      if (!aim || (b->v.y > 0 && (aim->v.y <= 0 || b->p.y > aim->p.y))) aim = b;
    }
    // A capsule goes first when it reaches the paddle's line before that ball would.
    const Ball* capsule = nullptr;
    if (o.catchCapsules) {
      // Time to reach y = 7.5. Both uses check v.y > 0 first, which keeps the division from zero;
      // 1e9 stands for no falling ball, so a falling capsule then wins.
      auto arrival = [](const Ball* b) { return (7.5f - toFloat(b->p.y)) / toFloat(b->v.y); };
      float ballTime = aim && aim->v.y > 0 ? arrival(aim) : 1e9f;
      for (const Ball* c : game.capsules)
        if (c->v.y > 0 && arrival(c) < ballTime && (!capsule || arrival(c) < arrival(capsule))) capsule = c;
    }
    // Each later approach of a ball takes a new offset from the game's source.
    if (aim && aim->v.y > 0 && aim != falling) {
      if (approaches++ > 0) offset = offsetFrom(game.rand());
    }
    // Cleared while the aim rises, so the same ball coming down again counts as a new approach.
    falling = aim && aim->v.y > 0 ? aim : nullptr;
    if (capsule)
      host.pointAt(toFloat(capsule->p.x));
    else if (aim)
      host.pointAt(toFloat(aim->p.x) + offset);
    // Down on even ticks and up on odd ones, which makes each press a fresh click.
    host.buttons = game.ballHeld && (tick % 2 == 0) ? 1 : 0;
    if (o.fireWeapons && !game.ballHeld) {
      if (game.machineGunArmed)
        host.buttons = 1;
      else if (game.rocketArmed || game.laserArmed)
        host.buttons = tick % fireEvery == 0 ? 1 : 0;
    }
    game.tick();
    game.advanceAndDraw();
    if (observe) observe(game);
    // heard carries over between ticks, so each sound is reported once, under the tick in which it
    // was found.
    for (; heard < host.sounds.size(); ++heard) {
      report.sounds.emplace_back(tick, host.sounds[heard]);
      // The shot counters are derived from the effect indices, so renumbering the sounds means
      // changing these cases too.
      switch (host.sounds[heard]) {
        case 10: ++report.rockets; break;
        case 7: ++report.laserShots; break;
        case 12: ++report.bulletPairs; break;
        default: break;
      }
    }
    // Counts completed ticks: 600 gives lines at 600, 1200 and so on. The first test also keeps 0
    // out of the modulo.
    if (o.hashEvery > 0 && (tick + 1) % o.hashEvery == 0) {
      char line[64];
      std::snprintf(line, sizeof line, "tick %d hash %016" PRIx64, tick + 1, stateHash(game));
      report.lines.push_back(line);
    }
  }
  report.score = game.getScore();
  report.lives = game.getLives();
  report.bricksLeft = game.countTargetBricks();
  report.ticks = tick;
  report.ended = game.ended;
  report.caught = game.caughtCapsules;
  if (scripted) {
    std::string caught = "caught";
    for (int t : report.caught) {
      caught += ' ';
      caught += std::to_string(t);
    }
    char tail[96];
    std::snprintf(tail, sizeof tail, " rockets %d laser %d pairs %d", report.rockets, report.laserShots,
                  report.bulletPairs);
    report.lines.push_back(caught + tail);
  }
  char line[128];
  std::snprintf(line, sizeof line, "end tick %d score %d lives %d bricks %d", tick, report.score, report.lives,
                report.bricksLeft);
  report.lines.push_back(line);
  return report;
}

}  // namespace Brixel
