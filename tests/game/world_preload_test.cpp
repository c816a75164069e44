// The preloads behind the loading bar, starting a map from the table, the worlds' timed
// brick animations, and the drawing's arithmetic (cameras, shake, orbit, sinking alpha,
// the animation clock), all without a window. World scenes load into a render core on
// the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/render/core/crender.h"
#include "engine/render/model_handle.h"
#include "game/trigger_anims.h"
#include "game/world_assets.h"
#include "game/world_text.h"
#include "tests/game/game_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/map_writer.h"
#include "tools/world_scene_writer.h"

namespace {

using namespace game_test;

struct Core {
  Core() {
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
  }
  oztest::RecordingDevice device;
  CRender core{""};
};
Core& TheCore() {
  static Core* core = new Core;  // models may be freed after the tests
  return *core;
}

// A demo "Data" folder with the four worlds (scenes and texts) and the first maps, as the
// working directory.
class DataFolder : public ::testing::Test {
 protected:
  DataFolder() : cwd(dir.path()) {
    TheCore();
    EXPECT_TRUE(tools::WriteWorldScenes("Data"));
    EXPECT_TRUE(BrixelData::writeWorldTexts("Data"));
    std::filesystem::create_directories("Data/maps_pc");
  }
  oztest::TempDir dir;
  oztest::ScopedWorkingDir cwd;
};

TEST_F(DataFolder, PreloadsMoveTheLoadingBarAndReportEachWorld) {
  for (int n : {1, 2, 251, 1001}) {
    char name[32];
    std::snprintf(name, sizeof name, "Data/maps_pc/%04d.map", n);
    ASSERT_TRUE(BrixelData::writeMapFile(name, BrixelData::generateMap(n)));
  }
  std::filesystem::remove("Data/data_pc/W3_boards.3DN");
  TestGame t;
  Brixel::CountingProgress progress;
  testing::internal::CaptureStdout();
  t.game.preloadAllMaps(&progress);
  t.game.preloadWorldAssets(&progress);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(progress.steps, (std::vector<int>{15, 15, 15, 15, 5, 5, 5, 5}));
  EXPECT_NE(out.find("Preloading all maps... "), std::string::npos);
  EXPECT_NE(out.find("DONE\n"), std::string::npos);
  // Each world's line ends in its verdict; the scene loader's own lines come between.
  size_t at = out.find("Preloading world assets\n");
  ASSERT_NE(at, std::string::npos);
  for (int w = 1; w <= 4; ++w) {
    at = out.find("\tLoading assets for world " + std::to_string(w) + "... ", at);
    ASSERT_NE(at, std::string::npos) << w;
    size_t ok = out.find("ok\n", at), failed = out.find("FAILED!\n", at);
    EXPECT_EQ(failed < ok, w == 3) << w;
  }
  ASSERT_EQ(t.game.mapTable.size(), 1001u);
  EXPECT_FALSE(t.game.mapTable[0]->records.empty());
  EXPECT_EQ(t.game.mapTable[2]->brickCount(), 0u);  // no file: an empty entry
  EXPECT_EQ(t.game.mapTable[250]->world, 1);
  ASSERT_EQ(t.game.worldAssets.size(), 4u);
  EXPECT_TRUE(t.game.worldAssets[0].backgrounds->IsReady());
  EXPECT_TRUE(t.game.worldAssets[3].boards->IsReady());
  // A world with a file missing loads none of its scenes.
  EXPECT_FALSE(t.game.worldAssets[2].backgrounds->IsReady());
  EXPECT_TRUE(t.game.worldAssets[2].hasAnims);

  // A map of world 1 takes that world's models and its game camera.
  t.game.mapIndex = 1;
  t.game.reset();
  EXPECT_EQ(t.game.loadedWorld, 0);
  EXPECT_EQ(t.game.worldBackgrounds, t.game.worldAssets[0].backgrounds);
  const tools::GameCameraPose pose = tools::GameCamera(1);
  EXPECT_NEAR(t.game.view.game.eye[1], pose.eye[1], 1e-3f);
  EXPECT_NEAR(t.game.view.game.eye[2], pose.eye[2], 1e-3f);

  testing::internal::CaptureStdout();
  t.game.releaseWorldAssets();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Releasing world assets\n");
  EXPECT_TRUE(t.game.worldAssets.empty());
  EXPECT_EQ(t.game.worldBackgrounds, nullptr);
  EXPECT_EQ(t.game.loadedWorld, -1);
}

TEST_F(DataFolder, WorldModelsNeedAllThreeFiles) {
  Oz3::Model b, e, d;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Brixel::loadWorldModels(0, &b, &e, &d));
  EXPECT_FALSE(Brixel::loadWorldModels(5, &b, &e, &d));
  EXPECT_TRUE(Brixel::loadWorldModels(2, &b, &e, &d));
  EXPECT_TRUE(b.IsReady() && e.IsReady() && d.IsReady());
  std::filesystem::remove("Data/data_pc/W2_elements.3DN");
  EXPECT_FALSE(Brixel::loadWorldModels(2, &b, &e, &d));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(b.IsReady());  // checked before anything is unloaded
}

// Maps 1 and 2 of world 1 and map 3 of world 2, each world with its own lists.
struct ThreeMaps : TestGame {
  ThreeMaps() {
    game.mapTable.clear();
    for (int world : {0, 0, 1}) {
      auto m = std::make_unique<MapInfo>();
      m->world = world;
      m->bricks.push_back(makeMapBrick(3, 0, 0));
      m->bricks.push_back(makeMapBrick(3, 2, 0));
      game.mapTable.push_back(std::move(m));
    }
    game.worldAssets.assign(4, WorldAssets{});
    for (int w = 0; w < 4; ++w) {
      WorldAssets& a = game.worldAssets[size_t(w)];
      a.hasAnims = a.hasColours = true;
      a.anims = {TriggerAnim{3, 2048, 4096 * (w + 1), 50}};
      a.colours.assign(75, w + 10);
    }
  }
  void startMap(int index) {
    game.mapIndex = index;
    game.reset();
  }
};

TEST(StartMap, IndicesOutsideTheTableStartAnEmptyBoard) {
  for (int index : {0, -1, 4, 1002}) {
    SCOPED_TRACE(index);
    ThreeMaps t;
    t.startMap(index);  // reads no entry: an empty board of world 1
    EXPECT_EQ(t.game.countTargetBricks(), 0);
  }
  TestGame empty;  // before the preload the table is empty
  EXPECT_FALSE(empty.game.startMap(1, false, false));
  EXPECT_TRUE(empty.game.liveBricks.empty());
}

TEST(StartMap, ASecondMapOfTheSameWorldKeepsItsListsAnotherWorldReloadsThem) {
  ThreeMaps t;
  t.startMap(1);
  ASSERT_EQ(t.game.triggerAnims.size(), 1u);
  EXPECT_EQ(t.game.triggerAnims[0].interval, 4096);
  EXPECT_EQ(t.game.explosionColours[3], 10);
  // Both bricks of element 3 are linked to the world's record, and numbered.
  EXPECT_EQ(t.game.liveBricks[0]->triggerAnim, &t.game.triggerAnims[0]);
  EXPECT_EQ(t.game.liveBricks[1]->index, 1);
  t.game.triggerAnims[0].timer = 777;
  t.startMap(2);
  EXPECT_EQ(t.game.triggerAnims[0].timer, 777);
  EXPECT_EQ(t.game.explosionColours[3], 10);
  EXPECT_EQ(t.game.liveBricks[0]->triggerAnim, &t.game.triggerAnims[0]);
  t.startMap(3);
  EXPECT_EQ(t.game.loadedWorld, 1);
  EXPECT_EQ(t.game.triggerAnims[0].interval, 8192);
  EXPECT_EQ(t.game.triggerAnims[0].timer, 0);
  EXPECT_EQ(t.game.explosionColours[3], 11);
}

TEST(TriggerAnims, ShareOfTheLinkedBricksPerRun) {
  struct Case {
    int bricks;
    int32_t fraction;
    int animating;
  } cases[] = {{3, 2048, 2},  {3, 4096, 3}, {3, 1, 1},      {3, 0, 0},
               {4, 1024, 1},  {5, 6144, 5},  // above 1: all of them, never more
               {5, -4096, 0},                // below 0: none
               {0, 2048, 0},  {2048, std::numeric_limits<int32_t>::max(), 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bricks << " bricks at " << c.fraction);
    EXPECT_EQ(triggerAnimShare(c.bricks, c.fraction), c.animating);
    std::vector<std::unique_ptr<Brick>> own;
    std::vector<Brick*> bricks;
    for (int i = 0; i < c.bricks; ++i) {
      own.push_back(makeMapBrick(7, float(i % 13), float(i / 13)));
      bricks.push_back(own.back().get());
    }
    std::vector<TriggerAnim> anims = {TriggerAnim{7, c.fraction, 4096, 10}};
    linkTriggerAnims(anims, bricks);
    Random random(3);
    updateTriggerAnims(4095, anims, bricks, random);
    EXPECT_FALSE(anims[0].active);  // the interval is not over yet
    updateTriggerAnims(1, anims, bricks, random);
    EXPECT_TRUE(anims[0].active);
    int n = 0;
    for (Brick* b : bricks) n += b->animating;
    EXPECT_EQ(n, c.animating);
    // 10 frames at 30 per second: over once the frame's whole part passes 10.
    updateTriggerAnims(4096 / 3, anims, bricks, random);
    EXPECT_TRUE(anims[0].active);
    updateTriggerAnims(4096 / 10, anims, bricks, random);
    EXPECT_FALSE(anims[0].active);
    EXPECT_EQ(anims[0].timer, 0);
    for (Brick* b : bricks) EXPECT_FALSE(b->animating);
  }
}

// The longest animation a world file can give plays to its end at the longest step a frame
// takes (one second): its 20.12 frame never leaves the int range on the way.
TEST(TriggerAnims, TheLongestAnimationEndsWithoutItsFrameOverflowing) {
  auto brick = makeMapBrick(7, 0, 0);
  std::vector<Brick*> bricks = {brick.get()};
  auto anims = parseTriggerAnims({"anim 7 1.0 0 2000000000"});
  ASSERT_EQ(anims.size(), 1u);
  linkTriggerAnims(anims, bricks);
  Random random(3);
  updateTriggerAnims(4096, anims, bricks, random);
  ASSERT_TRUE(anims[0].active);
  anims[0].frame = (kMaxAnimFrames - 40) * 4096;  // hours in
  int steps = 0;
  for (; anims[0].active && steps < 10; ++steps) {
    updateTriggerAnims(4096, anims, bricks, random);
    EXPECT_GE(anims[0].frame, 0);
  }
  EXPECT_FALSE(anims[0].active);
  EXPECT_GE(steps, 2);
}

TEST(TriggerAnims, ALaterRecordForTheSameElementWinsAndOthersAreLeft) {
  auto a = makeMapBrick(5, 0, 0), b = makeMapBrick(6, 1, 0);
  std::vector<Brick*> bricks = {a.get(), b.get()};
  std::vector<TriggerAnim> anims = {TriggerAnim{5, 4096, 4096, 50}, TriggerAnim{5, 2048, 4096, 50}};
  linkTriggerAnims(anims, bricks);
  EXPECT_EQ(a->triggerAnim, &anims[1]);
  EXPECT_EQ(b->triggerAnim, nullptr);
}

TEST(DrawMaths, CameraFromANodeScalesTheFieldOfViewByTheViewportWidth) {
  const float m[16] = {0, 1, 0, 3, 0.6f, 0, 0, -10, -0.8f, 0, 1, 12, 0, 0, 0, 1};
  for (auto [width, fov] : {std::pair{1024, 40.0f}, {1280, 50.0f}, {640, 25.0f}}) {
    CameraView v = cameraFromNode(m, 40.0f, width);
    EXPECT_FLOAT_EQ(v.fov, fov);
    EXPECT_FLOAT_EQ(v.eye[1], -10);
    EXPECT_FLOAT_EQ(v.target[1], -9.4f);
    EXPECT_FLOAT_EQ(v.target[2], 11.2f);
    EXPECT_FLOAT_EQ(v.up[2], 1);
  }
}

TEST(DrawMaths, TheShakeSwingsAboutZAndStopsNearZeroWhenAsked) {
  TestGame t;
  t.start(bricks({square(0, 0)}));
  t.game.view.game.eye[0] = 0, t.game.view.game.eye[1] = -10, t.game.view.game.eye[2] = 10;
  t.game.cameraShake = true;
  t.game.updateCameraShake(2048);  // 0.5 s: sin(1.5) x 0.2
  float s = std::sin(1.5f) * 0.2f;
  EXPECT_NEAR(t.game.view.shaken.eye[0], 10 * std::sin(s), 1e-4f);
  EXPECT_NEAR(t.game.view.shaken.eye[1], -10 * std::cos(s), 1e-4f);
  EXPECT_FLOAT_EQ(t.game.view.shaken.eye[2], 10);
  t.game.view.shakeStopRequested = true;
  int frames = 0;
  while (t.game.cameraShake && frames < 200) {
    t.game.updateCameraShake(68);  // a 60 Hz frame
    ++frames;
  }
  EXPECT_FALSE(t.game.cameraShake);
  EXPECT_LT(frames, 40);  // at the next crossing of zero, 1.05 s in
  EXPECT_EQ(t.game.view.shaken.eye[0], t.game.view.game.eye[0]);
}

// The shake swings while the game runs and stands still once it has ended (the shell no
// longer ticks an ended game, so the effect's timer never asks it to stop).
TEST(DrawMaths, TheShakeFreezesWhenTheGameEnds) {
  TestGame t;
  t.start(bricks({square(0, 0)}));
  t.game.view.game.eye[0] = 0, t.game.view.game.eye[1] = -10, t.game.view.game.eye[2] = 10;
  t.game.applyEffect(17);
  t.advanceTicks(10);
  const float swung = t.game.view.shaken.eye[0];
  EXPECT_NE(swung, 0.0f);
  t.advanceTicks(10);
  EXPECT_NE(t.game.view.shaken.eye[0], swung);
  t.game.ended = true;
  const Brixel::CameraView at = t.game.view.shaken;
  for (int f = 0; f < 100; ++f) t.advanceTicks(1);
  EXPECT_TRUE(t.game.cameraShake);
  EXPECT_EQ(t.game.view.shaken.eye[0], at.eye[0]);
  EXPECT_EQ(t.game.view.shaken.eye[1], at.eye[1]);
}

TEST(DrawMaths, TheOrbitLooksDownFromBehindThePaddleAtItsPitch) {
  float eye[3], up[3];
  orbitCamera(0, 10, -55, eye, up);
  EXPECT_NEAR(eye[0], 0, 1e-3f);
  EXPECT_NEAR(eye[1], -10 * std::cos(55 * 3.14159265f / 180), 2e-2f);
  EXPECT_NEAR(eye[2], 10 * std::sin(55 * 3.14159265f / 180), 2e-2f);
  EXPECT_GT(up[2], 0.5f);
  EXPECT_GT(up[1], 0.3f);
  // The pitch is held to -89..0: straight down is never reached, above the board neither.
  float high[3], flat[3];
  orbitCamera(0, 10, -120, high, up);
  orbitCamera(0, 10, -89, flat, up);
  EXPECT_NEAR(high[2], flat[2], 1e-4f);
  orbitCamera(0, 10, 30, high, up);
  EXPECT_NEAR(high[2], 0, 1e-3f);
  orbitCamera(90, 10, 0, high, up);
  EXPECT_NEAR(high[0], 10, 2e-2f);
}

TEST(DrawMaths, SinkingAlphaFadesToZeroAndADepthOfZeroIsSunk) {
  struct Case {
    float target, current, alpha;
  } cases[] = {{2.0f, 0, 1}, {2.0f, 1.0f, 0.5f}, {2.0f, 2.0f, 0}, {0.5f, 0.6f, 0},
               {0, 0, 0},    {-1, 0, 0},        {std::nanf(""), 0, 0}};
  for (const Case& c : cases) {
    SinkingBrick s{c.target, c.current, 2.0f, nullptr};
    float a = sinkAlpha(s);
    EXPECT_FALSE(std::isnan(a));
    EXPECT_FLOAT_EQ(a, c.alpha) << c.target << " " << c.current;
  }
  // A depth of 2.0 at the sinking speed of 2 per second fades over one second.
  TestGame t;
  t.start(bricks({square(0, 0, 0, 2.0f), square(3, 0)}));
  t.game.destroyBrick(t.game.liveBricks[0], false);
  ASSERT_EQ(t.game.sinkingAnims.size(), 1u);
  t.game.updateSinking(2048);
  EXPECT_NEAR(sinkAlpha(t.game.sinkingAnims[0]), 0.5f, 1e-3f);
}

TEST(DrawMaths, TheAnimationClockRunsPastFiveHoursWithoutJumping) {
  TestGame t;
  t.start(bricks({square(0, 0)}));
  // 4.85 hours of frames at 30 per second fill 31 bits of 20.12.
  t.game.animTime = (int64_t(1) << 31) - 4096;
  int64_t before = t.game.animTime;
  for (int i = 0; i < 10; ++i) t.game.updateAnimations(68);
  EXPECT_GT(t.game.animTime, before);
  EXPECT_GT(t.game.animTime, int64_t(1) << 31);
  EXPECT_NEAR(double(t.game.animTime - before) / 4096.0, 10 * 68 / 4096.0 * 30, 0.05);
}

TEST(DrawMaths, LaserBeamFramesRunTo20OverFourTenthsOfASecond) {
  EXPECT_FLOAT_EQ(laserBeamFrame(0), 0);
  EXPECT_NEAR(laserBeamFrame(819), 10, 0.05f);
  EXPECT_NEAR(laserBeamFrame(1638), 20, 0.05f);
}

TEST(Explosions, OnlyFiveAtOnceAndASixthReusesTheOldest) {
  TestGame t;
  t.start(bricks({square(0, 0)}));
  for (int i = 0; i < 6; ++i) t.game.spawnExplosion(i * 4096, 0, 0, i);
  int active = 0;
  for (const auto& e : t.game.explosions) active += e.active;
  EXPECT_EQ(active, 5);
  EXPECT_EQ(t.game.explosions[0].x, 5 * 4096);
  EXPECT_EQ(t.game.explosions[0].mask.firstPart(), 5);
  EXPECT_EQ(t.game.explosions[1].x, 1 * 4096);
}

}  // namespace
