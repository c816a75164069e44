// The game on screen, on both OpenGL devices on the test display: the generated world 1
// and its first map drawn through the render facade, with pixels probed where a known
// brick projects (and not once it is destroyed and sunk), the intro camera's path, a
// thumbnail drawn into a render target, five explosions at once, the capsules of the 20
// bonuses wearing their icons, and screenshots of a map of every world and of the
// capsules kept in the test's folder ("game_draw_screenshots").
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/math/matrix.h"
#include "engine/render/bitmap.h"
#include "engine/render/model_handle.h"
#include "engine/render/render.h"
#include "engine/render/texture_cache.h"
#include "engine/window/screen.h"
#include "tests/game/game_fixture.h"
#include "tests/support/device_scene.h"
#include "tests/support/display_support.h"
#include "tests/support/frame_readback.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/bonus_icon_writer.h"
#include "tools/game_screen_writer.h"
#include "tools/image_writer.h"
#include "tools/map_writer.h"
#include "tools/world_scene_writer.h"

namespace {

using namespace game_test;
using Kind = oztest::DeviceScene::Kind;

const testing::Environment* const kObjects = testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

constexpr int kWidth = 512, kHeight = 384;
const std::filesystem::path kShots = std::filesystem::current_path() / "game_draw_screenshots";

// A demo data folder (the four worlds, their texts and one map of each world), a device of
// the kind with the render facade on its core, and a game with every world preloaded.
class GameOnScreen : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    cwd = std::make_unique<oztest::ScopedWorkingDir>(dir.path());
    ASSERT_TRUE(tools::WriteWorldScenes("Data"));
    ASSERT_TRUE(BrixelData::writeWorldTexts("Data"));
    // The game screen's icons, which the capsules wear.
    ASSERT_TRUE(tools::WriteGameScreen(tools::kBonusIconFolder, places));
    std::filesystem::create_directories("Data/maps_pc");
    for (int n : {1, 251, 501, 751}) {
      char name[32];
      std::snprintf(name, sizeof name, "Data/maps_pc/%04d.map", n);
      ASSERT_TRUE(BrixelData::writeMapFile(name, BrixelData::generateMap(n)));
    }
    scene = std::make_unique<oztest::DeviceScene>(GetParam());
    ASSERT_TRUE(scene->Open(kWidth, kHeight));
    Oz3::BuildTextureCache();
    Oz3::BuildRenderFacade();
    // A virtual screen 1024 wide: the scenes' fields of view are meant for it.
    Oz3::SetVirtualScreenSize(1024, 768);
    Oz3::GetRender().InitWithCore(&scene->core());
    testing::internal::CaptureStdout();
    t.game.preloadAllMaps(nullptr);
    t.game.preloadWorldAssets(nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(fx.Load("Data/fx.3dn", 0));
    ASSERT_TRUE(fx.IsReady());
    t.game.fxModel = &fx;
  }
  void TearDown() override {
    t.game.fxModel = nullptr;
    testing::internal::CaptureStdout();
    t.game.releaseWorldAssets();
    testing::internal::GetCapturedStdout();
    fx.Unload();
    Oz3::DestroyRenderFacade();
    Oz3::SetVirtualScreenSize(0, 0);
    Oz3::DestroyTextureCache();
    scene.reset();
    cwd.reset();
  }

  void Start(int map) {
    t.game.mapIndex = map;
    t.game.reset();
    t.game.introProgress = 100.0f;
  }
  // One frame of the game on the screen, kept in the back buffer.
  void DrawFrame() {
    oztest::DrawKeptFrame([&] {
      testing::internal::CaptureStdout();
      t.game.draw();
      testing::internal::GetCapturedStdout();
    });
  }
  // Where a scene point lands in the window (x from the left, y from the bottom) through
  // the camera the frame used.
  static bool Project(float x, float y, float z, int& px, int& py) {
    float wx = 0, wy = 0;
    if (!oztest::ProjectThroughCamera(x, y, z, kWidth, kHeight, wx, wy)) return false;
    px = static_cast<int>(wx);
    py = static_cast<int>(kHeight - wy);
    return px >= 0 && px < kWidth && py >= 0 && py < kHeight;
  }
  // The eye of the frame's camera, from the view's inverse.
  static Oz3::Vec3 ViewEye() {
    const float* v = Oz3::GetRender().GetView();
    Oz3::Vec3 eye;
    for (int c = 0; c < 3; ++c) {
      float s = 0;
      for (int r = 0; r < 3; ++r) s -= v[4 * r + c] * v[4 * r + 3];
      (&eye.x)[c] = s;
    }
    return eye;
  }
  // A square brick in the board plane with nothing resting on it.
  Brick* PlainSquare() {
    for (Brick* b : t.game.liveBricks)
      if (b && !b->nonTarget && b->mask.firstPart() < 15 && b->inPlane() && b->attached.empty()) return b;
    return nullptr;
  }
  static int Difference(oztest::Pixel a, oztest::Pixel b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }
  void Screenshot(Oz3::Bitmap& target, const std::string& name) {
    std::filesystem::create_directories(kShots);
    tools::Picture picture(target.GetWidth(), target.GetHeight());
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        uint32_t argb = target.GetPixel(x, y);
        picture.Set(x, y, (argb << 8) | 0xFF);
      }
    EXPECT_TRUE(tools::WritePicture((kShots / name).string(), picture));
  }
  // The frame in the back buffer as a picture in the test's folder.
  void ScreenShot(const std::string& name) {
    std::filesystem::create_directories(kShots);
    tools::Picture picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const oztest::Pixel p = oztest::ReadBackPixel(x, kHeight - 1 - y);
        picture.Set(x, y, uint32_t(p.r) << 24 | uint32_t(p.g) << 16 | uint32_t(p.b) << 8 | 0xFF);
      }
    EXPECT_TRUE(tools::WritePicture((kShots / name).string(), picture));
  }

  oztest::TempDir dir;
  tools::GameScreen places;
  std::unique_ptr<oztest::ScopedWorkingDir> cwd;
  std::unique_ptr<oztest::DeviceScene> scene;
  TestGame t;
  Oz3::Model fx;
};

std::string KindName(const testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::kArb ? "Arb" : "Fixed";
}

TEST_P(GameOnScreen, TheBoardThroughTheGameCameraShowsABrickUntilItHasSunk) {
  Start(1);
  Brick* brick = PlainSquare();
  ASSERT_NE(brick, nullptr);
  DrawFrame();
  // Paddle, ball, backgrounds and every brick were drawn.
  EXPECT_EQ(t.game.view.drawCalls, 1 + t.game.countTargetBricks() + 2);
  Brixel::Vec2fx c = brick->shape->center();
  int px = 0, py = 0;
  ASSERT_TRUE(Project(Brixel::toFloat(c.x), -Brixel::toFloat(c.y), brick->z + 0.5f, px, py));
  const oztest::Pixel shown = oztest::ReadBackPixel(px, py);
  // The brick's own colour: its strongest channel is the element colour's.
  const Float3 colour = tools::ElementColour(1, brick->mask.firstPart());
  int strongest = colour[0] >= colour[1] && colour[0] >= colour[2] ? 0 : colour[1] >= colour[2] ? 1 : 2;
  const int channels[3] = {shown.r, shown.g, shown.b};
  EXPECT_GE(channels[strongest], std::max(channels[(strongest + 1) % 3], channels[(strongest + 2) % 3]))
      << int(shown.r) << " " << int(shown.g) << " " << int(shown.b);

  t.game.destroyBrick(brick, false);
  for (auto& e : t.game.explosions) e.active = false;  // the burst would cover the spot
  t.game.updateSinking(4096);
  ASSERT_TRUE(t.game.sinkingAnims.empty());
  DrawFrame();
  const oztest::Pixel gone = oztest::ReadBackPixel(px, py);
  EXPECT_GT(Difference(shown, gone), 60);
  // The board shows there now, lit and not black.
  EXPECT_GT(int(gone.r) + gone.g + gone.b, 15);
}

TEST_P(GameOnScreen, TheIntroFollowsCamera001UntilFrame100) {
  Start(1);
  for (float frame : {1.0f, 99.5f}) {
    SCOPED_TRACE(frame);
    t.game.introProgress = frame;
    DrawFrame();
    float m[16];
    t.game.worldBackgrounds->GetCamera(frame, "Camera001", m, nullptr, 0);
    Oz3::Vec3 eye = ViewEye();
    EXPECT_NEAR(eye.x, m[3], 1e-2f);
    EXPECT_NEAR(eye.y, m[7], 1e-2f);
    EXPECT_NEAR(eye.z, m[11], 1e-2f);
  }
  t.game.introProgress = 100.0f;
  DrawFrame();
  Oz3::Vec3 eye = ViewEye();
  const tools::GameCameraPose pose = tools::GameCamera(1);
  EXPECT_NEAR(eye.y, pose.eye[1], 1e-2f);
  EXPECT_NEAR(eye.z, pose.eye[2], 1e-2f);
}

TEST_P(GameOnScreen, AThumbnailShowsOnlyBackgroundsAndBricks) {
  t.game.previewMode = true;
  Start(1);
  Oz3::Bitmap target;
  target.CreateTarget(256, 192);
  ASSERT_TRUE(target.IsReady());
  testing::internal::CaptureStdout();
  t.game.drawToTarget(&target, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(t.game.view.drawCalls, 1 + t.game.countTargetBricks());
  // Seen from the orbit: the board fills the middle of the picture.
  uint32_t middle = target.GetPixel(128, 96);
  EXPECT_GT(((middle >> 16) & 0xFF) + ((middle >> 8) & 0xFF) + (middle & 0xFF), 15u);
  Screenshot(target, std::string("thumbnail_") + (GetParam() == Kind::kArb ? "arb" : "fixed") + ".png");
}

TEST_P(GameOnScreen, EachDrawnFrameLogsItsAnimationFrame) {
  Start(1);
  t.game.animTime = 3 * 4096 + 2048;
  Oz3::Render& render = Oz3::GetRender();
  render.BeginScreenFrame();
  testing::internal::CaptureStdout();
  t.game.draw();
  const std::string out = testing::internal::GetCapturedStdout();
  render.FinishFrame(false, false, 1, false);
  EXPECT_EQ(out, "anim frame: 3.500000\n");
}

TEST_P(GameOnScreen, FiveExplosionsPlayAtOnce) {
  Start(1);
  DrawFrame();
  const int base = t.game.view.drawCalls;
  int px = 0, py = 0;
  ASSERT_TRUE(Project(0, 0, 0.25f, px, py));
  const oztest::Pixel before = oztest::ReadBackPixel(px, py);
  for (int i = 0; i < 6; ++i) t.game.spawnExplosion(0, (i - 3) * 4096, 0, 10 + i);
  for (auto& e : t.game.explosions) e.frame = 10 * 4096;
  DrawFrame();
  EXPECT_EQ(t.game.view.drawCalls, base + 5);
  EXPECT_GT(Difference(before, oztest::ReadBackPixel(px, py)), 30);
}

TEST_P(GameOnScreen, AMapOfEveryWorldOnScreen) {
  for (int world = 1; world <= 4; ++world) {
    SCOPED_TRACE(world);
    Start(250 * (world - 1) + 1);
    EXPECT_EQ(t.game.loadedWorld, world - 1);
    Oz3::Bitmap target;
    target.CreateTarget(320, 240);
    ASSERT_TRUE(target.IsReady());
    Oz3::Render& render = Oz3::GetRender();
    render.BeginBitmapFrame(&target);
    testing::internal::CaptureStdout();
    t.game.draw();
    testing::internal::GetCapturedStdout();
    render.FinishFrame(true, true, 1, false);
    Screenshot(target, "world_" + std::to_string(world) + (GetParam() == Kind::kArb ? "_arb" : "_fixed") + ".png");
  }
}

// How alike two pictures are in their pattern, whatever their brightness: the correlation
// of their channels.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ma += a[i] / static_cast<double>(a.size());
    mb += b[i] / static_cast<double>(b.size());
  }
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The 20 capsules in two rows near the paddle: each shows its own icon on its top, upright
// as the camera sees it. Points across each top face match the icon's picture there better
// than any other icon's, and better than the icons turned upside down.
TEST_P(GameOnScreen, EveryCapsuleWearsItsIcon) {
  Start(1);
  constexpr int kTypes = 20;
  const auto place = [](int type) {
    return std::pair{-6.75f + 1.5f * static_cast<float>((type - 1) % 10), type <= 10 ? 3.5f : 5.5f};
  };
  for (int type = 1; type <= kTypes; ++type)
    t.game.spawnCapsule(type, Brixel::Vec2fx::fromFloats(place(type).first, place(type).second));
  DrawFrame();
  ScreenShot(std::string("capsules_") + (GetParam() == Kind::kArb ? "arb" : "fixed") + ".png");

  // Five by five points over the middle of the top face, (a, b) from -0.6 to 0.6 of its
  // half size, b down the picture (towards the paddle on the board).
  constexpr float kHalf = 0.38f, kTop = 0.01f + 0.24f;
  const auto icon = [&](int type, bool flipped) {
    std::vector<double> v;
    const tools::Picture& p = places.icons[static_cast<size_t>(type - 1)].picture;
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) {
        const float a = 0.3f * static_cast<float>(i), b = 0.3f * static_cast<float>(flipped ? -j : j);
        const uint32_t c = p.Get(static_cast<int>((a + 1) / 2 * static_cast<float>(p.width)),
                                 static_cast<int>((b + 1) / 2 * static_cast<float>(p.height)));
        for (int shift : {24, 16, 8}) v.push_back(static_cast<double>(c >> shift & 0xFF));
      }
    return v;
  };
  double upright = 0, upsideDown = 0;
  for (int type = 1; type <= kTypes; ++type) {
    SCOPED_TRACE(tools::BonusKinds()[static_cast<size_t>(type - 1)].name);
    std::vector<double> seen;
    for (int j = -2; j <= 2; ++j)
      for (int i = -2; i <= 2; ++i) {
        int px = 0, py = 0;
        const float a = 0.3f * static_cast<float>(i), b = 0.3f * static_cast<float>(j);
        ASSERT_TRUE(Project(place(type).first + a * kHalf, -place(type).second - b * kHalf, kTop, px, py));
        const oztest::Pixel p = oztest::ReadBackPixel(px, py);
        for (double c : {double(p.r), double(p.g), double(p.b)}) seen.push_back(c);
      }
    const double own = Correlation(seen, icon(type, false));
    EXPECT_GT(own, 0.5);
    for (int other = 1; other <= kTypes; ++other)
      if (other != type) EXPECT_GT(own, Correlation(seen, icon(other, false))) << "like " << other;
    // Upright: the pictures that differ from their mirror image top to bottom match
    // better the right way up, taken together.
    if (Correlation(icon(type, false), icon(type, true)) < 0.8) {
      upright += own;
      upsideDown += Correlation(seen, icon(type, true));
    }
  }
  EXPECT_GT(upright, upsideDown + 2.0);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, GameOnScreen, testing::Values(Kind::kFixed, Kind::kArb), KindName);

}  // namespace
