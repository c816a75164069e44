// The high-score screen of the demo tree, headless: the table's pages through Prev and Next,
// the highlighted rank and the page it opens on, Reset only after a game.
#include <gtest/gtest.h>

#include <string>

#include "game/format.h"
#include "shell/save_data.h"
#include "shell/super_project.h"
#include "tests/shell/demo_menu_fixture.h"

namespace {

const std::string kMenuDir = "Data/data_menu/";

std::string Row(const char* control, int row) {
  return "menu_hs/" + std::string(control) + std::to_string(row);
}

class HighScoresTest : public shelltest::DemoMenuTest {
 protected:
  // `count` entries, rank r named "P<r>" with score 1000 * (100 - r) at world 1 + r % 4,
  // map r.
  static void FillTable(int count) {
    SaveData& store = SaveData::instance();
    for (int r = 1; r <= count; ++r) {
      HighScoreRecord record;
      record.name = L"P" + std::to_wstring(r);
      record.score = 1000 * (100 - r);
      record.level = HighScoreRecord::packLevel(1 + r % 4, r);
      ASSERT_EQ(store.insertHighScore(record), r);
    }
  }

  // The table entered from `from` (a game, the main menu) with `rank` highlighted.
  void Enter(const std::string& from, int rank = -1, int filled = 0) {
    StartApp();
    FillTable(filled);
    GoTo(from);
    app->highlightRank = rank;
    GoTo("menu_hs");
  }

  std::wstring Text(const std::string& control) { return app->gui->GetControlText(control); }
  int Page() { return app->scorePager->getPage(); }
};

TEST_F(HighScoresTest, PagesShowTenRanksEachAndFreeRanksShowOnlyTheirNumber) {
  Enter("menu_mainMenu", -1, 25);
  EXPECT_EQ(Text("menu_hs/AllPages"), L"3");
  const struct {
    int page;
    const char* button;  // clicked to reach the page; null for the opening page
  } steps[] = {{1, nullptr}, {2, "menu_hs/Next"}, {3, "menu_hs/Next"}, {3, "menu_hs/Next"},
               {2, "menu_hs/Prev"}, {1, "menu_hs/Prev"}, {1, "menu_hs/Prev"}};
  for (const auto& step : steps) {
    if (step.button) Click(step.button);
    SCOPED_TRACE("page " + std::to_string(step.page));
    ASSERT_EQ(Page(), step.page);
    EXPECT_EQ(Text("menu_hs/ActPage"), std::to_wstring(step.page));
    EXPECT_EQ(app->gui->IsControlDisabled("menu_hs/Prev"), step.page == 1);
    EXPECT_EQ(app->gui->IsControlDisabled("menu_hs/Next"), step.page == 3);
    for (int row = 1; row <= 10; ++row) {
      const int rank = 10 * (step.page - 1) + row;
      EXPECT_EQ(Text(Row("nr", row)), std::to_wstring(rank));
      EXPECT_TRUE(Hidden(Row("highlight_", row)));
      if (rank <= 25) {
        EXPECT_EQ(Text(Row("name", row)), L"P" + std::to_wstring(rank));
        EXPECT_EQ(Text(Row("level", row)),
                  std::to_wstring(1 + rank % 4) + L"-" + std::to_wstring(rank));
        EXPECT_EQ(Text(Row("score", row)), Brixel::formatScore(1000 * (100 - rank)));
      } else {
        for (const char* control : {"name", "level", "score"})
          EXPECT_EQ(Text(Row(control, row)), L"---") << rank;
      }
    }
  }
}

TEST_F(HighScoresTest, AnEmptyTableShowsDashesOnEveryRow) {
  Enter("menu_mainMenu");
  ASSERT_EQ(Page(), 1);
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(Text(Row("nr", row)), std::to_wstring(row));
    for (const char* control : {"name", "level", "score"})
      EXPECT_EQ(Text(Row(control, row)), L"---") << control << row;
  }
}

TEST_F(HighScoresTest, AHighScoreStoredWithAMapAbove127ShowsItsMapUnsigned) {
  StartApp();
  HighScoreRecord record;
  record.name = L"Last";
  record.score = 1234567;
  record.level = HighScoreRecord::packLevel(4, 251);
  ASSERT_EQ(SaveData::instance().insertHighScore(record), 1);
  GoTo("menu_mainMenu");
  GoTo("menu_hs");
  EXPECT_EQ(Text(Row("level", 1)), L"4-251");
  EXPECT_EQ(Text(Row("score", 1)), L"1 234 567");
}

TEST_F(HighScoresTest, TheHighlightedRankOpensItsPageAfterAGameOnly) {
  const struct {
    const char* from;
    int rank;
    int page;  // opened on
    int row;   // highlighted, 0 for none
  } cases[] = {
      {"menu_game", 1, 1, 1},   {"menu_game", 10, 1, 10},    {"menu_game", 11, 2, 1},
      {"menu_game", 30, 3, 10}, {"menu_game", -1, 1, 0},     {"menu_mainMenu", 11, 1, 0},
      {"menu_mainMenu", 1, 1, 0},
      // A rank past the table, after the table was last left on page 3.
      {"menu_game", 31, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " rank " + std::to_string(c.rank));
    StartApp();
    FillTable(30);
    GoTo("menu_hs");
    Click("menu_hs/Next");
    Click("menu_hs/Next");
    ASSERT_EQ(Page(), 3);
    GoTo(c.from);
    app->highlightRank = c.rank;
    GoTo("menu_hs");
    EXPECT_EQ(Page(), c.page);
    // Only a table entered from the game keeps the rank.
    EXPECT_EQ(app->highlightRank, std::string(c.from) == "menu_game" ? c.rank : -1);
    for (int row = 1; row <= 10; ++row)
      EXPECT_EQ(Hidden(Row("highlight_", row)), row != c.row) << row;
    // Turning the page moves the highlight off the rows.
    if (c.row && c.page < 3) {
      Click("menu_hs/Next");
      for (int row = 1; row <= 10; ++row) EXPECT_TRUE(Hidden(Row("highlight_", row))) << row;
    }
    app.reset();
  }
}

TEST_F(HighScoresTest, ResetIsShownAfterAGameAndStartsARunFromTheProfilesMap) {
  const struct {
    const char* what;
    int world, map;        // the profile's level pair as stored
    int runWorld, runMap;  // the run Reset starts
  } cases[] = {
      {"a stored pair", 2, 17, 2, 17},
      {"the last map", 4, 251, 4, 251},
      {"a damaged pair", 7, 0, 1, 1},
      {"map 251 of world 2, which does not exist", 2, 251, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartApp();
    FillTable(12);
    SaveData& store = SaveData::instance();
    store.createProfile(3, L"Runner");
    ProfileRecord profile;
    store.getProfile(3, profile);
    profile.levelWorld = static_cast<int8_t>(c.world);
    profile.levelMap = static_cast<uint8_t>(c.map);
    store.setProfile(3, profile);
    app->profileSlot = 3;
    GoTo("menu_game");
    app->highlightRank = 12;
    GoTo("menu_hs");
    ASSERT_FALSE(Hidden("menu_hs/Reset"));
    app->levelMode = 0;

    Click("menu_hs/Reset");
    EXPECT_EQ(app->gui->GetCurrentScreenPath(), SuperProject_PC::kGameScreen);
    EXPECT_EQ(app->world, c.runWorld);
    EXPECT_EQ(app->map, c.runMap);
    EXPECT_EQ(app->levelMode, 1);
    // Only the run starts over: the table and the profile stay.
    for (int r = 1; r <= 12; ++r) {
      HighScoreRecord record;
      store.getHighScore(r, record);
      EXPECT_EQ(record.name, L"P" + std::to_wstring(r));
    }
    EXPECT_FALSE(store.isHighScoreUsed(13));
    ProfileRecord after;
    store.getProfile(3, after);
    EXPECT_EQ(after, profile);
    app.reset();
  }
}

TEST_F(HighScoresTest, FromTheMainMenuResetIsHiddenAndCannotBeClicked) {
  Enter("menu_mainMenu", -1, 3);
  EXPECT_TRUE(Hidden("menu_hs/Reset"));
  app->levelMode = 0;
  Click("menu_hs/Reset");
  EXPECT_EQ(app->gui->GetCurrentScreenPath(), SuperProject_PC::kHighScoreScreen);
  EXPECT_EQ(app->levelMode, 0);

  // Back on the table from the game, the button is there again.
  GoTo("menu_game");
  GoTo("menu_hs");
  EXPECT_FALSE(Hidden("menu_hs/Reset"));
}

}  // namespace
