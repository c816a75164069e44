/*
 * Runs a game from loading to its result, keeping the clock apart from the movement. tick reads
 * input, steps timers and adds to pendingTicks; advance later turns the ticks gathered since the
 * last frame into one 20.12 time step for animations and simulation, and draw shows the outcome.
 * reset rebuilds all play state: startMap lays the bricks, walls, paddle and ball follow, and a
 * waiting snapshot is applied last. startMap only reads mapTable and worldAssets, so both must be
 * filled before a reset. Input and HUD are virtual hooks that the mouse and keyboard class fills
 * in.
 */
#include "game/game.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/irender.h"
#include "game/map_file.h"
#include "game/trigger_anims.h"
#include "options/config.h"

using Brixel::Ball;
using Brixel::Brick;
using Brixel::Vec2fx;

namespace {

// The numbers are layer numbers for PartMask, looked up by name through part(); the drawing code
// also uses 6, 8 and 10 directly for the mounted weapons, so those must change together.
const std::pair<const char*, int> kPartTable[] = {
    {"board_bg_start", 0},         {"board_bg_count", 4},          {"board_border_start", 4},
    {"board_border_count", 4},     {"ball_normal_small", 17},      {"ball_normal_normal", 12},
    {"ball_normal_big", 16},       {"ball_spike", 13},             {"ball_super", 14},
    {"ball_bomb", 15},             {"paddle_normal_small", 0},     {"paddle_normal_normal", 1},
    {"paddle_normal_big", 2},      {"paddle_magn_small", 3},       {"paddle_magn_normal", 4},
    {"paddle_magn_big", 5},        {"weapon_rocket", 6},           {"weapon_rocket_ammo", 39},
    {"weapon_mgun", 10},           {"weapon_mgun_ammo", 11},       {"wall_DS", 37},
    {"wall_PC", 38},               {"weapon_laser", 8},            {"weapon_laser_ammo", 9},
    {"bonus_normal_ball", 18},     {"bonus_three_balls", 19},      {"bonus_spike_ball", 20},
    {"bonus_super_ball", 21},      {"bonus_bomb", 22},             {"bonus_bigger_balls", 23},
    {"bonus_smaller_balls", 24},   {"bonus_faster_balls", 25},     {"bonus_slower_balls", 26},
    {"bonus_wider_paddle", 27},    {"bonus_narrower_paddle", 28},  {"bonus_magnet_paddle", 29},
    {"bonus_rocket_launcher", 30}, {"bonus_laser", 31},            {"bonus_machine_gun", 32},
    {"bonus_wall", 33},            {"bonus_shake", 34},            {"bonus_end_level", 35},
    {"bonus_score", 36},           {"bonus_life", 40},
};

const char* const kSoundNames[] = {"basketballBounce", "collision", "combo",  "shot",      "explosion",
                                   "boing",            "break",     "match",  "score",     "cash",
                                   "gun_armata",       "gun_med",   "gun_small"};

template <typename T>
void eraseValue(std::vector<T*>& list, T* value) {
  // Takes out every entry equal to value and frees nothing. With a null value it closes the gaps
  // in a list.
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

game_Brixel_Base::game_Brixel_Base(Brixel::GameHost& h) : host(h) {}

game_Brixel_Base::~game_Brixel_Base() {
  clearBricks();
  clearBodies();
}

// ---- Life cycle --------------------------------------------------------------------

void game_Brixel_Base::load() {
  Oz3::gDebug << "load()\n";
  startLives = 3;
  sunModel = host.loadModel("Data/sun.3dn");
  fxModel = host.loadModel("Data/fx.3dn");
  // No map has world -1, so the next startMap takes its world's assets afresh.
  loadedWorld = -1;
  host.loadSounds(kSoundNames, 13);
  loadHudIcons();
}

void game_Brixel_Base::destroy() {
  Oz3::gDebug << "destroy()\n";
  // The bricks still sinking are freed as well as the live ones.
  clearBricks();
  clearBodies();
  capsules.clear();
  unloadHudIcons();
  host.unloadModel(sunModel);
  host.unloadModel(fxModel);
  sunModel = fxModel = nullptr;
  host.unloadSounds();
  releaseWorldAssets();
  // Without this a later startMap of the same world would skip the copy and leave the world's
  // model pointers aimed at released models.
  loadedWorld = -1;
  host.stopMusic();
}

void game_Brixel_Base::setup(const GameSetup& s, const std::vector<std::string>&) { mapIndex = s.mapIndex; }

int game_Brixel_Base::setMap(int world, int map, bool restart) {
  // Maps are numbered from 1 in blocks of 250: world 1 map 1 is 1, world 2 map 1 is 251, and world
  // 4 map 251 is 1001.
  mapIndex = world * 250 - 250 + map;
  if (restart) reset();
  return mapIndex;
}

bool game_Brixel_Base::nextMap(int world, int map, int& outWorld, int& outMap) {
  // World 4 alone has a map 251, and it is the last one. After it the outputs are left untouched
  // and the answer is false.
  if (world == 4 && map == 251) return false;
  if (map < 250) {
    outWorld = world;
    outMap = map + 1;
  } else if (world == 4) {
    outWorld = 4;
    outMap = 251;
  } else {
    outWorld = world + 1;
    outMap = 1;
  }
  return true;
}

void game_Brixel_Base::getResult(GameResult& result) {
  // While play goes on the caller's result is not written at all.
  if (!ended) return;
  result.lost = lives == 0 ? 1 : 0;
  result.seconds = static_cast<float>(seconds);
  result.endText = Brixel::lookupText(lives == 0 ? "brx_end_game_over" : "brx_end_completed_map");
}

bool game_Brixel_Base::isFinished() {
  if (!ended) return false;
  // The end is held back until the last explosion has run out. Explosions move on in advance, so
  // frames must keep coming after ended is set, or this never turns true.
  for (const auto& e : explosions)
    if (e.active) return false;
  return true;
}

void game_Brixel_Base::reset() {
  Oz3::gDebug << "reset()\n";
  buildPartTable();
  buildBonusTable();
  score = 0;
  superBall = spikeBall = magneticPaddle = false;
  rocketArmed = laserArmed = machineGunArmed = false;
  rockets = laserShots = bullets = 0;
  cameraShake = false;
  dropChance = 70;
  capsuleVelocity = {0, 12288};
  activeEffects.clear();
  caughtCapsules.clear();
  capsules.clear();
  sinkingAnims.clear();
  laserBeams.clear();
  ballRadius = 1433;
  ballSpeed = 24576;
  paddleWidth = 8192;
  playStart = host.microseconds();
  markHudDirty();
  clearBricks();
  clearBodies();
  // Nothing may point into the board that is gone.
  wallActive = false;
  wallBrick = nullptr;
  paddle = nullptr;
  // The colours of the loaded world stay while the next board is of the same world;
  // startMap reloads them only on a change of world.
  const Brixel::MapInfo* entry = mapIndex >= 1 && mapIndex <= static_cast<int>(mapTable.size())
                                     ? mapTable[mapIndex - 1].get()
                                     : nullptr;
  if (!entry || entry->world != loadedWorld) explosionColours.assign(kColourCount, 0);
  startMap(mapIndex, useDsData(), previewMode);
  // This must follow startMap, which sets the worldBackgrounds that the camera is read from.
  takeGameCamera();
  view.shakeTime = 0;
  view.shakeStopRequested = false;
  createWalls();
  createPaddle(0);
  ballPart = part("ball_normal_normal");
  spawnBall();
  animTime = 0;
  resetHud();
  for (auto& e : explosions) e = Brixel::Explosion{};
  nextExplosion = 0;
  lives = startLives;
  ballHeld = true;
  ended = false;
  // Far above the limit of 600 in tick, so the first tick with few enough bricks left drops the
  // end-level capsule at once.
  endLevelCounter = 1000000;
  ticksSinceDrop = respawnCountdown = pendingTicks = subSecondTicks = seconds = 0;
  effectTickCounter = 0;
  frameStep = 0;
  onStatsChanged();
  // From 1.0 in steps of 0.5, the intro takes 198 ticks to reach 100, about 3.3 seconds at 60 Hz.
  introProgress = 1.0f;
  removedBricks.clear();
  // Last, because the snapshot needs the numbered bricks of startMap and its score must replace
  // the 0 set above.
  applyPendingSnapshot();
}

bool game_Brixel_Base::startMap(int index, bool, bool preview) {
  Oz3::gDebug << "Loading map... ";
  // An index outside the table, or an empty entry, gives a board without map bricks, treated as
  // world 0.
  const Brixel::MapInfo* entry =
      index >= 1 && index <= static_cast<int>(mapTable.size()) ? mapTable[index - 1].get() : nullptr;
  if (entry) {
    Brixel::buildMapBricks(*entry, liveBricks);
    if (!preview) Brixel::linkStackedBricks(liveBricks);
  }
  Oz3::gDebug << "Done.\n";
  int world = entry ? entry->world : 0;
  // The models and animations are copied only on a change of world; on the same world the ones
  // already held stay in use.
  if (world != loadedWorld) {
    if (world < 0 || world >= static_cast<int>(worldAssets.size())) return false;
    const Brixel::WorldAssets& w = worldAssets[world];
    worldBackgrounds = w.backgrounds;
    worldElements = w.elements;
    worldBoards = w.boards;
    loadedWorld = world;
    Oz3::gDebug << "Loading trigger anims... " << (w.hasAnims ? "OK!\n" : "FAILED!\n");
    if (w.hasAnims) triggerAnims = w.anims;
    Oz3::gDebug << "Loading explosion colors... " << (w.hasColours ? "OK!\n" : "FAILED!\n");
    if (w.hasColours) {
      explosionColours.assign(kColourCount, 0);
      for (size_t i = 0; i < w.colours.size() && i < kColourCount; ++i) explosionColours[i] = w.colours[i];
    }
  }
  int v = entry ? entry->variant : 0;
  // Three layers are shown for each variant, four apart: variant 2 shows 2, 6 and 10.
  boardMask = Brixel::PartMask(v);
  boardMask.set(v + 4);
  boardMask.set(v + 8);
  if (!preview) Brixel::linkTriggerAnims(triggerAnims, liveBricks);
  // The index is the brick's place in the list, which is what a snapshot's ids refer to.
  for (size_t i = 0; i < liveBricks.size(); ++i) liveBricks[i]->index = static_cast<int>(i);
  return true;
}

void game_Brixel_Base::applyPendingSnapshot() {
  if (pendingSnapshot) {
    LevelModeSnapshot::apply(*pendingSnapshot, *this);
    pendingSnapshot = nullptr;
  }
  // Null entries go only after the snapshot has been applied. Closing the gaps earlier would shift
  // bricks away from their numbers, and the index test in apply would then skip them.
  eraseValue(liveBricks, static_cast<Brick*>(nullptr));
}

void LevelModeSnapshot::capture(LevelModeSnapshot& s, const game_Brixel_Base& game) {
  // Ids beyond kMaxIds are dropped, so a longer list is kept only in its first part.
  s.count = static_cast<uint32_t>(std::min<size_t>(game.removedBricks.size(), kMaxIds));
  std::copy_n(game.removedBricks.begin(), s.count, s.ids.begin());
  s.score = static_cast<uint32_t>(game.score);
}

void LevelModeSnapshot::apply(const LevelModeSnapshot& s, game_Brixel_Base& game) {
  // The stored count is limited again here, so that a snapshot with a larger count cannot read
  // past the ids array.
  uint32_t count = std::min(s.count, kMaxIds);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = s.ids[i];
    if (id >= game.liveBricks.size()) continue;
    Brick* b = game.liveBricks[id];
    // A snapshot names target bricks of the map only: an index that lands on a wall, the
    // paddle or any other brick that play never destroys is skipped.
    if (!b || b->nonTarget || b->index != static_cast<int>(id)) continue;
    game.destroyBrick(b, true);
  }
  // Set after the loop, so it stands whatever destroying the bricks did to the score.
  game.score = static_cast<int>(s.score);
}

void game_Brixel_Base::buildPartTable() {
  partIndex.clear();
  for (const auto& [name, index] : kPartTable) partIndex[name] = index;
}

int game_Brixel_Base::part(const char* name) const {
  auto it = partIndex.find(name);
  return it == partIndex.end() ? -1 : it->second;
}

// The top centre of the board; the falling-capsule rules do not apply here.
void game_Brixel_Base::dropEndLevelCapsule() {
  int32_t width = kBoardWidth;
  getBoardWidth(width);
  // y grows downwards, so the top is negative: a width of 61440 gives -30720, or 7.5 units above
  // the centre.
  spawnCapsule(19, Vec2fx(0, -width / 2));
}

void game_Brixel_Base::catchCapsule(Ball* capsule) {
  if (!capsule) return;
  int type = capsule->type;
  auto d = bonusDurations.find(type);
  int duration = d == bonusDurations.end() ? 0 : d->second;
  if (duration != 0) {
    // Catching a type that is already running restarts its time instead of adding a second entry.
    // A type with no duration, or 0, gets no timer but is still applied below.
    auto it = std::find_if(activeEffects.begin(), activeEffects.end(),
                           [type](const auto& e) { return e.first == type; });
    if (it != activeEffects.end())
      it->second = duration;
    else
      activeEffects.emplace_back(type, duration);
  }
  caughtCapsules.push_back(type);
  applyEffect(type);
  markHudDirty();
  showBonusNotice(type);
}
// ---- The frame ---------------------------------------------------------------------

void game_Brixel_Base::tick() {
  pollPointer();
  // During the intro nothing else counts: no seconds, no pending ticks, no input. The pointer is
  // polled before this so that its last position keeps up.
  if (introProgress < 100.0f) {
    introProgress = std::min(introProgress + 0.5f, 100.0f);
    return;
  }
  ++subSecondTicks;
  ++pendingTicks;
  while (subSecondTicks >= 60) {
    subSecondTicks -= 60;
    ++seconds;
    onStatsChanged();
  }
  expireNotice();
  if (!ended && respawnCountdown <= 0) {
    // The press that releases the held ball is used up here; weapons need a new press.
    if (ballHeld) {
      if (firePressed()) {
        ballHeld = false;
        releaseBalls();
      }
    } else if (firePressed()) {
      if (magneticPaddle) releaseBalls();
      fireWeapons();
    } else if (fireHeld()) {
      fireMachineGun();
    }
    steerPaddle();
  }
  // The counter passes 60 on the 61st tick and starts again at 0, so that is the spacing of the
  // effect timers.
  if (++effectTickCounter > 60) {
    tickEffectTimers();
    markHudDirty();
    effectTickCounter = 0;
  }
  // With 30 target bricks or fewer a capsule falls at once, then again every 601 ticks while this
  // holds. The counter stands still when there are more bricks.
  if (countTargetBricks() < 31 && lives > 0) {
    if (++endLevelCounter > 600) {
      endLevelCounter = 0;
      dropEndLevelCapsule();
    }
  }
  // Counts down only while positive, so the new ball appears once, on the tick that reaches 0.
  // Until then the test above blocks steering and firing.
  if (respawnCountdown > 0 && --respawnCountdown == 0) {
    ballHeld = true;
    spawnBall();
  }
  ++ticksSinceDrop;
}

void game_Brixel_Base::advance() {
  if (previewMode) return;
  // One frame plays at most a second; ticks beyond 60 are dropped, not saved, so a long stall
  // cannot cause one huge step. Two ticks give a step of 136, about 1/30.
  int ticks = std::min(pendingTicks, 60);
  pendingTicks = 0;
  frameStep = Brixel::toFixed(static_cast<float>(ticks) / 60.0f);
  updateAnimations(frameStep);
  // The shake swings with play only: once the game has ended the shell ticks it no more,
  // so the effect's timer would never ask it to stop, and it freezes where it is.
  if (!ended) {
    contactsThisFrame = 0;
    simulate(frameStep, 0);
    removeLostBodies();
    keepBodiesInBoard();
    if (!ended) spinBalls(frameStep);
    updateLaserBeams(frameStep);
    updateCameraShake(frameStep);
  }
}

void game_Brixel_Base::draw() {
  if (previewMode) {
    int32_t width = kBoardWidth;
    getBoardWidth(width);
    setOrbitCamera(0, Brixel::toFloat(width) * 0.75f, -55.0f);
  }
  drawScene(previewMode ? 1 : 2);
  if (!previewMode) afterFrame();
}

void game_Brixel_Base::advanceAndDraw() {
  advance();
  draw();
}

void game_Brixel_Base::drawToTarget(Oz3::Bitmap* target, int) {
  // Without a render facade (headless) the thumbnail pass only runs the frame.
  if (Oz3::gRender) Oz3::gRender->BeginBitmapFrame(target);
  advanceAndDraw();
  if (Oz3::gRender) Oz3::gRender->FinishFrame(true, true, 1, false);
}

void game_Brixel_Base::updateAnimations(int32_t dt) {
  updateSinking(dt);
  // 30 animation frames per second: a step of 4096 adds 122880, which is 30.0.
  animTime += Brixel::mulFx(dt, 30 * 4096);
  updateExplosions(dt);
  Brixel::updateTriggerAnims(dt, triggerAnims, liveBricks, *random);
}

void game_Brixel_Base::spawnExplosion(int32_t x, int32_t y, int32_t z, int p) {
  // The slots are used in a ring, so a sixth explosion takes the place of the oldest even if that
  // one is still playing.
  Brixel::Explosion& e = explosions[nextExplosion];
  nextExplosion = (nextExplosion + 1) % kExplosionCount;
  e = Brixel::Explosion{x, y, z, 0, (rand() % 360) * 4096, true, Brixel::PartMask(p)};
}

void game_Brixel_Base::updateExplosions(int32_t dt) {
  for (auto& e : explosions) {
    if (!e.active) continue;
    // 30 frames per second, played at 1.5 times: 45.
    e.frame += Brixel::mulFx(Brixel::mulFx(dt, 30 * 4096), 6144);
    // At 45 frames per second the 50 frames last about 1.1 seconds.
    if (e.frame >= 50 * 4096) e.active = false;
  }
}

void game_Brixel_Base::spinBalls(int32_t dt) {
  for (Ball* b : bodies) {
    if (b->type != 0 || b->stuck || b->projectile) continue;
    // Five degrees for each unit travelled: a ball at speed 6.0 turns 30 degrees in a step of 1.0.
    // The wrap at 360 below keeps the sum from growing out of range.
    int32_t roll = Brixel::mulFx(Brixel::mulFx(b->v.length(), 5 * 4096), dt);
    b->spin = Brixel::toFixed(std::fmod(Brixel::toFloat(b->spin + roll), 360.0f));
  }
}

// ---- The PC game ---------------------------------------------------------------------

int game_Brixel_PC::setMap(int world, int map, bool restart) { return game_Brixel_Base::setMap(world, map, restart); }

void game_Brixel_PC::pollPointer() {
  int x, y;
  if (!host.cursor(x, y)) return;
  // lastCursor is updated during the intro too, but no delta is made, so mouse travel from that
  // time does not reach the paddle as one jump.
  if (introProgress >= 100.0f) {
    pointerDelta[0] = x - lastCursor[0];
    pointerDelta[1] = y - lastCursor[1];
  }
  lastCursor[0] = x;
  lastCursor[1] = y;
}

void game_Brixel_PC::saveCursorPos() {
  int x, y;
  // Makes the present position the new base without a delta, so the next poll measures only
  // movement made after this call.
  if (host.cursor(x, y)) {
    lastCursor[0] = x;
    lastCursor[1] = y;
  }
}

bool game_Brixel_PC::firePressed() {
  // True only on the change from up to down, for the button or the key; fireHeld is the test for a
  // lasting press.
  bool click = (host.pointerButtons() & 1) && !(host.prevPointerButtons() & 1);
  return click || (host.keyDown(32) && !host.wasKeyDown(32));
}

bool game_Brixel_PC::fireHeld() { return (host.pointerButtons() & 1) || host.keyDown(32); }

bool game_Brixel_PC::getPointerDelta(int& x, int& y) {
  // With no movement x and y are left as the caller set them, and the answer is still true, so the
  // caller must give them a start value.
  if (pointerDelta[0] != 0 || pointerDelta[1] != 0) {
    x = pointerDelta[0];
    y = pointerDelta[1];
  }
  return true;
}

gameTemplate* createGame() {
  auto* game = new game_Brixel_PC();
  // Only the shared assets are loaded here; there is no board to play until reset has run.
  game->load();
  return game;
}
