// The game screen over a board in play at the view size the game runs at, 1024x768 (or
// 1280x720, built with OZ_HUD_WIDE): a map of each world drawn through its game camera, the
// written "menu_game" with a full HUD over it. No point of a shown control lies on the
// board as the frame's camera projects it, the HUD keeps to the edges of the view, and the
// level stands centred on its backdrop. A screenshot of each world and of a short and a long
// level stays in the test's folder ("hud_board_screenshots").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/render.h"
#include "engine/render/texture_cache.h"
#include "engine/window/screen.h"
#include "game/bonus.h"
#include "game/hud.h"
#include "gui/canvas.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/standard_controls.h"
#include "gui/sub_button.h"
#include "gui/sub_label.h"
#include "tests/game/game_fixture.h"
#include "tests/game/hud_screen.h"
#include "tests/support/display_support.h"
#include "tests/support/frame_readback.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"
#include "tools/map_writer.h"
#include "tools/menu_tree_writer.h"
#include "tools/world_scene_writer.h"

namespace {

#ifdef OZ_HUD_WIDE
#define HUD_SUITE HudOverTheBoardWide
constexpr int kWidth = 1280, kHeight = 720;
#else
#define HUD_SUITE HudOverTheBoard
constexpr int kWidth = 1024, kHeight = 768;
#endif

const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(kWidth, kHeight));

using namespace game_test;

struct Point {
  float x, y;
};

// The board as the world scenes build it: its floor with the side and top rails around it,
// from their feet to their tops.
constexpr float kRail = 0.8f, kBoardBottom = -10.0f, kRailTop = 0.7f;

// Where a scene point lands in the window (y downwards) through the frame's camera.
Point Project(float x, float y, float z) {
  Point p{0, 0};
  EXPECT_TRUE(oztest::ProjectThroughCamera(x, y, z, kWidth, kHeight, p.x, p.y));
  return p;
}

float Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The convex outline of the points, counter-clockwise on the screen's axes.
std::vector<Point> Hull(std::vector<Point> points) {
  std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Point> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

bool Inside(const std::vector<Point>& hull, Point p) {
  for (size_t i = 0; i < hull.size(); ++i)
    if (Cross(hull[i], hull[(i + 1) % hull.size()], p) < 0) return false;
  return true;
}

// The board's outline on the screen, from the corners of its floor and rails.
std::vector<Point> BoardOutline() {
  const float half = tools::kBoardHalfWidth + kRail, top = tools::kBoardHalfWidth + kRail;
  std::vector<Point> corners;
  for (float x : {-half, half})
    for (float y : {kBoardBottom, top})
      for (float z : {0.0f, kRailTop}) corners.push_back(Project(x, y, z));
  return Hull(corners);
}

// What a shown control covers on the screen; empty for one that draws nothing.
ControlRect Covered(Super_Control* control) {
  if (auto* canvas = dynamic_cast<Sub_Canvas*>(control->implementation))
    return {canvas->boxX, canvas->boxY, canvas->boxWidth, canvas->boxHeight};
  if (auto* label = dynamic_cast<Sub_Label*>(control->implementation)) {
    if (label->caption.GetText().empty()) return {};
    return {label->caption.x, label->caption.y, label->caption.width, label->caption.height};
  }
  if (auto* button = dynamic_cast<Sub_Button*>(control->implementation)) {
    const SpriteRef& face = button->skin.images[1];
    return {face.x, face.y, face.width, face.height};
  }
  return {};
}

// The written menu tree and a world's scenes, texts and first map of each world, a game
// with every world preloaded, and the game screen in a GUI manager as the shell has it.
class HUD_SUITE : public testing::Test {
 protected:
  void SetUp() override {
    cwd = std::make_unique<oztest::ScopedWorkingDir>(dir.path());
    ASSERT_TRUE(tools::WriteMenuTree("."));
    ASSERT_TRUE(tools::WriteWorldScenes("Data"));
    ASSERT_TRUE(BrixelData::writeWorldTexts("Data"));
    std::filesystem::create_directories("Data/maps_pc");
    for (int world = 1; world <= 4; ++world) {
      char name[32];
      std::snprintf(name, sizeof name, "Data/maps_pc/%04d.map", 250 * (world - 1) + 1);
      ASSERT_TRUE(BrixelData::writeMapFile(name, BrixelData::generateMap(250 * (world - 1) + 1)));
    }
    Oz3::BuildTextureCache();
    ConfigManager::instance().config().resolution = kWidth == 1280 ? 1 : 0;
    testing::internal::CaptureStdout();
    t.game.preloadAllMaps(nullptr);
    t.game.preloadWorldAssets(nullptr);
    t.game.loadHudIcons();
    testing::internal::GetCapturedStdout();

    RegisterStandardControls(ControlRegistry());
    gui.fadesEnabled = false;
    gui.LoadGlobalSettings("Data/data_menu/options");
    gui.LoadScreens("Data/data_menu/menu_game", true);
    gui.Update(0, 0, 0);
    ASSERT_NE(gui.CurrentScreen(), nullptr);
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    t.game.releaseWorldAssets();
    testing::internal::GetCapturedStdout();
    Oz3::DestroyTextureCache();
    cwd.reset();
  }

  // The HUD as full as it gets: a long score, four effects and the longest notice.
  void FillHud() {
    t.game.score = 12345678;
    t.game.lives = 5;
    t.game.activeEffects = {{Brixel::bonusFromName("rocket_launcher"), -10},
                            {Brixel::bonusFromName("magnetic_paddle"), 12},
                            {Brixel::bonusFromName("faster_balls"), 7},
                            {Brixel::bonusFromName("protective_wall"), 25}};
    t.game.notice.text = L"Racchetta più stretta in regalo!";
    t.game.updateHud(&gui, 0);
    gui.SetControlTextFromNarrow("menu_game/Level_value", "4-251");
  }

  // The board and the screen over it, once every font and picture has arrived.
  void DrawFrame() {
    ASSERT_TRUE(oztest::PumpUntil([&] { return HudScreenReady(gui); }));
    oztest::DrawKeptFrame([&] {
      testing::internal::CaptureStdout();
      t.game.draw();
      testing::internal::GetCapturedStdout();
      gui.Draw();
    });
  }

  void Screenshot(const std::string& name) {
    const std::filesystem::path shots = std::filesystem::path(OZ_BINARY_DIR) / "tests/game/hud_board_screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(tools::WritePicture((shots / name).string(), oztest::ReadBackPicture(kWidth, kHeight)));
  }

  oztest::TempDir dir;
  std::unique_ptr<oztest::ScopedWorkingDir> cwd;
  TestGame t;
  GuiManager gui;
};

TEST_F(HUD_SUITE, NoShownControlLiesOnTheBoardOfAnyWorld) {
  FillHud();
  for (int world = 1; world <= 4; ++world) {
    SCOPED_TRACE(world);
    t.game.mapIndex = 250 * (world - 1) + 1;
    t.game.reset();
    t.game.introProgress = 100.0f;
    FillHud();
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    Screenshot("world" + std::to_string(world) + "_" + std::to_string(kWidth) + "x" +
               std::to_string(kHeight) + ".png");
    const std::vector<Point> board = BoardOutline();
    ASSERT_GE(board.size(), 4u);
    // The board stands in the middle of the view and takes a good part of it.
    EXPECT_TRUE(Inside(board, {kWidth / 2.0f, kHeight / 2.0f}));
    int shown = 0;
    for (Super_Control* control : gui.CurrentScreen()->controls) {
      if (control->hidden) continue;
      const ControlRect r = Covered(control);
      if (r.width <= 0 || r.height <= 0) continue;
      ++shown;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= kWidth && r.y + r.height <= kHeight)
          << control->name << " leaves the view";
      bool clear = true;
      for (int y = r.y; y <= r.y + r.height && clear; y += 2)
        for (int x = r.x; x <= r.x + r.width && clear; x += 2)
          clear = !Inside(board, {static_cast<float>(x), static_cast<float>(y)});
      EXPECT_TRUE(clear) << control->name << " at (" << r.x << ", " << r.y << ", " << r.width
                         << " x " << r.height << ") lies on the board";
    }
    // Backdrops, captions, numbers, the notice, the pause button, panel 4 and its slots.
    EXPECT_GE(shown, 20);
  }
  // The blocks stand at the edges of the view: the left one at its left edge, the right one
  // with the pause button at its right edge, the notice in the middle.
  const ControlRect left = Covered(gui.FindControl("menu_game/hud_left"));
  const ControlRect right = Covered(gui.FindControl("menu_game/hud_right"));
  const ControlRect menu = Covered(gui.FindControl("menu_game/Menu"));
  const ControlRect notice = Covered(gui.FindControl("menu_game/hud_notice"));
  EXPECT_LE(left.x, 10);
  EXPECT_LE(left.y, 10);
  EXPECT_GE(right.x + right.width, kWidth - 10);
  EXPECT_GE(menu.x + menu.width, kWidth - 24);
  EXPECT_LE(menu.y, 20);
  EXPECT_NEAR(notice.x + notice.width / 2, kWidth / 2, 2);
}

// The columns of the picture's rectangle that hold a light pixel, as the labels' text is
// drawn over the dark backdrops: the first and the one past the last, or (0, 0) for none.
std::pair<int, int> LightColumns(const tools::Picture& picture, const ControlRect& r) {
  int first = r.x + r.width, end = r.x;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      const uint32_t p = picture.Get(x, y);
      if ((p >> 24) + (p >> 16 & 0xFF) + (p >> 8 & 0xFF) < 450) continue;
      first = std::min(first, x);
      end = std::max(end, x + 1);
    }
  return first < end ? std::make_pair(first, end) : std::make_pair(0, 0);
}

TEST_F(HUD_SUITE, TheLevelAndItsCaptionStandCentredOnTheirBackdrop) {
  t.game.mapIndex = 1;
  t.game.reset();
  t.game.introProgress = 100.0f;
  const ControlRect back = Covered(gui.FindControl("menu_game/hud_level"));
  ASSERT_GT(back.width, 0);
  const double middle = back.x + back.width / 2.0;
  // A short level and a long one: each text is centred on its own, whatever its width.
  for (const char* level : {"1-1", "4-251"}) {
    SCOPED_TRACE(level);
    FillHud();
    gui.SetControlTextFromNarrow("menu_game/Level_value", level);
    ASSERT_NO_FATAL_FAILURE(DrawFrame());
    const tools::Picture shot = oztest::ReadBackPicture(kWidth, kHeight);
    Screenshot(std::string("level_") + level + "_" + std::to_string(kWidth) + "x" +
               std::to_string(kHeight) + ".png");
    for (const char* control : {"menu_game/level_caption", "menu_game/Level_value"}) {
      const std::pair<int, int> text = LightColumns(shot, Covered(gui.FindControl(control)));
      ASSERT_LT(text.first, text.second) << control << " draws nothing";
      EXPECT_NEAR((text.first + text.second) / 2.0, middle, 2.0)
          << control << " from " << text.first << " to " << text.second;
    }
  }
}

}  // namespace
