// Playing a board without a window: a scripted host, boards built in memory, and a player
// whose paddle follows the ball with an offset drawn from the game's random source.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"

namespace Brixel {

// Pointer, keys and the clock as a script sets them; one tick is 1/60 s.
class ScriptedHost : public GameHost {
 public:
  uint64_t microseconds() override { return now; }
  bool cursor(int& x, int& y) override {
    if (!hasCursor) return false;
    x = cursorX;
    y = cursorY;
    return true;
  }
  bool windowWidth(int& width) override {
    width = window;
    return hasCursor;
  }
  bool pointerMoved() override { return cursorX != prevX || cursorY != prevY; }
  int pointerButtons() override { return buttons; }
  int prevPointerButtons() override { return prevButtons; }
  bool keyDown(uint32_t code) override { return code < 256 && keys[code]; }
  bool wasKeyDown(uint32_t code) override { return code < 256 && prevKeys[code]; }
  void playSound(int index) override { sounds.push_back(index); }

  // The current state becomes the previous one and the clock moves by one tick: 1/60 s,
  // exact over every three ticks (16667, 16667, 16666 microseconds).
  void step() {
    prevX = cursorX;
    prevY = cursorY;
    prevButtons = buttons;
    for (int i = 0; i < 256; ++i) prevKeys[i] = keys[i];
    now += ++steps % 3 == 0 ? 16666 : 16667;
  }
  // Puts the cursor where the paddle's centre lands on x (board units) at 1280x720.
  void pointAt(float x);

  uint64_t now = 0;
  uint64_t steps = 0;
  bool hasCursor = true;
  int cursorX = 640, cursorY = 360, prevX = 640, prevY = 360;
  int window = 1280;
  int buttons = 0, prevButtons = 0;
  bool keys[256] = {}, prevKeys[256] = {};
  std::vector<int> sounds;
};

struct BoardSpec {
  uint32_t seed = 1;
  int bricks = 60;       // how many bricks, roughly, laid in rows from the top
  bool stacks = true;    // some bricks carry a second one above them
  bool thinBars = true;  // some bricks are 0.2 thick bars
};

// A board of squares, circles and bars from the seed, in the board's upper part.
std::unique_ptr<MapInfo> buildBoard(const BoardSpec& spec);
// A copy of a board: its records, its bricks (shapes cloned), world and variant.
std::unique_ptr<MapInfo> copyBoard(const MapInfo& map);
// A brick of element id at (x, y) as a map file would give it.
std::unique_ptr<Brick> makeMapBrick(int element, float x, float y, float z = 0, float sink = 0.5f);
// Sets up a game with map 1 := board and four worlds without models.
void installBoard(game_Brixel_Base& game, std::unique_ptr<MapInfo> board);

// A hash of everything that moves: bodies, bricks, score, lives, counters, the paddle.
uint64_t stateHash(const game_Brixel_Base& game);

// A capsule the script drops: at the start of tick (0 the first), of type, from (x, y).
struct ScriptedDrop {
  int tick = 0;
  int type = 0;
  float x = 0, y = 0;
};

struct PlayOptions {
  uint32_t seed = 1;
  int ticks = 6000;
  int hashEvery = 600;
  BoardSpec board;
  const MapInfo* map = nullptr;  // played (a copy) in place of the board built from `board`
  StepObserver* observer = nullptr;  // sees every movement of the bodies
  float speed = 0;  // ball speed override (0 keeps 6.0)
  // The paddle goes for a falling capsule that reaches it before any falling ball.
  bool catchCapsules = false;
  // The offsets stay within 0.8 of the paddle's half width, as a careful player's, so
  // that few balls are lost.
  bool carefulAim = false;
  // While a weapon is armed: fire is clicked every fireEvery ticks for rockets and the
  // laser, and held for the machine gun.
  bool fireWeapons = false;
  int fireEvery = 12;
  std::vector<ScriptedDrop> drops;
};

struct PlayReport {
  // "tick N hash H", then the final line; with capsules or weapons in the script also a
  // line "caught T T ... rockets R laser L pairs P" before it.
  std::vector<std::string> lines;
  int score = 0, lives = 0, bricksLeft = 0, ticks = 0;
  bool ended = false;
  std::vector<int> caught;  // capsule types, in the order caught
  int rockets = 0, laserShots = 0, bulletPairs = 0;
  std::vector<std::pair<int, int>> sounds;  // (tick, effect index) of every sound played
};

// Plays one board from reset to its end or to the tick limit. Each tick the paddle aims
// at the lowest falling ball plus an offset (or, when asked, at a capsule that comes
// first, with no offset): the first from the seed, each later one from the game's random
// source as a ball starts to fall towards the paddle, so the exit angles vary and a run
// cannot bounce on one point of the paddle for ever. Fire is clicked while the ball is
// held, and for the weapons when asked. observe (optional) sees the game after every frame.
PlayReport play(const PlayOptions& options, const std::function<void(game_Brixel_PC&)>& observe = {});

}  // namespace Brixel
