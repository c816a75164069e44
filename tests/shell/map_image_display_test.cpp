// The map image renderer on the test display's OpenGL device: the game draws a generated map
// into the 1024x768 scene target and the shell scales it into a thumbnail or the preview.
// The pictures are kept in the test's folder ("map_image_screenshots").
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/bitmap.h"
#include "engine/render/model_handle.h"
#include "engine/render/render.h"
#include "engine/render/texture_cache.h"
#include "engine/window/screen.h"
#include "shell/super_project.h"
#include "tests/game/game_fixture.h"
#include "tests/support/device_scene.h"
#include "tests/support/display_support.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"
#include "tools/map_writer.h"
#include "tools/world_scene_writer.h"

namespace {

const testing::Environment* const kObjects =
    testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

const std::filesystem::path kShots = std::filesystem::current_path() / "map_image_screenshots";

struct Mean {
  double r = 0, g = 0, b = 0;
};

// The mean colour of rows [top, bottom) of a picture of `width` x `height` cells, each cell
// read at its centre from a bitmap of any size.
Mean MeanColour(Oz3::Bitmap& bitmap, int width, int height, int top, int bottom) {
  Mean m;
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) {
      const int bx = (2 * x + 1) * bitmap.GetWidth() / (2 * width);
      const int by = (2 * y + 1) * bitmap.GetHeight() / (2 * height);
      const uint32_t argb = bitmap.GetPixel(bx, by);
      m.r += (argb >> 16) & 0xFF;
      m.g += (argb >> 8) & 0xFF;
      m.b += argb & 0xFF;
      ++n;
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

double Distance(const Mean& a, const Mean& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class MapImageOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    cwd = std::make_unique<oztest::ScopedWorkingDir>(dir.path());
    ASSERT_TRUE(tools::WriteWorldScenes("Data"));
    ASSERT_TRUE(BrixelData::writeWorldTexts("Data"));
    std::filesystem::create_directories("Data/maps_pc");
    for (int n : {1, 251, 501}) {
      char name[32];
      std::snprintf(name, sizeof name, "Data/maps_pc/%04d.map", n);
      ASSERT_TRUE(BrixelData::writeMapFile(name, BrixelData::generateMap(n)));
    }
    scene = std::make_unique<oztest::DeviceScene>(oztest::DeviceScene::Kind::kFixed);
    ASSERT_TRUE(scene->Open(512, 384));
    Oz3::BuildTextureCache();
    Oz3::BuildRenderFacade();
    Oz3::SetVirtualScreenSize(1024, 768);
    Oz3::GetRender().InitWithCore(&scene->core());
    testing::internal::CaptureStdout();
    t.game.preloadAllMaps(nullptr);
    t.game.preloadWorldAssets(nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(fx.Load("Data/fx.3dn", 0));
    t.game.fxModel = &fx;
    app = std::make_unique<SuperProject_PC>();
    // No menu folders here: the targets take their built-in sizes.
    app->createRenderTargets();
    gGame = &t.game;
  }
  void TearDown() override {
    gGame = nullptr;
    app.reset();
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

  Oz3::Bitmap* Render(int world, int map, int mode, Oz3::Bitmap* target) {
    testing::internal::CaptureStdout();
    Oz3::Bitmap* result = app->renderMapImage(world, map, mode, target);
    testing::internal::GetCapturedStdout();
    return result;
  }

  // The picture is the scene made smaller: the same colours in its upper and lower halves,
  // and the scene is no flat colour.
  void ExpectScaledScene(Oz3::Bitmap& picture) {
    const int w = picture.GetWidth(), h = picture.GetHeight();
    for (const auto& [top, bottom] : {std::pair{0, h / 2}, {h / 2, h}}) {
      SCOPED_TRACE(testing::Message() << "rows " << top << " to " << bottom);
      const Mean small = MeanColour(picture, w, h, top, bottom);
      const Mean large = MeanColour(app->sceneTarget, w, h, top, bottom);
      EXPECT_LT(Distance(small, large), 30.0);
      EXPECT_GT(small.r + small.g + small.b, 15.0);
    }
  }

  void Screenshot(Oz3::Bitmap& target, const std::string& name) {
    std::filesystem::create_directories(kShots);
    tools::Picture picture(target.GetWidth(), target.GetHeight());
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        picture.Set(x, y, (target.GetPixel(x, y) << 8) | 0xFF);
    EXPECT_TRUE(tools::WritePicture((kShots / name).string(), picture));
  }

  oztest::TempDir dir;
  std::unique_ptr<oztest::ScopedWorkingDir> cwd;
  std::unique_ptr<oztest::DeviceScene> scene;
  game_test::TestGame t;
  Oz3::Model fx;
  std::unique_ptr<SuperProject_PC> app;
};

TEST_F(MapImageOnScreen, AThumbnailAndThePreviewAreTheSceneScaledDown) {
  Oz3::Bitmap* thumbnail = Render(1, 1, SuperProject_PC::kMapThumbnail, nullptr);
  ASSERT_EQ(thumbnail, &app->thumbnailTargets[0]);
  EXPECT_EQ(thumbnail->GetWidth(), 80);
  EXPECT_EQ(thumbnail->GetHeight(), 60);
  EXPECT_EQ(t.game.mapIndex, 1);
  EXPECT_FALSE(t.game.previewMode);
  ExpectScaledScene(*thumbnail);
  Screenshot(*thumbnail, "thumbnail_1_1.png");
  Screenshot(app->sceneTarget, "scene_1_1.png");

  Oz3::Bitmap* preview = Render(3, 1, SuperProject_PC::kMapPreview, nullptr);
  ASSERT_EQ(preview, &app->previewTarget);
  EXPECT_EQ(t.game.loadedWorld, 2);
  ExpectScaledScene(*preview);
  Screenshot(*preview, "preview_3_1.png");
}

TEST_F(MapImageOnScreen, Map251OfWorldOneIsDrawnFromTheNextWorld) {
  // The cache's own bitmap, as the grid passes it.
  Oz3::Bitmap own;
  own.CreateTarget(app->thumbnailWidth, app->thumbnailHeight);
  ASSERT_EQ(Render(1, 251, SuperProject_PC::kMapThumbnail, &own), &own);
  EXPECT_EQ(t.game.mapIndex, 251);
  EXPECT_EQ(t.game.loadedWorld, 1);
  ExpectScaledScene(own);
  Screenshot(own, "thumbnail_1_251.png");
}

}  // namespace
