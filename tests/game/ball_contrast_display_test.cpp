// The ball in play over every floor of every world at the view size the game runs at,
// 1024x768 (or 1280x720, built with OZ_BALL_WIDE), with the generated world scenes and the
// game's own device: a ball in flight anywhere over the open part of the board stands out
// from the floor around it by a luminance contrast of at least 3:1, as for text. The ball's
// pixels are the middle of its disc, the floor's a ring around it in the same frame drawn
// without the balls. Screenshots of the frames stay in the test's folder
// ("ball_contrast_screenshots").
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

struct Spot {
  float x, y;  // on the board
};

struct Seen {
  Spot spot;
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

  // Spots across the open part of the board, from below the bricks down beside the paddle,
  // far enough apart that no ball reaches another's floor ring: those with no brick within
  // two balls' widths.
  std::vector<Spot> OpenSpots() const {
    std::vector<Spot> spots;
    for (float y : {2.0f, 4.5f, 7.0f})
      for (float x : {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f}) {
        if (y > 6.0f && std::fabs(x) < 2.5f) continue;  // the paddle's row
        bool open = true;
        for (const Brick* b : t.game.liveBricks) {
          if (!b || !b->shape || b->nonTarget) continue;
          const Brixel::BoxF box = b->shape->floatBox();
          const float dx = std::max({box.x - x, 0.0f, x - (box.x + box.w)});
          const float dy = std::max({box.y - y, 0.0f, y - (box.y + box.h)});
          if (dx * dx + dy * dy < 1.6f * 1.6f) open = false;
        }
        if (open) spots.push_back({x, y});
      }
    return spots;
  }

  // The map started and a normal ball in flight at every open spot; for each, the mean
  // luminance of the middle of its disc and of the floor ring around it (from the frame
  // without the balls).
  std::vector<Seen> BallsOverTheFloor(int world, int variant, const std::string& shot) {
    t.game.mapIndex = FirstMap(world) + variant;
    t.game.reset();
    t.game.introProgress = 100.0f;
    EXPECT_EQ(t.game.loadedWorld, world - 1);
    const std::vector<Spot> spots = OpenSpots();
    t.game.clearBodies();
    t.game.ballHeld = false;
    const tools::Picture floor = Frame();
    for (const Spot& s : spots) {
      auto* ball = new Ball(Brixel::Vec2fx::fromFloats(s.x, s.y), t.game.ballRadius, Brixel::Vec2fx::fromFloats(0, -4));
      ball->mask = Brixel::PartMask(12);
      t.game.bodies.push_back(ball);
    }
    const tools::Picture frame = Frame();
    const std::filesystem::path shots = std::filesystem::path(OZ_BINARY_DIR) / "tests/game/ball_contrast_screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(tools::WritePicture((shots / shot).string(), frame));

    std::vector<Seen> seen;
    const float r = Brixel::toFloat(t.game.ballRadius);
    for (const Spot& s : spots) {
      // The ball's centre and its radius on the screen, drawn at its height above the board.
      Seen at{s};
      float cx = 0, cy = 0, ex = 0, ey = 0;
      EXPECT_TRUE(oztest::ProjectThroughCamera(s.x, -s.y, r, kWidth, kHeight, cx, cy));
      EXPECT_TRUE(oztest::ProjectThroughCamera(s.x + r, -s.y, r, kWidth, kHeight, ex, ey));
      const float pr = std::hypot(ex - cx, ey - cy);
      EXPECT_GT(pr, 4.0f);
      const int reach = static_cast<int>(std::ceil(2.5f * pr));
      for (int py = static_cast<int>(cy) - reach; py <= static_cast<int>(cy) + reach; ++py)
        for (int px = static_cast<int>(cx) - reach; px <= static_cast<int>(cx) + reach; ++px) {
          if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
          const float d = std::hypot(static_cast<float>(px) + 0.5f - cx, static_cast<float>(py) + 0.5f - cy);
          if (d <= 0.7f * pr) {
            at.ball += Luminance(frame.Get(px, py));
            ++at.ballPixels;
          } else if (d >= 1.5f * pr && d <= 2.5f * pr) {
            at.floor += Luminance(floor.Get(px, py));
            ++at.floorPixels;
          }
        }
      if (at.ballPixels > 0) at.ball /= at.ballPixels;
      if (at.floorPixels > 0) at.floor /= at.floorPixels;
      seen.push_back(at);
    }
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
      const int map = FirstMap(world) + variant;
      SCOPED_TRACE("world " + std::to_string(world) + ", map " + std::to_string(map));
      const std::vector<Seen> seen = BallsOverTheFloor(
          world, variant, "world" + std::to_string(world) + "_map" + std::to_string(map) + "_" + size + ".png");
      ASSERT_GE(seen.size(), 4u);
      double least = 1e9;
      for (const Seen& at : seen) {
        SCOPED_TRACE("ball at (" + std::to_string(at.spot.x) + ", " + std::to_string(at.spot.y) + ")");
        ASSERT_GT(at.ballPixels, 20);
        ASSERT_GT(at.floorPixels, 50);
        const double contrast = Contrast(at.ball, at.floor);
        least = std::min(least, contrast);
        EXPECT_GE(contrast, kLeastContrast) << "ball " << at.ball << ", floor " << at.floor;
      }
      std::printf("world %d map %d %s: least contrast %.2f:1 over %zu spots\n", world, map, size.c_str(), least,
                  seen.size());
    }
}

}  // namespace
