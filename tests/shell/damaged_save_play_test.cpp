// A save image with one field damaged (or all of it random but the player's name), loaded
// by the store and played for a map in level mode through the application object's own
// steps, with a game on a scripted host: once with the ball kept until the map's one bar
// breaks, once with every ball let go. The run starts with the lives and score the load
// let through, the HUD adds them without overflow, a lost last ball is a game over and a
// broken bar a completed map, and what is saved afterwards loads unchanged.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/format.h"
#include "game/game.h"
#include "game/headless.h"
#include "options/config.h"
#include "shell/save_data.h"
#include "shell/super_project.h"
#include "tests/game/game_fixture.h"
#include "tests/shell/demo_menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/save_image_writer.h"

namespace {

using Content = tools::SaveImageContent;

// Ann at 1-1 with 4200 points and two lives, a high score and a run left on her map.
Content GoodSave() {
  Content c;
  c.profiles[0] = {u"Ann", 1, 1, 1, 1, 4200, 2, {}};
  c.highScores[0] = {u"Bob", 9000, HighScoreRecord::packLevel(2, 5)};
  c.snapshots[0] = {2, {500, 501}, 35, 1};
  return c;
}

struct DamageCase {
  const char* field;
  std::function<void(std::vector<uint8_t>&)> damage;  // on the image's bytes
  // What the run starts with.
  int32_t score, lives;
  std::wstring name;
};

// Bytes of the image at offset, little-endian.
void Put32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr size_t kScore = 24, kLives = 28, kSnapshot = 5960;

std::vector<DamageCase> Cases() {
  return {
      {"nothing", [](std::vector<uint8_t>&) {}, 4200 + 35, 2, L"Ann"},
      {"score INT_MAX", [](auto& b) { Put32(b, kScore, INT_MAX); }, 999999999 + 35, 2, L"Ann"},
      {"score negative", [](auto& b) { Put32(b, kScore, 0xFFFFFF00u); }, 35, 2, L"Ann"},
      {"score and the run's score at their limits",
       [](auto& b) {
         Put32(b, kScore, 0x7FFFFFF0u);
         Put32(b, kSnapshot + 8196, 0xFFFFFFFFu);
       },
       999999999 + 999999999, 2, L"Ann"},
      {"lives -1", [](auto& b) { Put32(b, kLives, 0xFFFFFFFFu); }, 4235, 3, L"Ann"},
      {"lives INT_MIN", [](auto& b) { Put32(b, kLives, 0x80000000u); }, 4235, 3, L"Ann"},
      {"lives 0", [](auto& b) { Put32(b, kLives, 0); }, 4235, 3, L"Ann"},
      {"lives 1 806 395 167", [](auto& b) { Put32(b, kLives, 1806395167u); }, 4235, 6, L"Ann"},
      {"level pair 9-0", [](auto& b) { b[22] = 9, b[23] = 0; }, 4235, 2, L"Ann"},
      {"preview pair -3-200", [](auto& b) { b[20] = 0xFD, b[21] = 200; }, 4235, 2, L"Ann"},
      {"medal of 1-1", [](auto& b) { b[32] = 0x7F; }, 4235, 2, L"Ann"},
      {"snapshot count, indices and valid",
       [](auto& b) {
         Put32(b, kSnapshot, 0xFFFFFFFFu);
         for (size_t k = 0; k < LevelModeSnapshot::kMaxIds; ++k)
           Put32(b, kSnapshot + 4 + 4 * k, 0xEEEEEEEEu - static_cast<uint32_t>(k));
         Put32(b, kSnapshot + 8200, 0x01000000u);
       },
       4235, 2, L"Ann"},
      {"name units", [](auto& b) { b[2] = 0x01, b[4] = 0x00, b[5] = 0xD8; }, 4235, 2, L"A??"},
      {"high score INT_MAX", [](auto& b) { Put32(b, 5180 + 20, INT_MAX); }, 4235, 2, L"Ann"},
      // Every byte random but the name's first unit and a pair that names no map, so that
      // the run is on the one board of this test.
      {"random bytes",
       [](auto& b) {
         std::mt19937 random(41);
         for (uint8_t& byte : b) byte = static_cast<uint8_t>(random());
         b[0] = 'R', b[1] = 0;
         b[22] = 0x77, b[23] = 0xEE;
         Put32(b, kScore, 0x9ABCDEF0u);
         Put32(b, kLives, 1806395167u);
         Put32(b, kSnapshot + 8196, 0xFFFFFFFFu);
       },
       0 + 999999999, 6, L""},
  };
}

class DamagedSavePlay : public shelltest::DemoMenuTest,
                        public testing::WithParamInterface<size_t> {
 protected:
  DamagedSavePlay() { ConfigManager::instance().config().resolution = 1; }
  ~DamagedSavePlay() override {
    app.reset();
    delete gGame;
    gGame = nullptr;
  }

  // The image written with the damage, loaded, and the level-mode run entered. The map
  // is one bar across the board (kept) or one brick in its top right corner (let go).
  void Enter(const DamageCase& c, bool keep) {
    StartApp();
    app->createRenderTargets();
    game = new game_Brixel_PC(gameHost);
    game->random = &random;
    auto board = std::make_unique<Brixel::MapInfo>();
    board->bricks = keep ? game_test::bricks({game_test::rect(0, -3, 14, 0.4f)})
                         : game_test::bricks({game_test::square(6.5f, -6.5f)});
    Brixel::installBoard(*game, std::move(board));
    gGame = game;

    std::vector<uint8_t> image = tools::SaveImageBytes(GoodSave());
    c.damage(image);
    oztest::WriteBytes(SaveData::kFileName, image);
    SaveData& store = SaveData::instance();
    ASSERT_TRUE(store.load());
    ASSERT_TRUE(store.isProfileUsed(1));
    store.getProfile(1, loaded);
    app->profileSlot = 1;
    GoTo("menu_levelMode");
    GoTo("menu_game");
  }

  // Plays until the game screen books the end: the paddle under the ball, or away from it.
  void Play(bool keep) {
    for (int step = 0; step < 20000 && !app->gameEnded; ++step) {
      gameHost.step();
      const Brixel::Ball* ball = nullptr;
      for (const Brixel::Ball* b : game->bodies)
        if (b->type == 0 && !b->projectile) ball = b;
      if (game->ballHeld) {
        gameHost.pointAt(keep ? 0.0f : -6.0f);
        gameHost.buttons = step % 2;
      } else if (ball) {
        const float x = Brixel::toFloat(ball->p.x);
        gameHost.pointAt(keep ? x : (x < 0 ? 6.0f : -6.0f));
        gameHost.buttons = 0;
      } else {
        // Between balls: clear of the middle, where the capsule that ends a map with few
        // bricks falls.
        gameHost.pointAt(6.0f);
        gameHost.buttons = 0;
      }
      // The HUD adds the run's score to the map's every step, before the step's frame
      // moves the ball.
      const int before = game->score;
      Step();
      const std::wstring hud = app->gui->GetControlText("menu_game/Score_value");
      if (hud != Brixel::formatScore(loaded.levelScore + before)) {
        ADD_FAILURE() << "step " << step << " shows " << testing::PrintToString(hud);
        return;
      }
    }
    ASSERT_TRUE(app->gameEnded);
    Settle();
  }

  int Losses() const {
    int n = 0;
    for (int sound : gameHost.sounds) n += sound == 5;
    return n;
  }

  Brixel::ScriptedHost gameHost;
  Brixel::Random random{7};
  game_Brixel_PC* game = nullptr;
  ProfileRecord loaded;
};

TEST_P(DamagedSavePlay, PlaysAMapAsAPlausibleSave) {
  const DamageCase c = Cases()[GetParam()];
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(std::string(c.field) + (keep ? ", ball kept" : ", balls let go"));
    ASSERT_NO_FATAL_FAILURE(Enter(c, keep));
    // The run as loaded: score, lives, the player's name, at the map the pair names or 1-1.
    const int snapshotScore = game->score;
    EXPECT_EQ(loaded.levelScore + snapshotScore, c.score);
    EXPECT_EQ(loaded.levelLives, c.lives);
    if (!c.name.empty()) EXPECT_EQ(loaded.name, c.name);
    EXPECT_EQ(app->gui->GetControlText("menu_levelMode/lifes_value"),
              std::to_wstring(c.lives - 1));
    EXPECT_EQ(game->startLives, c.lives);
    EXPECT_EQ(game->mapIndex, 1);

    ASSERT_NO_FATAL_FAILURE(Play(keep));
    const int endScore = game->score;
    ProfileRecord after;
    SaveData::instance().getProfile(1, after);
    const int64_t total = int64_t(loaded.levelScore) + endScore;
    const int32_t stored = static_cast<int32_t>(std::min<int64_t>(total, SaveData::kMaxStoredScore));
    if (keep) {
      EXPECT_TRUE(app->popups.levelCompletePopup->isOpen());
      EXPECT_FALSE(app->popups.gameOverPopup->isOpen());
      EXPECT_EQ(Losses(), 0);
      EXPECT_EQ(after.levelScore, stored);
      EXPECT_EQ(after.levelLives, c.lives);
      EXPECT_EQ(after.levelPair(), (MapPair{1, 2}));
      EXPECT_EQ(after.getMapResult(1, 1), 3);
    } else {
      // Every life lost, the last one a game over, never a completed map.
      EXPECT_TRUE(app->popups.gameOverPopup->isOpen());
      EXPECT_FALSE(app->popups.levelCompletePopup->isOpen());
      EXPECT_EQ(Losses(), c.lives);
      EXPECT_EQ(endScore, snapshotScore);
      EXPECT_EQ(after.levelScore, 0);
      EXPECT_EQ(after.levelLives, 3);
      EXPECT_EQ(after.levelPair(), (MapPair{1, 1}));
      bool entered = false;
      for (int rank = 1; rank <= 30; ++rank) {
        HighScoreRecord h;
        SaveData::instance().getHighScore(rank, h);
        entered |= h.name == loaded.name && h.score == stored;
      }
      EXPECT_EQ(entered, stored > 0);
    }
    // What the next start loads is what the store holds now, in range.
    const std::vector<uint8_t> file = oztest::ReadBytes(SaveData::kFileName);
    ASSERT_EQ(file.size(), SaveData::kImageSize);
    SaveData reread;
    reread.reset();
    reread.decodeImage(file);
    EXPECT_EQ(reread.encodeImage(), SaveData::instance().encodeImage());
    ProfileRecord next;
    reread.getProfile(1, next);
    EXPECT_GE(next.levelScore, 0);
    EXPECT_LE(next.levelScore, SaveData::kMaxStoredScore);
    EXPECT_GE(next.levelLives, 1);
    EXPECT_LE(next.levelLives, SaveData::kMaxStoredLives);
    EXPECT_TRUE(isPlayableMap(next.levelWorld, next.levelMap));

    app.reset();
    delete gGame;
    gGame = nullptr;
    gameHost = Brixel::ScriptedHost();
    random = Brixel::Random(7);
  }
}

// One test a field, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Fields, DamagedSavePlay, testing::Range(size_t(0), Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (char ch : std::string(Cases()[info.param].field))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

}  // namespace
