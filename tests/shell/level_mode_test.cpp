// The level-mode screen of the demo tree, headless: the run's texts and map from the profile
// (a damaged pair starts at 1-1), the preview's board replaying the profile's snapshot, and
// the snapshot's valid flag through the shell's read, write and reset and the save image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/format.h"
#include "gui/canvas.h"
#include "shell/save_data.h"
#include "shell/super_project.h"
#include "tests/game/game_fixture.h"
#include "tests/shell/demo_menu_fixture.h"

namespace {

std::string Captured() {
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

class LevelModeTest : public shelltest::DemoMenuTest {
 protected:
  ~LevelModeTest() override { gGame = nullptr; }

  // The application on the main menu with profile slot 1 ("Ann") chosen and a game of four
  // map bricks on map 1.
  void Start() {
    StartApp();
    app->createRenderTargets();
    SaveData::instance().createProfile(1, L"Ann");
    app->profileSlot = 1;
    play.start(game_test::bricks({game_test::square(-4, 0), game_test::square(-2, 0),
                                  game_test::square(0, 0), game_test::square(2, 0)}));
    gGame = &play.game;
    GoTo("menu_mainMenu");
  }

  ProfileRecord Profile() {
    ProfileRecord profile;
    SaveData::instance().getProfile(1, profile);
    return profile;
  }

  // Back to the main menu and into the level-mode screen again; its output is returned.
  std::string Enter() {
    GoTo("menu_mainMenu");
    testing::internal::CaptureStdout();
    GoTo("menu_levelMode");
    return Captured();
  }

  std::wstring Text(const char* control) {
    return app->gui->GetControlText(std::string("menu_levelMode/") + control);
  }

  std::vector<int> MapBricksLeft() {
    std::vector<int> left;
    for (const Brixel::Brick* b : play.game.liveBricks)
      if (b->index >= 0) left.push_back(b->index);
    return left;
  }

  game_test::TestGame play;
};

TEST_F(LevelModeTest, TheScreenShowsTheProfilesRunAndSetsItUp) {
  struct Case {
    const char* name;
    int world, map, lives, score;
    const wchar_t* level;
    const wchar_t* spare;  // lives besides the one in play
    int runWorld, runMap;
  } cases[] = {
      {"world 2 map 17, one life", 2, 17, 1, 12345, L"2-17", L"0", 2, 17},
      {"the last map", 4, 251, 3, 2500000, L"4-251", L"2", 4, 251},
      {"no life left", 1, 5, 0, 0, L"1-5", L"0", 1, 5},
      {"the lowest stored lives", 3, 9, INT_MIN, 7, L"3-9", L"0", 3, 9},
      {"map 251 of world 3, which does not exist", 3, 251, 2, 10, L"1-1", L"1", 1, 1},
      {"world 0", 0, 9, 2, 10, L"1-1", L"1", 1, 1},
      {"world 5", 5, 1, 2, 10, L"1-1", L"1", 1, 1},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileRecord profile = Profile();
    profile.levelWorld = profile.previewWorld = static_cast<int8_t>(c.world);
    profile.levelMap = profile.previewMap = static_cast<uint8_t>(c.map);
    profile.levelLives = c.lives;
    profile.levelScore = c.score;
    SaveData::instance().setProfile(1, profile);
    app->levelMode = 0;
    app->world = -1;
    app->map = 255;
    Enter();
    EXPECT_EQ(Text("Level_value"), c.level);
    EXPECT_EQ(Text("lifes_value"), c.spare);
    EXPECT_EQ(Text("Score_value"), Brixel::formatScore(c.score));
    EXPECT_EQ(Text("Player_value"), L"Ann");
    EXPECT_EQ(app->world, c.runWorld);
    EXPECT_EQ(app->map, c.runMap);
    EXPECT_EQ(app->levelMode, 1);
    EXPECT_EQ(play.game.startLives, c.lives);
  }

  // Set up on entry only: later steps leave the texts alone.
  ProfileRecord profile = Profile();
  profile.levelWorld = 2;
  profile.levelMap = 3;
  SaveData::instance().setProfile(1, profile);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(Text("Level_value"), L"1-1");
}

TEST_F(LevelModeTest, PlayLeadsToTheGameWithTheCheckedPair) {
  Start();
  ProfileRecord profile = Profile();
  profile.levelWorld = 2;
  profile.levelMap = 251;
  SaveData::instance().setProfile(1, profile);
  Enter();
  Click("menu_levelMode/Play");
  EXPECT_EQ(app->gui->GetCurrentScreenPath(), SuperProject_PC::kGameScreen);
  EXPECT_EQ(app->world, 1);
  EXPECT_EQ(app->map, 1);
  EXPECT_EQ(app->levelMode, 1);
}

// The preview shows the profile's preview map as the run left it: its reset replays the
// valid snapshot, which the game screen reads again for the run itself.
TEST_F(LevelModeTest, ThePreviewReplaysTheSnapshotOnThePreviewMap) {
  struct Case {
    const char* name;
    int previewWorld, previewMap;
    bool valid;
    int mapIndex;
    std::vector<int> left;
    int score;
  } cases[] = {
      {"a run left on 1-1", 1, 1, true, 1, {1, 3}, 500},
      {"no run left", 1, 1, false, 1, {0, 1, 2, 3}, 0},
      {"a damaged preview pair", 9, 0, true, 1, {1, 3}, 500},
      {"another preview map", 1, 2, true, 2, {}, 500},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileRecord profile = Profile();
    profile.previewWorld = static_cast<int8_t>(c.previewWorld);
    profile.previewMap = static_cast<uint8_t>(c.previewMap);
    SaveData::instance().setProfile(1, profile);
    LevelModeSnapshot& snapshot = *SaveData::instance().getSnapshot(1);
    snapshot.count = 2;
    snapshot.ids[0] = 2;
    snapshot.ids[1] = 0;
    snapshot.score = 500;
    snapshot.valid = c.valid ? 1 : 0;
    play.game.score = 0;
    // The drawing of the preview writes lines of its own after it.
    EXPECT_THAT(Enter(), testing::StartsWith("Reading level mode snapshot... DONE\n"));
    EXPECT_EQ(play.game.pendingSnapshot, nullptr);
    EXPECT_FALSE(play.game.previewMode);
    EXPECT_EQ(play.game.mapIndex, c.mapIndex);
    EXPECT_EQ(MapBricksLeft(), c.left);
    EXPECT_EQ(play.game.score, c.score);
    Super_Control* view = app->gui->FindControl("menu_levelMode/map_view");
    ASSERT_NE(view, nullptr);
    auto* canvas = dynamic_cast<Sub_Canvas*>(view->implementation);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->image.bitmap, &app->previewTarget);
    // The preview does not end the run.
    EXPECT_EQ(snapshot.valid, c.valid ? 1u : 0u);
  }
}

TEST_F(LevelModeTest, TheSnapshotIsWrittenReadAndResetForTheCurrentProfile) {
  Start();
  play.game.destroyBrick(play.game.liveBricks[3], false);
  play.game.destroyBrick(play.game.liveBricks[1], false);
  play.game.score = 60;
  SaveData& store = SaveData::instance();
  LevelModeSnapshot& snapshot = *store.getSnapshot(1);
  snapshot = LevelModeSnapshot{};  // the store keeps a snapshot's bytes across its resets

  // Outside level mode the flag is set and nothing is captured.
  app->levelMode = 0;
  testing::internal::CaptureStdout();
  app->writeLevelSnapshot();
  EXPECT_EQ(Captured(), "Wring level mode snapshot... DONE\n");
  EXPECT_EQ(snapshot.valid, 1u);
  EXPECT_EQ(snapshot.count, 0u);

  app->levelMode = 1;
  testing::internal::CaptureStdout();
  app->writeLevelSnapshot();
  app->readLevelSnapshot();
  EXPECT_EQ(Captured(), "Wring level mode snapshot... DONE\nReading level mode snapshot... DONE\n");
  EXPECT_EQ(snapshot.count, 2u);
  EXPECT_EQ(snapshot.ids[0], 3u);
  EXPECT_EQ(snapshot.ids[1], 1u);
  EXPECT_EQ(snapshot.score, 60u);
  EXPECT_EQ(play.game.pendingSnapshot, &snapshot);

  // The flag reaches the save image and comes back from it.
  auto stored = [] {
    std::ifstream file(SaveData::kFileName, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    SaveData image;
    image.reset();
    EXPECT_TRUE(image.decodeImage(bytes));
    return *image.getSnapshot(1);
  };
  testing::internal::CaptureStdout();
  ASSERT_TRUE(store.save());
  Captured();
  EXPECT_EQ(stored().valid, 1u);
  EXPECT_EQ(stored().count, 2u);

  play.game.pendingSnapshot = nullptr;
  testing::internal::CaptureStdout();
  app->resetLevelSnapshot();
  app->readLevelSnapshot();
  EXPECT_EQ(Captured(),
            "Reseting level mode snapshot... DONE\nReading level mode snapshot... DONE\n");
  EXPECT_EQ(snapshot.valid, 0u);
  EXPECT_EQ(play.game.pendingSnapshot, nullptr);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(store.save());
  Captured();
  EXPECT_EQ(stored().valid, 0u);

  // Without a profile or a game there is nothing to read or write, only the lines.
  app->profileSlot = -1;
  testing::internal::CaptureStdout();
  app->writeLevelSnapshot();
  gGame = nullptr;
  app->readLevelSnapshot();
  app->resetLevelSnapshot();
  EXPECT_EQ(Captured(),
            "Wring level mode snapshot... DONE\nReading level mode snapshot... DONE\n"
            "Reseting level mode snapshot... DONE\n");
  EXPECT_EQ(snapshot.valid, 0u);
}

}  // namespace
