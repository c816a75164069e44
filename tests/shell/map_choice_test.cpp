// The map choice screen of the demo tree without a display: worlds, the pager with its
// eleventh page, the chosen cell and Play, thumbnails one per step from a cache that
// outlives the page, the gold medal; and the map image renderer on the recording device,
// with a game that records what it is asked to draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/render/bitmap.h"
#include "engine/render/image_low.h"
#include "game/game.h"
#include "gui/canvas.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "shell/pager.h"
#include "shell/save_data.h"
#include "shell/super_project.h"
#include "tests/engine/render/image_support.h"
#include "tests/shell/demo_menu_fixture.h"

namespace {

// Draws nothing: records each setMap and each scene render with the state the shell set
// around it.
class RecordingGame : public game_Brixel_PC {
 public:
  struct SetMapCall {
    int world, map;
    bool restart, preview;
  };
  struct RenderCall {
    Oz3::Bitmap* target;
    int mapIndex;
    bool preview, fadesEnabled;
  };

  explicit RecordingGame(GuiManager* g) : gui(g) {}

  int setMap(int w, int m, bool restart) override {
    setMaps.push_back({w, m, restart, previewMode});
    mapIndex = w * 250 - 250 + m;
    return mapIndex;
  }
  void drawToTarget(Oz3::Bitmap* target, int) override {
    renders.push_back({target, mapIndex, previewMode, gui->fadesEnabled});
  }

  GuiManager* gui;
  std::vector<SetMapCall> setMaps;
  std::vector<RenderCall> renders;
};

// Passes everything to the facade and records the frames' targets and the fades.
class FrameLog : public Oz3::IRender {
 public:
  explicit FrameLog(Oz3::IRender* inner) : inner_(inner) {}
  void BeginFrame(Oz3::Image_low* target) override {
    targets.push_back(target);
    inner_->BeginFrame(target);
  }
  void EndFrame(bool present, bool clear, int ignored, bool flag) override {
    ++ends;
    inner_->EndFrame(present, clear, ignored, flag);
  }
  void SetCamera(const Oz3::Matrix4& p, const float v[12]) override { inner_->SetCamera(p, v); }
  void GetViewport(int& w, int& h, float& a) override { inner_->GetViewport(w, h, a); }
  void GetTargetSize(int& w, int& h, float& a) override { inner_->GetTargetSize(w, h, a); }
  float GetAspect() override { return inner_->GetAspect(); }
  void SetFade(float amount, int ignored) override {
    fades.push_back(amount);
    inner_->SetFade(amount, ignored);
  }
  void DrawLine(const float a[4], const float b[4], const float c[4], const float d[4]) override {
    inner_->DrawLine(a, b, c, d);
  }

  std::vector<Oz3::Image_low*> targets;
  std::vector<float> fades;
  int ends = 0;

 private:
  Oz3::IRender* inner_;
};

const std::string kChoose = SuperProject_PC::kChooseGameScreen;

std::string Path(const std::string& name, int n = 0) {
  return "menu_chooseGame/" + name + (n > 0 ? std::to_string(n) : "");
}

class MapChoiceTest : public shelltest::DemoMenuTest {
 protected:
  ~MapChoiceTest() override {
    app.reset();
    delete gGame;
    gGame = nullptr;
  }

  // The application object with what the menu start-up gives the screen: the pager, the
  // render targets, the medals and placeholders, a game; then the screen itself.
  void Start(int profileSlot = -1) {
    app.reset();
    delete gGame;
    gGame = nullptr;
    SaveData::instance().reset();
    StartApp();
    app->mapPager = std::make_unique<Pager>(app->gui.get(), 4, "menu_chooseGame", "Prev", "Next",
                                            "actPage", "allPages");
    app->createRenderTargets();
    app->loadMedalImages();
    game = new RecordingGame(app->gui.get());
    gGame = game;
    app->profileSlot = profileSlot;
    GoTo("menu_chooseGame");
  }

  Pager& pager() { return *app->mapPager; }
  int Renders() const { return static_cast<int>(game->renders.size()); }

  // Steps until every cell of the page has its thumbnail.
  void FillPage() {
    for (int i = 0; i < 60 && app->thumbNext <= app->thumbLast; ++i) Step();
    ASSERT_GT(app->thumbNext, app->thumbLast);
  }

  Oz3::Bitmap* CanvasImage(const std::string& path) {
    Super_Control* found = app->gui->FindControl(path);
    EXPECT_NE(found, nullptr) << path;
    auto* canvas = found ? dynamic_cast<Sub_Canvas*>(found->implementation) : nullptr;
    EXPECT_NE(canvas, nullptr) << path;
    return canvas ? canvas->image.bitmap : nullptr;
  }

  bool PlayDisabled() { return app->gui->IsControlDisabled(Path("Play")); }
  bool Pressed(const std::string& path) { return app->gui->IsControlPressed(path); }

  // To the page before by the pager itself, then a player's click on Next.
  void TurnTo(int page) {
    if (pager().getPage() < page - 1) {
      pager().setPage(page - 1);
      Step();
    }
    while (pager().getPage() < page) Click(Path("Next"));
    ASSERT_EQ(pager().getPage(), page);
  }

  RecordingGame* game = nullptr;
};

TEST_F(MapChoiceTest, OnEntryWorldOneIsShownWithNoCellAndPlayDisabled) {
  Start();
  ASSERT_EQ(app->gui->GetCurrentScreenPath(), kChoose);
  EXPECT_EQ(app->world, 1);
  EXPECT_EQ(app->map, 255);
  EXPECT_TRUE(PlayDisabled());
  EXPECT_TRUE(app->gui->IsControlDisabled(Path("btnR")));
  EXPECT_TRUE(Pressed(Path("world", 1)));
  EXPECT_EQ(pager().getPageCount(), 10);
  EXPECT_EQ(app->gui->GetControlText(Path("allPages")), L"10");
  for (int n = 1; n <= 25; ++n) {
    EXPECT_FALSE(Hidden(Path("map", n))) << n;
    EXPECT_FALSE(Hidden(Path("map_view", n))) << n;
    EXPECT_TRUE(Hidden(Path("mark", n))) << n;
  }
}

TEST_F(MapChoiceTest, Group5OffersAnEleventhPageWithOnlyMap251) {
  for (int w : {1, 4}) {
    SCOPED_TRACE(w);
    Start();
    if (w != 1) Click(Path("world", w));
    Click(Path("group5"));
    EXPECT_EQ(pager().getPageCount(), 11);
    EXPECT_EQ(app->gui->GetControlText(Path("allPages")), L"11");
    TurnTo(11);
    EXPECT_TRUE(app->gui->IsControlDisabled(Path("Next")));
    EXPECT_FALSE(Hidden(Path("map", 1)));
    EXPECT_FALSE(Hidden(Path("map_view", 1)));
    for (int n = 2; n <= 25; ++n) {
      EXPECT_TRUE(Hidden(Path("map", n))) << n;
      EXPECT_TRUE(Hidden(Path("map_view", n))) << n;
    }
    FillPage();
    // Map 251 of the world: in worlds 1 to 3 the game's index is the next world's map 1.
    EXPECT_EQ(game->setMaps.back().world, w);
    EXPECT_EQ(game->setMaps.back().map, 251);
    EXPECT_EQ(game->renders.back().mapIndex, w * 250 + 1);
    EXPECT_EQ(CanvasImage(Path("map_view", 1)),
              app->thumbnailCache[SuperProject_PC::thumbnailIndex(w, 251)]);
    Click(Path("map", 1));
    EXPECT_EQ(app->map, 251);
    EXPECT_FALSE(PlayDisabled());
    // Releasing group5 leaves page 11 for page 10.
    Click(Path("group5"));
    EXPECT_EQ(pager().getPageCount(), 10);
    EXPECT_EQ(pager().getPage(), 10);
  }
}

TEST_F(MapChoiceTest, ACellChosenOnPageTenDoesNotCountOnPageEleven) {
  Start();
  Click(Path("world", 4));
  TurnTo(10);
  Click(Path("map", 7));
  EXPECT_EQ(app->map, 232);
  EXPECT_FALSE(PlayDisabled());
  Click(Path("group5"));
  TurnTo(11);
  // The hidden cell is still down; the selection does not take it.
  EXPECT_TRUE(Pressed(Path("map", 7)));
  EXPECT_EQ(app->map, 255);
  EXPECT_TRUE(PlayDisabled());
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(app->map, 255);
  EXPECT_TRUE(PlayDisabled());
  Click(Path("map", 1));
  EXPECT_EQ(app->map, 251);
  EXPECT_FALSE(PlayDisabled());
}

TEST_F(MapChoiceTest, APageTurnKeepsTheCellAndAWorldSwitchReleasesIt) {
  Start();
  Click(Path("map", 3));
  EXPECT_EQ(app->map, 3);
  EXPECT_FALSE(PlayDisabled());
  Click(Path("Next"));
  EXPECT_EQ(pager().getPage(), 2);
  EXPECT_TRUE(Pressed(Path("map", 3)));
  EXPECT_EQ(app->map, 28);
  EXPECT_FALSE(PlayDisabled());
  Click(Path("map", 5));
  EXPECT_EQ(app->map, 30);

  Click(Path("world", 3));
  EXPECT_EQ(app->world, 3);
  EXPECT_EQ(pager().getPage(), 1);
  EXPECT_EQ(app->gui->GetControlText(Path("actPage")), L"1");
  for (int n = 1; n <= 25; ++n) EXPECT_FALSE(Pressed(Path("map", n))) << n;
  EXPECT_EQ(app->map, 255);
  EXPECT_TRUE(PlayDisabled());
  FillPage();
  EXPECT_EQ(game->setMaps.back().world, 3);
  EXPECT_EQ(game->setMaps.back().map, 25);

  // Coming back starts over: world 1, page 1, no cell, not level mode.
  Click(Path("Next"));
  Click(Path("map", 6));
  EXPECT_EQ(app->map, 31);
  app->levelMode = 1;
  GoTo("menu_help");
  GoTo("menu_chooseGame");
  EXPECT_EQ(app->world, 1);
  EXPECT_TRUE(Pressed(Path("world", 1)));
  EXPECT_FALSE(Pressed(Path("world", 3)));
  EXPECT_EQ(pager().getPage(), 1);
  EXPECT_FALSE(Pressed(Path("map", 6)));
  EXPECT_EQ(app->map, 255);
  EXPECT_EQ(app->levelMode, 0);
}

TEST_F(MapChoiceTest, ThumbnailsComeOnePerStepAndARevisitedPageShowsThemAtOnce) {
  Start();
  FillPage();
  ASSERT_EQ(Renders(), 25);
  // Each cell's canvas shows its map's cache entry: index (world - 1) * 250 + map.
  for (int n = 1; n <= 25; ++n) {
    Oz3::Bitmap* thumbnail = app->thumbnailCache[static_cast<size_t>(n - 1)];
    ASSERT_NE(thumbnail, nullptr) << n;
    EXPECT_EQ(CanvasImage(Path("map_view", n)), thumbnail) << n;
    EXPECT_EQ(thumbnail->GetWidth(), app->thumbnailWidth);
    EXPECT_EQ(thumbnail->GetHeight(), app->thumbnailHeight);
    EXPECT_EQ(game->renders[static_cast<size_t>(n - 1)].mapIndex, n);
  }
  EXPECT_EQ(app->thumbnailWidth, 96);
  EXPECT_EQ(app->thumbnailHeight, 72);

  // A new page: the cells start on their placeholders and fill one per step after the
  // first.
  pager().setPage(2);
  Step();
  const int first = Renders();
  EXPECT_LE(first - 25, 2);
  EXPECT_EQ(CanvasImage(Path("map_view", 25)), &app->thumbnailPlaceholders[24]);
  while (app->thumbNext <= app->thumbLast) {
    const int before = Renders();
    // A render moves the loop's tick up to the clock: the time it took is not caught up.
    app->tick = 0;
    Step();
    EXPECT_EQ(Renders(), before + 1);
    EXPECT_EQ(app->tick, Oz3::GetTicks60() + 1);
  }
  EXPECT_EQ(Renders(), 50);
  app->tick = 0;
  Step();
  EXPECT_EQ(app->tick, 1);

  // Back to page 1: everything cached, shown in the step of the turn, nothing rendered.
  pager().setPage(1);
  Step();
  EXPECT_EQ(Renders(), 50);
  for (int n = 1; n <= 25; ++n)
    EXPECT_EQ(CanvasImage(Path("map_view", n)), app->thumbnailCache[static_cast<size_t>(n - 1)])
        << n;

  // World 2, page 2: map 28 has index 277.
  Click(Path("world", 2));
  pager().setPage(2);
  Step();
  EXPECT_EQ(SuperProject_PC::thumbnailIndex(2, 28), 277);
  EXPECT_EQ(SuperProject_PC::thumbnailIndex(4, 251), 1000);
  FillPage();
  ASSERT_NE(app->thumbnailCache[277], nullptr);
  EXPECT_EQ(CanvasImage(Path("map_view", 3)), app->thumbnailCache[277]);
}

TEST_F(MapChoiceTest, ACompletedMapShowsTheGoldMedal) {
  SaveData::instance().reset();
  ProfileRecord record;
  record.name = L"Ann";
  record.setMapResult(1, 4, 3);
  record.setMapResult(1, 30, 3);
  record.setMapResult(2, 4, 3);
  Start(2);
  SaveData::instance().setProfile(2, record);
  // The profile is read again on every refresh of the grid.
  pager().setPage(2);
  Step();
  pager().setPage(1);
  Step();
  FillPage();
  for (int n = 1; n <= 25; ++n) {
    EXPECT_EQ(Hidden(Path("mark", n)), n != 4) << n;
  }
  EXPECT_EQ(CanvasImage(Path("mark", 4)), &app->medalGold);
  ASSERT_TRUE(app->medalGold.IsReady());

  Click(Path("Next"));
  FillPage();
  for (int n = 1; n <= 25; ++n) EXPECT_EQ(Hidden(Path("mark", n)), n != 5) << n;
  // The results are the world's own.
  Click(Path("world", 2));
  FillPage();
  for (int n = 1; n <= 25; ++n) EXPECT_EQ(Hidden(Path("mark", n)), n != 4) << n;
  Click(Path("world", 3));
  FillPage();
  for (int n = 1; n <= 25; ++n) EXPECT_TRUE(Hidden(Path("mark", n))) << n;
}

TEST_F(MapChoiceTest, FreeingTheThumbnailsGivesTheCanvasesTheirPlaceholdersAndSurvivesAReload) {
  Start();
  FillPage();
  Click(Path("map", 2));
  ASSERT_NE(CanvasImage(Path("map_view", 1)), &app->thumbnailPlaceholders[0]);
  app->freeThumbnails();
  for (Oz3::Bitmap* thumbnail : app->thumbnailCache) EXPECT_EQ(thumbnail, nullptr);
  for (int n = 1; n <= 25; ++n)
    EXPECT_EQ(CanvasImage(Path("map_view", n)),
              &app->thumbnailPlaceholders[static_cast<size_t>(n - 1)])
        << n;
  // Twice, as the options screen does while it waits for its fade-out.
  app->freeThumbnails();

  // The rebuilt screens and the application's end free neither the placeholders nor the
  // medals the canvases held (the sanitizer build sees a second delete).
  app->gui->ReloadAllScreens();
  GoTo("menu_help");
  GoTo("menu_chooseGame");
  FillPage();
  EXPECT_EQ(Renders(), 50);
  EXPECT_EQ(CanvasImage(Path("map_view", 1)), app->thumbnailCache[0]);
  EXPECT_TRUE(app->thumbnailPlaceholders[0].IsReady());
  app->freeThumbnails();
  app->gui->ReloadAllScreens();
  app.reset();
}

class MapImageTest : public MapChoiceTest {
 protected:
  // The scene target records its draws.
  oztest::RecordingImage* RecordScene() {
    auto* image = new oztest::RecordingImage(SuperProject_PC::kSceneWidth,
                                             SuperProject_PC::kSceneHeight);
    app->sceneTarget.Unload();
    app->sceneTarget.Publish(image);
    app->sceneTarget.IsReady();
    return image;
  }
};

TEST_F(MapImageTest, TheSceneIsRenderedWholeThenScaledIntoTheTarget) {
  Start();
  Oz3::Bitmap own;
  own.CreateTarget(100, 70);
  const struct {
    int mode;
    bool ownTarget;
    int map;
    Oz3::Bitmap* expected;  // null: the caller's
    int scaleX, scaleY;     // 4096 = 1.0
    int screenFrames;
  } cases[] = {
      // Thumbnails: the cell's shared target, or the caller's at the thumbnail size.
      {0, false, 7, &app->thumbnailTargets[6], 384, 384, 0},
      {0, false, 251, &app->thumbnailTargets[0], 384, 384, 0},
      {0, true, 30, nullptr, 384, 384, 0},
      // The preview: its own target's size, rounded down; a screen frame follows.
      {1, false, 12, &app->previewTarget, 4096 * 400 / 1024, 4096 * 300 / 768, 1},
      {1, true, 12, nullptr, 400, 373, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.ownTarget << " " << c.map);
    oztest::RecordingImage* scene = RecordScene();
    FrameLog log(Oz3::gRender);
    Oz3::IRender* const facade = Oz3::gRender;
    Oz3::gRender = &log;
    game->setMaps.clear();
    game->renders.clear();
    Oz3::Bitmap* const target = c.ownTarget ? &own : nullptr;
    Oz3::Bitmap* const expected = c.expected ? c.expected : &own;
    Oz3::Bitmap* const result = app->renderMapImage(3, c.map, c.mode, target);
    Oz3::gRender = facade;

    EXPECT_EQ(result, expected);
    ASSERT_EQ(game->setMaps.size(), 1u);
    EXPECT_EQ(game->setMaps[0].world, 3);
    EXPECT_EQ(game->setMaps[0].map, c.map);
    EXPECT_TRUE(game->setMaps[0].restart);
    EXPECT_TRUE(game->setMaps[0].preview);
    ASSERT_EQ(game->renders.size(), 1u);
    EXPECT_EQ(game->renders[0].target, &app->sceneTarget);
    EXPECT_TRUE(game->renders[0].preview);
    EXPECT_FALSE(game->renders[0].fadesEnabled);
    EXPECT_FALSE(game->previewMode);
    EXPECT_TRUE(app->gui->fadesEnabled);
    ASSERT_FALSE(log.fades.empty());
    EXPECT_EQ(log.fades[0], 0.0f);

    // The stand-in game draws no frame itself: the first is the scaled copy.
    ASSERT_EQ(log.targets.size(), static_cast<size_t>(1 + c.screenFrames));
    EXPECT_EQ(log.targets[0], expected->GetActiveImage());
    if (c.screenFrames) EXPECT_EQ(log.targets[1], nullptr);
    EXPECT_EQ(log.ends, 1 + c.screenFrames);
    ASSERT_EQ(scene->blits.size(), 1u);
    const oztest::BlitCall& blit = scene->blits[0];
    EXPECT_EQ(blit.x, 0);
    EXPECT_EQ(blit.y, 0);
    EXPECT_EQ(blit.width, SuperProject_PC::kSceneWidth);
    EXPECT_EQ(blit.height, SuperProject_PC::kSceneHeight);
    EXPECT_EQ(blit.rotation, 0);
    EXPECT_EQ(blit.colour, 0xFFFFFFFFu);
    EXPECT_EQ(blit.mode, 1);
    EXPECT_EQ(blit.scaleX, c.scaleX);
    EXPECT_EQ(blit.scaleY, c.scaleY);
  }
}

TEST_F(MapImageTest, NothingIsDrawnForAnUnknownModeAMapOutOfRangeOrNoGame) {
  Start();
  oztest::RecordingImage* scene = RecordScene();
  game->setMaps.clear();
  game->renders.clear();
  EXPECT_EQ(app->renderMapImage(1, 1, 2, nullptr), nullptr);
  EXPECT_FALSE(game->previewMode);
  EXPECT_TRUE(app->gui->fadesEnabled);
  EXPECT_TRUE(game->renders.empty());
  game->setMaps.clear();
  for (const auto& [w, m] : {std::pair{0, 1}, {5, 1}, {1, 0}, {2, 252}})
    EXPECT_EQ(app->renderMapImage(w, m, 0, nullptr), nullptr) << w << " " << m;
  EXPECT_TRUE(game->setMaps.empty());
  EXPECT_TRUE(game->renders.empty());
  EXPECT_TRUE(scene->blits.empty());

  // Without a game the grid keeps its placeholders and caches nothing.
  app->freeThumbnails();
  gGame = nullptr;
  app->refreshMapGrid(1, false);
  for (int i = 0; i < 30; ++i) Step();
  for (Oz3::Bitmap* thumbnail : app->thumbnailCache) EXPECT_EQ(thumbnail, nullptr);
  EXPECT_EQ(CanvasImage(Path("map_view", 1)), &app->thumbnailPlaceholders[0]);
  gGame = game;
}

}  // namespace
