// The ball in play over every floor of every world at the view size the game runs at,
// 1024x768 (or 1280x720, built with OZ_BALL_WIDE), with the generated world scenes and the
// game's own device: a ball in flight over an open part of the board stands out from the
// floor around it by a luminance contrast of at least 3:1, as for text. The ball's pixels
// are the middle of its disc, the floor's a ring around it in the same frame drawn without
// the ball. Screenshots of the frames stay in the test's folder ("ball_contrast_screenshots").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/render/texture_cache.h"
#include "tests/game/game_fixture.h"
#include "tests/support/display_support.h"
#include "tests/support/frame_readback.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"
#include "tools/map_writer.h"
#include "tools/world_scene_writer.h"

namespace {

#ifdef OZ_BALL_WIDE
#define BALL_SUITE BallInPlayWide
constexpr int kWidth = 1280, kHeight = 720;
#else
#define BALL_SUITE BallInPlay
constexpr int kWidth = 1024, kHeight = 768;
#endif

const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(kWidth, kHeight));

using namespace game_test;

constexpr int kWorlds = 4, kVariants = 4;
constexpr double kLeastContrast = 3.0;

// Relative luminance of an sRGB pixel.
double Luminance(uint32_t rgba) {
  auto linear = [](uint32_t c) {
    const double s = static_cast<double>(c & 0xFF) / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgba >> 24) + 0.7152 * linear(rgba >> 16) + 0.0722 * linear(rgba >> 8);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Seen {
  double ball = 0, floor = 0;
  int ballPixels = 0, floorPixels = 0;
};

// The world scenes, texts and a map of each board variant of every world, and a game with
// every world preloaded.
class BALL_SUITE : public testing::Test {
 protected:
  void SetUp() override {
    cwd = std::make_unique<oztest::ScopedWorkingDir>(dir.path());
    ASSERT_TRUE(tools::WriteWorldScenes("Data"));
    ASSERT_TRUE(BrixelData::writeWorldTexts("Data"));
    std::filesystem::create_directories("Data/maps_pc");
    for (int world = 1; world <= kWorlds; ++world)
      for (int variant = 0; variant < kVariants; ++variant) {
        const int n = FirstMap(world) + variant;
        char name[32];
        std::snprintf(name, sizeof name, "Data/maps_pc/%04d.map", n);
        ASSERT_TRUE(BrixelData::writeMapFile(name, BrixelData::generateMap(n)));
      }
    Oz3::BuildTextureCache();
    ConfigManager::instance().config().resolution = kWidth == 1280 ? 1 : 0;
    testing::internal::CaptureStdout();
    t.game.preloadAllMaps(nullptr);
    t.game.preloadWorldAssets(nullptr);
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    t.game.releaseWorldAssets();
    testing::internal::GetCapturedStdout();
    Oz3::DestroyTextureCache();
    cwd.reset();
  }

  static int FirstMap(int world) { return 250 * (world - 1) + 1; }

  tools::Picture Frame() {
    oztest::DrawKeptFrame([&] {
      testing::internal::CaptureStdout();
      t.game.draw();
      testing::internal::GetCapturedStdout();
    });
    return oztest::ReadBackPicture(kWidth, kHeight);
  }

  // An open spot between the bricks and the paddle: no brick within two balls' widths.
  bool OpenSpot(float& x, float& y) const {
    for (float cy : {4.0f, 3.0f, 5.0f, 2.0f, 1.0f})
      for (float cx : {0.0f, -2.0f, 2.0f, -4.0f, 4.0f, -5.5f, 5.5f}) {
        bool open = true;
        for (const Brick* b : t.game.liveBricks) {
          if (!b || !b->shape || b == t.game.paddle || b->nonTarget) continue;
          const Brixel::BoxF box = b->shape->floatBox();
          const float dx = std::max({box.x - cx, 0.0f, cx - (box.x + box.w)});
          const float dy = std::max({box.y - cy, 0.0f, cy - (box.y + box.h)});
          if (dx * dx + dy * dy < 1.6f * 1.6f) open = false;
        }
        if (open) {
          x = cx;
          y = cy;
          return true;
        }
      }
    return false;
  }

  // The map started, a normal ball in flight at an open spot; the mean luminance of the
  // middle of its disc and of the floor ring around it (from the frame without the ball).
  Seen BallOverTheFloor(int world, int variant, const std::string& shot) {
    Seen seen;
    t.game.mapIndex = FirstMap(world) + variant;
    t.game.reset();
    t.game.introProgress = 100.0f;
    EXPECT_EQ(t.game.loadedWorld, world - 1);
    float x = 0, y = 0;
    EXPECT_TRUE(OpenSpot(x, y));
    t.game.clearBodies();
    t.game.ballHeld = false;
    const tools::Picture floor = Frame();
    t.shoot(x, y, 0.0f, -4.0f);
    const tools::Picture frame = Frame();
    const std::filesystem::path shots = std::filesystem::path(OZ_BINARY_DIR) / "tests/game/ball_contrast_screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(tools::WritePicture((shots / shot).string(), frame));

    // The ball's centre and its radius on the screen, drawn at its height above the board.
    const float r = Brixel::toFloat(t.game.ballRadius);
    float cx = 0, cy = 0, ex = 0, ey = 0;
    EXPECT_TRUE(oztest::ProjectThroughCamera(x, -y, r, kWidth, kHeight, cx, cy));
    EXPECT_TRUE(oztest::ProjectThroughCamera(x + r, -y, r, kWidth, kHeight, ex, ey));
    const float pr = std::hypot(ex - cx, ey - cy);
    EXPECT_GT(pr, 4.0f);
    const int reach = static_cast<int>(std::ceil(2.5f * pr));
    for (int py = static_cast<int>(cy) - reach; py <= static_cast<int>(cy) + reach; ++py)
      for (int px = static_cast<int>(cx) - reach; px <= static_cast<int>(cx) + reach; ++px) {
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
        const float d = std::hypot(static_cast<float>(px) + 0.5f - cx, static_cast<float>(py) + 0.5f - cy);
        if (d <= 0.7f * pr) {
          seen.ball += Luminance(frame.Get(px, py));
          ++seen.ballPixels;
        } else if (d >= 1.5f * pr && d <= 2.5f * pr) {
          seen.floor += Luminance(floor.Get(px, py));
          ++seen.floorPixels;
        }
      }
    if (seen.ballPixels > 0) seen.ball /= seen.ballPixels;
    if (seen.floorPixels > 0) seen.floor /= seen.floorPixels;
    return seen;
  }

  oztest::TempDir dir;
  std::unique_ptr<oztest::ScopedWorkingDir> cwd;
  TestGame t;
};

TEST_F(BALL_SUITE, TheBallStandsOutFromEveryFloor) {
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  for (int world = 1; world <= kWorlds; ++world)
    for (int variant = 0; variant < kVariants; ++variant) {
      SCOPED_TRACE("world " + std::to_string(world) + ", map " + std::to_string(FirstMap(world) + variant));
      const Seen seen = BallOverTheFloor(world, variant,
                                         "world" + std::to_string(world) + "_map" +
                                             std::to_string(FirstMap(world) + variant) + "_" + size + ".png");
      ASSERT_GT(seen.ballPixels, 20);
      ASSERT_GT(seen.floorPixels, 50);
      const double contrast = Contrast(seen.ball, seen.floor);
      std::printf("world %d map %d %s: ball %.3f floor %.3f contrast %.2f:1\n", world,
                  FirstMap(world) + variant, size.c_str(), seen.ball, seen.floor, contrast);
      EXPECT_GE(contrast, kLeastContrast) << "ball " << seen.ball << ", floor " << seen.floor;
    }
}

}  // namespace
