// The brick-breaking game behind the shell's game interface: the game object, its state,
// its life cycle and one frame of play (a 60 Hz tick and a per-frame advance).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_host.h"
#include "game/game_draw.h"
#include "game/game_records.h"
#include "game/hud.h"
#include "game/load_progress.h"
#include "game/map_file.h"
#include "game/random.h"

class GuiManager;
class game_Brixel_Base;

namespace Oz3 {
class Bitmap;
class Model;
}  // namespace Oz3

// What the shell knows of the game.
class gameTemplate {
 public:
  virtual void tick() = 0;
  virtual void advanceAndDraw() = 0;
  virtual void reset() = 0;
  virtual void load() = 0;
  virtual void destroy() = 0;
  virtual void reserved5() {}
  virtual void reserved6() {}
  virtual void drawToTarget(Oz3::Bitmap* target, int ignored) = 0;
  virtual void reserved8() {}
  virtual void setup(const GameSetup& setup, const std::vector<std::string>& strings) = 0;
  virtual void getResult(GameResult& result) = 0;
  virtual bool isFinished() = 0;
  virtual ~gameTemplate() = default;
};

namespace Brixel {

// A world's preloaded assets: its three scenes (null where no device loaded them), its
// timed brick animations and its explosion colours (75 entries).
struct WorldAssets {
  Oz3::Model* backgrounds = nullptr;
  Oz3::Model* elements = nullptr;
  Oz3::Model* boards = nullptr;
  bool ownsModels = false;  // made by the preload, deleted by the release
  bool hasAnims = false;
  std::vector<TriggerAnim> anims;
  bool hasColours = false;
  std::vector<int> colours;
};

// Sees every movement of the bodies inside a frame (tests check the paths).
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  virtual void beforeMove(const game_Brixel_Base& game) = 0;
  virtual void afterMove(const game_Brixel_Base& game) = 0;
};

}  // namespace Brixel

class game_Brixel_Base : public gameTemplate {
 public:
  static constexpr int32_t kBoardWidth = 61440;  // 15.0
  static constexpr int kExplosionCount = 5;
  static constexpr int kColourCount = 75;

  explicit game_Brixel_Base(Brixel::GameHost& host = Brixel::engineHost());
  ~game_Brixel_Base() override;
  game_Brixel_Base(const game_Brixel_Base&) = delete;
  game_Brixel_Base& operator=(const game_Brixel_Base&) = delete;

  // gameTemplate
  void tick() override;
  void advanceAndDraw() override;
  void reset() override;
  void load() override;
  void destroy() override;
  void drawToTarget(Oz3::Bitmap* target, int ignored) override;
  void setup(const GameSetup& setup, const std::vector<std::string>& strings) override;
  void getResult(GameResult& result) override;
  bool isFinished() override;

  virtual int setMap(int world, int map, bool restart);
  virtual void updateHud(GuiManager* gui, int scoreOffset) { (void)gui, (void)scoreOffset; }
  virtual int getScore() const { return score; }
  virtual int getLives() const { return lives; }
  virtual void setStartLives(int n) { startLives = n; }
  virtual void resetStartLives() { startLives = 3; }
  virtual int getSeconds() const { return seconds; }
  virtual void saveCursorPos() {}
  virtual void loadHudIcons() {}
  virtual void unloadHudIcons() = 0;
  virtual void resetHud() {}
  virtual void expireNotice() {}
  virtual void drawScene(int mode);
  virtual void afterFrame() = 0;
  virtual void pollPointer() {}
  virtual bool firePressed() { return false; }
  virtual bool fireHeld() { return false; }
  virtual bool getPointerDelta(int& x, int& y) { (void)x, (void)y; return true; }
  virtual bool getBoardWidth(int32_t& width) { width = kBoardWidth; return true; }
  virtual bool useDsData() { return false; }
  virtual int wallPartIndex() { return 38; }
  virtual void tickEffectTimers();
  virtual void markHudDirty() {}
  virtual void showBonusNotice(int type) { (void)type; }
  virtual void onStatsChanged() = 0;

  static bool nextMap(int world, int map, int& outWorld, int& outMap);

  // Advancing (physics for the elapsed ticks) apart from drawing.
  void advance();
  void draw();

  // The board.
  void createWalls();
  void createPaddle(int32_t x);
  void removePaddle();
  void rebuildPaddle();
  void movePaddle(int32_t dx, int32_t dy);
  void steerPaddle();
  Brixel::Ball* createBall(const Brixel::Vec2fx& p, int32_t r, int32_t speed, int32_t angle, int part);
  void spawnBall();
  void releaseBalls();
  void seatStuckBalls();
  void setBallRadius(float r);
  void setBallSpeed(float s);
  void setBallPart(int part);
  void destroyBrick(Brixel::Brick* brick, bool silent);
  int countTargetBricks() const;
  void removeLostBodies();
  void removeBody(Brixel::Ball* body);
  void clearBricks();
  void clearBodies();
  void updateSinking(int32_t dt);

  // The simulation.
  void simulate(int32_t dt, int depth);
  void catchCapsules();
  void leaveWedge(Brixel::Ball& b, const Brixel::Vec2fx& a, const Brixel::Vec2fx& n);
  bool pushesOut(const Brixel::Brick* k, const Brixel::Ball& b, int32_t paddleY) const;
  const Brixel::Brick* firstOverlap(const Brixel::Ball& b, const Brixel::Vec2fx& at, int32_t paddleY,
                                    Brixel::Contact& c) const;
  bool sinksDeeper(const Brixel::Ball& b, const Brixel::Vec2fx& at, int32_t paddleY) const;
  // Where keepBodiesInBoard holds the centre of a body of this radius (20.12).
  struct BoardLimits {
    int32_t left, right, top;
  };
  static BoardLimits boardLimits(int32_t radius);
  bool insideBoard(const Brixel::Ball& b, const Brixel::Vec2fx& at) const;
  void moveBodies(int32_t dt, Brixel::Ball* hit, int32_t fraction);
  void resolveHit(Brixel::Ball* body, Brixel::Brick* brick, const Brixel::Vec2fx& normal);
  void bouncePaddle(Brixel::Ball* body, Brixel::Brick* paddleBrick);
  void keepBodiesInBoard();

  // Maps, parts, capsules, explosions (the parts the board needs so far).
  bool startMap(int index, bool handheld, bool preview);
  // The first map that did not load (map 0 when all did); its entry stays empty.
  Brixel::MapFault preloadAllMaps(Brixel::LoadProgress* progress);
  void preloadWorldAssets(Brixel::LoadProgress* progress);
  void releaseWorldAssets();
  void applyPendingSnapshot();
  void buildPartTable();
  int part(const char* name) const;
  void buildBonusTable();
  void spawnRandomCapsule(const Brixel::Vec2fx& at, int tries = 0);
  Brixel::Ball* spawnCapsule(int type, const Brixel::Vec2fx& at);
  bool isCapsuleFalling(int type) const;
  bool acceptsCapsule(int type) const;
  void dropEndLevelCapsule();
  void catchCapsule(Brixel::Ball* capsule);

  // Capsule effects.
  void applyEffect(int type);
  void undoEffect(int type);
  void endEffect(int type);
  void addThreeBalls();
  void addProtectiveWall();
  void removeProtectiveWall();

  // Weapons.
  Brixel::Vec2fx weaponPosition() const;
  Brixel::Ball* fireRocket(const Brixel::Vec2fx& p);
  Brixel::Ball* fireBullet(const Brixel::Vec2fx& p, bool sound);
  void fireLaser(const Brixel::Vec2fx& p);
  void useAmmo(int type);
  void fireWeapons();
  void fireMachineGun();
  void updateLaserBeams(int32_t dt);

  void spawnExplosion(int32_t x, int32_t y, int32_t z, int part);
  void updateExplosions(int32_t dt);
  void updateAnimations(int32_t dt);
  void spinBalls(int32_t dt);
  // Drawing (game_draw.cpp).
  void takeGameCamera();
  void updateCameraShake(int32_t dt);
  void setOrbitCamera(float yawDegrees, float distance, float pitchDegrees);
  void drawBricks();
  void drawBalls();
  void drawCapsules();
  void drawLaserBeams();
  void drawExplosions();
  int rand() { return random->next(); }

  // State, read by the shell's level mode and by the tests.
  Brixel::GameHost& host;
  Brixel::Random* random = &Brixel::gameRandom();
  Brixel::StepObserver* observer = nullptr;

  Oz3::Model* worldBackgrounds = nullptr;
  Oz3::Model* worldElements = nullptr;
  Oz3::Model* worldBoards = nullptr;
  Oz3::Model* sunModel = nullptr;
  Oz3::Model* fxModel = nullptr;
  Brixel::PartMask boardMask;
  bool previewMode = false;
  int score = 0;
  int mapIndex = 1;
  int startLives = 3;
  std::vector<Brixel::Ball*> bodies;
  std::vector<Brixel::Brick*> liveBricks;
  std::vector<Brixel::Brick*> sinkingBricks;
  Brixel::Brick* paddle = nullptr;
  int32_t ballRadius = 1433;
  int32_t ballSpeed = 24576;
  int32_t paddleWidth = 8192;
  bool superBall = false, spikeBall = false, magneticPaddle = false;
  bool rocketArmed = false, laserArmed = false, machineGunArmed = false;
  int rockets = 0, laserShots = 0, bullets = 0;
  bool wallActive = false;
  Brixel::Brick* wallBrick = nullptr;
  bool cameraShake = false;
  std::map<std::string, int> partIndex;
  std::vector<std::pair<int, int>> bonusWeights;  // (type, weight), heaviest first
  std::map<int, int> bonusDurations;
  int bonusWeightTotal = 0;
  int dropChance = 70;
  std::vector<Brixel::Ball*> capsules;
  Brixel::Vec2fx capsuleVelocity;
  std::vector<std::pair<int, int>> activeEffects;
  std::vector<int> caughtCapsules;  // the types caught since reset, in order
  std::vector<Brixel::SinkingBrick> sinkingAnims;
  std::vector<Brixel::LaserBeam> laserBeams;
  int64_t lastBulletTime = 0;
  int loadedWorld = -1;
  int64_t animTime = 0;  // 20.12 frames; 64 bits, so that hours of play never wrap it
  Brixel::DrawState view;
  Brixel::Explosion explosions[kExplosionCount];
  int nextExplosion = 0;
  std::vector<Brixel::TriggerAnim> triggerAnims;
  bool ballHeld = true;
  bool ended = false;
  int lives = 0;
  int endLevelCounter = 1000000;
  int ticksSinceDrop = 0, respawnCountdown = 0, pendingTicks = 0;
  int32_t frameStep = 0;
  int subSecondTicks = 0, seconds = 0;
  int effectTickCounter = 0;
  std::vector<int> explosionColours = std::vector<int>(kColourCount, 0);
  int ballPart = 12;
  float introProgress = 1.0f;
  uint64_t playStart = 0;
  std::vector<std::unique_ptr<Brixel::MapInfo>> mapTable;
  std::vector<Brixel::WorldAssets> worldAssets;
  std::vector<uint32_t> removedBricks;
  const LevelModeSnapshot* pendingSnapshot = nullptr;
  int contactsThisFrame = 0;  // resolved contacts of the last frame, for the tests
  // The frame's last contact, when it met a body already touching the brick (it could not
  // move before it).
  struct Touch {
    const Brixel::Ball* body = nullptr;
    const Brixel::Brick* brick = nullptr;
    Brixel::Vec2fx normal;  // out of the brick
  };
  Touch lastTouch;
  std::vector<Brixel::BoxFx> brickBoxes;  // the simulation's scratch: one box per live brick
};

// The PC game: mouse and keyboard.
class game_Brixel_PC : public game_Brixel_Base {
 public:
  using game_Brixel_Base::game_Brixel_Base;

  int setMap(int world, int map, bool restart) override;
  void saveCursorPos() override;
  // The HUD (hud.cpp).
  void updateHud(GuiManager* gui, int scoreOffset) override;
  void loadHudIcons() override;
  void unloadHudIcons() override {}
  void resetHud() override;
  void expireNotice() override;
  void markHudDirty() override { hudDirty = true; }
  void showBonusNotice(int type) override;
  void afterFrame() override {}
  void pollPointer() override;
  bool firePressed() override;
  bool fireHeld() override;
  bool getPointerDelta(int& x, int& y) override;
  void onStatsChanged() override {}

  int pointerDelta[2] = {0, 0};
  int lastCursor[2] = {0, 0};
  bool hudDirty = false;
  Brixel::HudNotice notice;
  std::map<int, std::string> hudIcons;
  std::string hudFolder = Brixel::kGameScreenFolder;  // where loadHudIcons reads the icons
};

// The shell's one game object, loaded.
gameTemplate* createGame();
