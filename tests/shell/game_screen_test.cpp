// The game screen of the demo tree without a display: a game on a scripted host played
// through the application object's own update steps, paused with Esc, the Menu button and a
// lost focus, its questions answered by clicks, and its end booked into the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/window/input.h"
#include "engine/window/window.h"
#include "engine/window/window_platform.h"
#include "game/game.h"
#include "game/headless.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "options/config.h"
#include "shell/save_data.h"
#include "shell/save_status_screen.h"
#include "shell/super_project.h"
#include "tests/shell/demo_menu_fixture.h"

namespace {

const std::string kMenuDir = "Data/data_menu/";
const std::string kGame = SuperProject_PC::kGameScreen;

void SetWindowActive(bool active) {
  Oz3::WindowMessage message;
  message.kind = Oz3::WindowMessageKind::kActivate;
  message.active = active;
  Oz3::HandleWindowMessage(nullptr, message);
}

class GameScreenTest : public shelltest::DemoMenuTest {
 protected:
  GameScreenTest() {
    Oz3::ResetInputState();
    ConfigManager::instance().config().resolution = 1;
  }
  ~GameScreenTest() override {
    app.reset();
    delete gGame;
    gGame = nullptr;
    Oz3::ResetInputState();
    SetWindowActive(true);
  }

  // The application object with a player in slot 1 and a game on map 1 of a small board
  // (other maps have no bricks), entering the game screen at world-map.
  void Start(bool levelMode, int world, int map, int levelScore = 0) {
    StartApp();
    auto* created = new game_Brixel_PC(gameHost);
    created->random = &random;
    Brixel::BoardSpec spec;
    spec.bricks = 12;
    Brixel::installBoard(*created, Brixel::buildBoard(spec));
    gGame = game = created;

    SaveData& store = SaveData::instance();
    store.createProfile(1, L"Ann");
    ProfileRecord profile;
    store.getProfile(1, profile);
    profile.levelWorld = profile.previewWorld = static_cast<int8_t>(world);
    profile.levelMap = profile.previewMap = static_cast<uint8_t>(map);
    profile.levelScore = levelScore;
    store.setProfile(1, profile);
    app->profileSlot = 1;
    app->levelMode = levelMode ? 1 : 0;
    app->world = static_cast<int8_t>(world);
    app->map = static_cast<uint8_t>(map);
    GoTo("menu_game");
  }

  ProfileRecord Profile() const {
    ProfileRecord profile;
    SaveData::instance().getProfile(1, profile);
    return profile;
  }

  // One step with Esc held down or up; the previous step's keys become the previous state.
  void EscStep(bool down) {
    Oz3::BeginKeyStep();
    Oz3::InputEvent event;
    event.kind = Oz3::kInputKey;
    event.payload.key.code = Oz3::kKeyEscape;
    event.payload.key.down = down ? 1 : 0;
    Oz3::ApplyKeyEvent(event);
    Step();
  }
  // Esc pressed and released: the popups settle afterwards.
  void PressEsc() {
    EscStep(true);
    EscStep(false);
    EscStep(false);
    Settle();
  }

  // The game ends at the next step: completed with lives left, or lost.
  void EndGame(bool completed, int score) {
    game->score = score;
    game->lives = completed ? 2 : 0;
    game->ended = true;
    Step();
    Settle();
  }

  bool PauseOpen() const { return app->popups.pausePopup->isOpen(); }
  std::string Screen() const { return app->gui->GetCurrentScreenPath(); }

  Brixel::ScriptedHost gameHost;
  Brixel::Random random{7};
  game_Brixel_PC* game = nullptr;
};

TEST_F(GameScreenTest, EntrySetsTheMapUpAndPlayTicksTheGame) {
  Start(false, 1, 1);
  ASSERT_EQ(Screen(), kGame);
  EXPECT_EQ(gGameSetup.mapIndex, 1);
  EXPECT_EQ(game->mapIndex, 1);
  EXPECT_FALSE(game->liveBricks.empty());
  EXPECT_EQ(app->gui->GetControlText("menu_game/Level_value"), L"1-1");
  EXPECT_FALSE(app->gui->IsControlDisabled("menu_game/Menu"));
  EXPECT_EQ(app->musicWorld, 1);
  // Each step is one tick of the game: the intro grows by half a percent a tick.
  const float before = game->introProgress;
  Step();
  Step();
  EXPECT_FLOAT_EQ(game->introProgress, before + 1.0f);
}

TEST_F(GameScreenTest, HeldEscPausesOnceAndTheNextPressResumes) {
  Start(false, 1, 1);
  EscStep(true);
  ASSERT_TRUE(PauseOpen());
  const float paused = game->introProgress;
  // Held: no second edge, so the popup neither closes nor reopens; the game stands still.
  for (int i = 0; i < 10; ++i) EscStep(true);
  EXPECT_TRUE(PauseOpen());
  EscStep(false);
  Settle();
  EXPECT_TRUE(PauseOpen());
  EXPECT_FLOAT_EQ(game->introProgress, paused);

  EscStep(true);
  EXPECT_FALSE(PauseOpen());
  EscStep(false);
  EXPECT_GT(game->introProgress, paused);
}

TEST_F(GameScreenTest, TheMenuButtonAndALostFocusPause) {
  Start(false, 1, 1);
  Click("menu_game/Menu");
  ASSERT_TRUE(PauseOpen());
  Click("menu_popupIngame/Resume");
  EXPECT_FALSE(PauseOpen());
  EXPECT_EQ(Screen(), kGame);

  SetWindowActive(false);
  Step();
  EXPECT_TRUE(PauseOpen());
  // Regaining the focus does not resume.
  SetWindowActive(true);
  const float paused = game->introProgress;
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(PauseOpen());
  EXPECT_FLOAT_EQ(game->introProgress, paused);
  Settle();
  Click("menu_popupIngame/Resume");
  EXPECT_FALSE(PauseOpen());
  EXPECT_GT(game->introProgress, paused);
}

TEST_F(GameScreenTest, RestartAsksAndYesStartsTheMapAgain) {
  Start(true, 1, 1);
  LevelModeSnapshot* snapshot = SaveData::instance().getSnapshot(1);
  snapshot->valid = 1;
  game->score = 77;
  PressEsc();
  ASSERT_TRUE(PauseOpen());

  Click("menu_popupIngame/Restart");
  ASSERT_TRUE(app->popups.restartPopup->isOpen());
  Click("menu_popup/No");
  EXPECT_FALSE(app->popups.restartPopup->isOpen());
  EXPECT_TRUE(PauseOpen());
  EXPECT_EQ(game->score, 77);

  Click("menu_popupIngame/Restart");
  ASSERT_TRUE(app->popups.restartPopup->isOpen());
  // Esc answers the open question, not the pause popup.
  PressEsc();
  EXPECT_FALSE(app->popups.restartPopup->isOpen());
  EXPECT_TRUE(PauseOpen());

  Click("menu_popupIngame/Restart");
  Click("menu_popup/Yes");
  EXPECT_FALSE(app->popups.restartPopup->isOpen());
  EXPECT_FALSE(PauseOpen());
  EXPECT_EQ(game->score, 0);
  EXPECT_EQ(app->restartRequested, 0);
  // A restarted level-mode map has no run left to resume.
  EXPECT_EQ(SaveData::instance().getSnapshot(1)->valid, 0u);
  EXPECT_EQ(Screen(), kGame);
}

TEST_F(GameScreenTest, ExitAsksAndYesSavesTheLivesAndGoesToTheMainMenu) {
  Start(true, 2, 5);
  PressEsc();
  Click("menu_popupIngame/Exit");
  ASSERT_TRUE(app->popups.quitPopup->isOpen());
  Click("menu_popup/No");
  EXPECT_FALSE(app->popups.quitPopup->isOpen());
  EXPECT_TRUE(PauseOpen());
  EXPECT_EQ(Screen(), kGame);

  Click("menu_popupIngame/Exit");
  PressEsc();
  EXPECT_FALSE(app->popups.quitPopup->isOpen());
  EXPECT_TRUE(PauseOpen());

  game->lives = 2;
  game->removedBricks = {4, 1};
  game->score = 30;
  Click("menu_popupIngame/Exit");
  Click("menu_popup/Yes");
  Settle(kMenuDir + "menu_mainMenu");
  EXPECT_EQ(Screen(), kMenuDir + "menu_mainMenu");
  EXPECT_FALSE(PauseOpen());
  EXPECT_FALSE(app->popups.quitPopup->isOpen());
  EXPECT_EQ(app->musicWorld, 0);

  // What the image holds: the lives and the run left in the middle of its map.
  SaveData& store = SaveData::instance();
  ASSERT_TRUE(std::filesystem::exists(SaveData::kFileName));
  store.reset();
  ASSERT_TRUE(store.load());
  EXPECT_EQ(Profile().levelLives, 2);
  const LevelModeSnapshot* snapshot = store.getSnapshot(1);
  EXPECT_EQ(snapshot->valid, 1u);
  EXPECT_EQ(snapshot->count, 2u);
  EXPECT_EQ(snapshot->ids[0], 4u);
  EXPECT_EQ(snapshot->ids[1], 1u);
  EXPECT_EQ(snapshot->score, 30u);
}

TEST_F(GameScreenTest, OptionsAndBackKeepTheGame) {
  Start(true, 1, 1);
  for (int i = 0; i < 3; ++i) Step();
  game->score = 123;
  game->removedBricks = {2};
  const size_t bricks = game->liveBricks.size();
  const float progress = game->introProgress;
  PressEsc();
  Click("menu_popupIngame/Options");
  Settle(SuperProject_PC::kOptionsScreen);
  ASSERT_EQ(Screen(), SuperProject_PC::kOptionsScreen);
  EXPECT_EQ(app->optionsFromGame, 1);
  // A level-mode run is in the store while the options are open.
  EXPECT_EQ(SaveData::instance().getSnapshot(1)->valid, 1u);
  EXPECT_EQ(SaveData::instance().getSnapshot(1)->count, 1u);

  Click("menu_options/Back");
  Settle(kGame);
  ASSERT_EQ(Screen(), kGame);
  EXPECT_EQ(game->score, 123);
  EXPECT_EQ(game->liveBricks.size(), bricks);
  EXPECT_FLOAT_EQ(game->introProgress, progress);
  // The pause popup comes back with the screen, still pausing the game.
  EXPECT_TRUE(PauseOpen());
  EXPECT_EQ(app->gui->CurrentScreen()->popups.size(), 1u);
  Click("menu_popupIngame/Resume");
  EXPECT_FALSE(PauseOpen());
  EXPECT_EQ(app->optionsFromGame, 0);
  EXPECT_GT(game->introProgress, progress);
}

TEST_F(GameScreenTest, TheEndOfAGameIsBookedIntoTheProfile) {
  enum Popup { kLevelComplete, kMapComplete, kGameOver };
  const struct {
    const char* what;
    bool levelMode;
    int world, map, levelScore;
    bool completed;
    int score;
    int8_t earlierResult;
    // afterwards
    int world2, map2, levelScore2, levelLives2, startLives2;
    int8_t result;
    int highScore;  // rank 1's score, -1 for none
    uint16_t highScoreLevel;
    Popup popup;
  } cases[] = {
      {"level mode 2-250 completed goes on at 3-1", true, 2, 250, 100, true, 50, 0,
       3, 1, 150, 2, 2, 3, -1, 0, kLevelComplete},
      {"level mode 4-250 completed goes on at 4-251", true, 4, 250, 0, true, 20, 0,
       4, 251, 20, 2, 2, 3, -1, 0, kLevelComplete},
      {"level mode 4-251 completed ends the campaign", true, 4, 251, 100, true, 50, 0,
       1, 1, 0, 3, 3, 3, 150, HighScoreRecord::packLevel(4, 251), kLevelComplete},
      {"level mode lost with a total of 0", true, 3, 7, 0, false, 0, 0,
       3, 7, 0, 3, 3, 0, -1, 0, kGameOver},
      {"level mode lost with a total", true, 3, 7, 40, false, 10, 0,
       3, 7, 0, 3, 3, 0, 50, HighScoreRecord::packLevel(3, 7), kGameOver},
      {"a map completed earlier and lost now keeps its result", false, 3, 7, 0, false, 10, 3,
       3, 7, 0, 3, 3, 3, -1, 0, kGameOver},
      {"a random map completed", false, 2, 17, 0, true, 10, 0,
       2, 17, 0, 3, 3, 3, -1, 0, kMapComplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SaveData::kFileName);
    Start(c.levelMode, c.world, c.map, c.levelScore);
    ProfileRecord profile = Profile();
    profile.setMapResult(c.world, c.map, c.earlierResult);
    SaveData::instance().setProfile(1, profile);
    EndGame(c.completed, c.score);

    profile = Profile();
    EXPECT_EQ(app->world, c.world2);
    EXPECT_EQ(app->map, c.map2);
    EXPECT_EQ(profile.getMapResult(c.world, c.map), c.result);
    if (c.levelMode) {
      EXPECT_EQ(profile.levelPair(), (MapPair{c.world2, c.map2}));
      EXPECT_EQ(profile.previewPair(), (MapPair{c.world2, c.map2}));
      EXPECT_EQ(profile.levelScore, c.levelScore2);
      EXPECT_EQ(profile.levelLives, c.levelLives2);
      EXPECT_EQ(game->startLives, c.startLives2);
      EXPECT_EQ(SaveData::instance().getSnapshot(1)->valid, 0u);
    }
    HighScoreRecord best;
    SaveData::instance().getHighScore(1, best);
    EXPECT_EQ(best.score, c.highScore);
    if (c.highScore > 0) {
      EXPECT_EQ(best.name, L"Ann");
      EXPECT_EQ(best.level, c.highScoreLevel);
      EXPECT_EQ(app->lastHighScoreRank, 1);
    } else if (c.levelMode) {
      EXPECT_EQ(app->lastHighScoreRank, 0);
    }
    EXPECT_EQ(app->popups.levelCompletePopup->isOpen(), c.popup == kLevelComplete);
    EXPECT_EQ(app->popups.mapCompletePopup->isOpen(), c.popup == kMapComplete);
    EXPECT_EQ(app->popups.gameOverPopup->isOpen(), c.popup == kGameOver);
    EXPECT_EQ(app->gameEnded, 1);
    EXPECT_EQ(app->mapCompleted, c.completed ? 1 : 0);
    // The image holds what memory holds.
    ProfileRecord inMemory = Profile();
    SaveData::instance().reset();
    ASSERT_TRUE(SaveData::instance().load());
    EXPECT_EQ(Profile(), inMemory);
    app.reset();
    delete gGame;
    gGame = nullptr;
  }
}

TEST_F(GameScreenTest, TheCampaignsEndStartsTheNextRunAtTheFirstMap) {
  Start(true, 4, 251, 100);
  EndGame(true, 50);
  EXPECT_EQ(gGameSetup.mapIndex, 1);
  EXPECT_EQ(game->mapIndex, 1);
}

TEST_F(GameScreenTest, TheLastPageOfAWorldBooksItsOwnMap251) {
  // The map choice's page 11 of world 1 plays map index 251 (world 2's first map) as 1-251.
  Start(false, 1, 251);
  EXPECT_EQ(gGameSetup.mapIndex, 251);
  EndGame(true, 10);
  const ProfileRecord profile = Profile();
  EXPECT_EQ(profile.getMapResult(1, 251), 3);
  EXPECT_EQ(profile.getMapResult(2, 1), 0);
  EXPECT_TRUE(app->popups.mapCompletePopup->isOpen());
}

TEST_F(GameScreenTest, APairOutsideTheMapsBooksNothing) {
  const struct {
    bool levelMode;
    int world, map;
  } cases[] = {{false, -1, 255}, {false, 5, 1}, {true, 0, 3}, {true, 4, 0}, {true, 3, 252}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.map));
    Start(c.levelMode, 2, 3, 40);
    const ProfileRecord before = Profile();
    app->world = static_cast<int8_t>(c.world);
    app->map = static_cast<uint8_t>(c.map);
    EndGame(true, 10);
    EXPECT_EQ(Profile(), before);
    EXPECT_FALSE(SaveData::instance().isHighScoreUsed(1));
    EXPECT_EQ(app->world, c.world);
    EXPECT_EQ(app->map, c.map);
    // The player still has the popup to go on with.
    EXPECT_TRUE(app->popups.levelCompletePopup->isOpen() ||
                app->popups.mapCompletePopup->isOpen());
    app.reset();
    delete gGame;
    gGame = nullptr;
  }
}

TEST_F(GameScreenTest, TheAfterGamePopupsLeadOn) {
  // Game over with a new high score in level mode: the table, with the rank highlighted.
  Start(true, 3, 7, 40);
  EndGame(false, 10);
  Click("menu_popupAfterGame/OK");
  Settle(SuperProject_PC::kHighScoreScreen);
  EXPECT_EQ(Screen(), SuperProject_PC::kHighScoreScreen);
  EXPECT_EQ(app->highlightRank, 1);
  EXPECT_EQ(app->gameEnded, 0);
  EXPECT_FALSE(app->popups.gameOverPopup->isOpen());
  EXPECT_FALSE(app->gui->FindControl("menu_hs/highlight_1")->hidden);
  app.reset();
  delete gGame;
  gGame = nullptr;
  std::filesystem::remove(SaveData::kFileName);

  // Game over without a score: the main menu.
  Start(true, 3, 7, 0);
  EndGame(false, 0);
  Click("menu_popupAfterGame/OK");
  Settle(kMenuDir + "menu_mainMenu");
  EXPECT_EQ(Screen(), kMenuDir + "menu_mainMenu");
  app.reset();
  delete gGame;
  gGame = nullptr;

  // A random map completed: End alone, in the middle, leads to the main menu.
  Start(false, 2, 17);
  EndGame(true, 10);
  EXPECT_TRUE(Hidden(app->popups.mapCompletePopup->getPrefix() + "/Next"));
  EXPECT_TRUE(Hidden(app->popups.mapCompletePopup->getPrefix() + "/End"));
  EXPECT_EQ(app->gui->GetControlText(app->popups.mapCompletePopup->getPrefix() + "/OK"),
            LookupText("menu_popupAfterGame/End"));
  Click("menu_popupAfterGame/OK");
  Settle(kMenuDir + "menu_mainMenu");
  EXPECT_EQ(Screen(), kMenuDir + "menu_mainMenu");
  EXPECT_FALSE(app->popups.mapCompletePopup->isOpen());
  app.reset();
  delete gGame;
  gGame = nullptr;

  // A level-mode map completed: End leads to the main menu too.
  Start(true, 2, 17);
  EndGame(true, 10);
  Click("menu_popupAfterGame/End");
  Settle(kMenuDir + "menu_mainMenu");
  EXPECT_EQ(Screen(), kMenuDir + "menu_mainMenu");
  EXPECT_FALSE(app->popups.levelCompletePopup->isOpen());
}

TEST_F(GameScreenTest, AfterNextTheGameTicksOnlyFromTheFollowingStep) {
  Start(true, 1, 1, 100);
  EndGame(true, 50);
  ASSERT_TRUE(app->popups.levelCompletePopup->isOpen());
  EXPECT_EQ(app->world, 1);
  EXPECT_EQ(app->map, 2);

  // The click by hand, step by step: the step that sees it must not tick the game.
  host.x = 0;
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
    if (c.screen == "menu_popupAfterGame" && c.control == "Next") {
      host.x = c.x;
      host.y = c.y;
    }
  ASSERT_NE(host.x, 0);
  bool clicked = false;
  for (int buttons : {0, 1, 1, 0, 0, 0}) {
    const float progress = game->introProgress;
    Step(buttons);
    if (!app->popups.levelCompletePopup->isOpen()) {
      clicked = true;
      EXPECT_FLOAT_EQ(game->introProgress, progress);
      EXPECT_TRUE(game->ended);
      EXPECT_EQ(app->restartRequested, 1);
      break;
    }
  }
  ASSERT_TRUE(clicked);
  EXPECT_EQ(app->gameEnded, 0);
  EXPECT_EQ(gGameSetup.mapIndex, 2);
  EXPECT_EQ(app->gui->GetControlText("menu_game/totalScoreVal"), L"150");

  // The following step sets the map up and ticks it once; the loop's tick is the clock's,
  // with no catch-up for the set-up.
  app->tick -= 30;
  Step();
  EXPECT_FALSE(game->ended);
  EXPECT_EQ(game->mapIndex, 2);
  EXPECT_FLOAT_EQ(game->introProgress, 1.5f);
  EXPECT_EQ(app->tick, Oz3::GetTicks60() + 1);
  EXPECT_EQ(app->restartRequested, 0);
  EXPECT_EQ(app->gui->GetControlText("menu_game/Level_value"), L"1-2");
}

// Makes every save end on another screen: the first path it is asked for differs from the
// second. With leave set it switches to the screen it is sent to, as the store's status
// screen does; without, the switch is never made (a message screen that could not be left).
class MovingSink : public SaveStatusSink {
 public:
  MovingSink(GuiManager& gui, bool leave) : gui_(gui), leave_(leave) {}
  std::string currentScreenPath() override { return "path " + std::to_string(calls_++); }
  void showStatus(SaveStatusKind, const std::string&, const std::string&) override {}
  void hideStatus(SaveStatusKind) override {}
  void leaveStatus(const std::string& screen, bool) override {
    ++leaves;
    if (!leave_) return;
    gui_.GoToScreen(screen, true);
    gui_.Update(0, 0, 0);
  }
  int leaves = 0;

 private:
  GuiManager& gui_;
  bool leave_;
  int calls_ = 0;
};

TEST_F(GameScreenTest, AFailedEndOfGameSaveNeverStrandsThePlayer) {
  for (bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "the message screen sent the flow on" : "still on the game screen");
    std::filesystem::remove(SaveData::kFileName);
    Start(true, 2, 9, 100);
    MovingSink sink(*app->gui, leave);
    SaveData::instance().setStatusSink(&sink);
    EndGame(true, 50);
    EXPECT_EQ(sink.leaves, 1);
    EXPECT_EQ(Profile().levelScore, 150);
    if (leave) {
      EXPECT_EQ(Screen(), SaveData::kStatusReturnScreen);
      EXPECT_EQ(app->gameEnded, 0);
      EXPECT_FALSE(app->popups.levelCompletePopup->isOpen());
      EXPECT_EQ(app->musicWorld, 0);
    } else {
      // The result is booked once and the popup leads on.
      EXPECT_EQ(Screen(), kGame);
      EXPECT_EQ(app->gameEnded, 1);
      ASSERT_TRUE(app->popups.levelCompletePopup->isOpen());
      for (int i = 0; i < 5; ++i) Step();
      EXPECT_EQ(Profile().levelScore, 150);
      Click("menu_popupAfterGame/End");
      Settle(kMenuDir + "menu_mainMenu");
      EXPECT_EQ(Screen(), kMenuDir + "menu_mainMenu");
    }
    EXPECT_EQ(Profile().levelScore, 150);
    SaveData::instance().setStatusSink(nullptr);
    app.reset();
    delete gGame;
    gGame = nullptr;
  }
}

// Every way out of a game with a save that fails (a folder stands where the write's
// temporary file goes): the failed-save message once, clicked away, and the flow on the
// profile choice; the leaving step done once all the same: the menu music, no popup left,
// the way back from the options forgotten. A run left in the middle of its map stays in
// memory with its lives and is what the next save that works writes.
TEST_F(GameScreenTest, EveryWayOutOfAGameWhoseSaveFailsLeavesItOnce) {
  enum Way { kQuit, kRestart, kGameOver, kMapWon, kNext, kOptions };
  const struct {
    const char* what;
    Way way;
    bool runKept;  // the run left in the middle of its map is in the store
  } cases[] = {
      {"quit from the pause", kQuit, true},
      {"restart", kRestart, false},
      {"game over", kGameOver, false},
      {"map won", kMapWon, false},
      {"next after the map was won", kNext, false},
      {"options", kOptions, true},
  };
  const std::string temp = std::string(SaveData::kFileName) + ".tmp";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(temp);
    std::filesystem::remove(SaveData::kFileName);
    Start(true, 2, 9, 100);
    SaveStatusScreen& status = *app->statusScreen();
    // Each message that comes up is clicked away: pressed for a few frames, then released.
    int messages = 0, shownFrames = 0;
    host.onFrame = [&](int) {
      shelltest::SetTicks(Oz3::GetTicks60() + 1);
      if (!status.isShown(SaveStatusScreen::kScreen)) {
        shownFrames = 0;
        return;
      }
      if (++shownFrames == 1) ++messages;
      host.buttons = shownFrames >= 3 && shownFrames < 6 ? 1 : 0;
    };
    game->lives = 2;
    game->removedBricks = {4, 1};
    game->score = 30;
    testing::internal::CaptureStdout();
    switch (c.way) {
      case kQuit:
      case kRestart:
        PressEsc();
        Click(c.way == kQuit ? "menu_popupIngame/Exit" : "menu_popupIngame/Restart");
        std::filesystem::create_directory(temp);
        Click("menu_popup/Yes");
        break;
      case kGameOver:
      case kMapWon:
        std::filesystem::create_directory(temp);
        EndGame(c.way == kMapWon, 10);
        break;
      case kNext:
        EndGame(true, 10);
        ASSERT_TRUE(app->popups.levelCompletePopup->isOpen());
        std::filesystem::create_directory(temp);
        Click("menu_popupAfterGame/Next");
        break;
      case kOptions:
        PressEsc();
        std::filesystem::create_directory(temp);
        Click("menu_popupIngame/Options");
        break;
    }
    Settle(SaveData::kStatusReturnScreen);
    const std::string out = testing::internal::GetCapturedStdout();
    host.onFrame = nullptr;
    host.buttons = 0;

    EXPECT_EQ(Screen(), SaveData::kStatusReturnScreen);
    EXPECT_EQ(messages, 1);
    size_t failed = 0;
    for (size_t at = out.find(SaveData::kWriteFailedLine); at != std::string::npos;
         at = out.find(SaveData::kWriteFailedLine, at + 1))
      ++failed;
    EXPECT_EQ(failed, 1u) << out;
    EXPECT_EQ(out.find("Wring level mode snapshot") != std::string::npos, c.runKept) << out;
    EXPECT_EQ(out.find("Wring level mode snapshot"), out.rfind("Wring level mode snapshot"));
    EXPECT_EQ(app->musicWorld, 0);
    EXPECT_EQ(app->optionsFromGame, 0);
    EXPECT_FALSE(app->pauseOnReturn);
    EXPECT_EQ(app->restartRequested, 0);
    EXPECT_EQ(app->gameEnded, 0);
    EXPECT_EQ(app->snapshotHandled, 0);
    for (const auto* popup : {&app->popups.pausePopup, &app->popups.quitPopup,
                              &app->popups.restartPopup, &app->popups.levelCompletePopup,
                              &app->popups.gameOverPopup})
      EXPECT_FALSE((*popup)->isOpen());

    // In memory, and in the image the next working save writes: the run as it was left,
    // with its lives, or none left to resume.
    const ProfileRecord inMemory = Profile();
    if (c.runKept) {
      EXPECT_EQ(inMemory.levelLives, 2);
    }
    std::filesystem::remove_all(temp);
    SaveData& store = SaveData::instance();
    ASSERT_TRUE(store.save());
    ASSERT_TRUE(store.lastSaveWritten());
    store.reset();
    ASSERT_TRUE(store.load());
    EXPECT_EQ(Profile(), inMemory);
    const LevelModeSnapshot* snapshot = store.getSnapshot(1);
    EXPECT_EQ(snapshot->valid, c.runKept ? 1u : 0u);
    if (c.runKept) {
      EXPECT_EQ(snapshot->count, 2u);
      EXPECT_EQ(snapshot->ids[0], 4u);
      EXPECT_EQ(snapshot->ids[1], 1u);
      EXPECT_EQ(snapshot->score, 30u);
    }
    app.reset();
    delete gGame;
    gGame = nullptr;
  }
}

// Options from the pause, with the save failing on the way: the game is left for the
// profile choice, so neither the main menu's options nor the next game come back to it.
TEST_F(GameScreenTest, AfterTheOptionsLeftAGameThroughAFailedSaveTheNextGameStartsAfresh) {
  Start(true, 1, 1);
  SaveStatusScreen& status = *app->statusScreen();
  int shownFrames = 0;
  host.onFrame = [&](int) {
    shelltest::SetTicks(Oz3::GetTicks60() + 1);
    shownFrames = status.isShown(SaveStatusScreen::kScreen) ? shownFrames + 1 : 0;
    host.buttons = shownFrames >= 3 && shownFrames < 6 ? 1 : 0;
  };
  game->removedBricks = {2};
  PressEsc();
  const std::string temp = std::string(SaveData::kFileName) + ".tmp";
  std::filesystem::create_directory(temp);
  testing::internal::CaptureStdout();
  Click("menu_popupIngame/Options");
  Settle(SaveData::kStatusReturnScreen);
  testing::internal::GetCapturedStdout();
  host.onFrame = nullptr;
  ASSERT_EQ(Screen(), SaveData::kStatusReturnScreen);

  // The main menu's options, and Back: the main menu again.
  GoTo("menu_mainMenu");
  Click("menu_mainMenu/Options");
  Settle(SuperProject_PC::kOptionsScreen);
  ASSERT_EQ(Screen(), SuperProject_PC::kOptionsScreen);
  Click("menu_options/Back");
  Settle(kMenuDir + "menu_mainMenu");
  EXPECT_EQ(Screen(), kMenuDir + "menu_mainMenu");

  // A random game on 3-7: its own map set up, playing, the pause closed; won, it books 3-7.
  app->levelMode = 0;
  app->world = 3;
  app->map = 7;
  GoTo("menu_game");
  EXPECT_EQ(gGameSetup.mapIndex, 2 * 250 + 7);
  EXPECT_EQ(game->mapIndex, 2 * 250 + 7);
  EXPECT_EQ(app->gui->GetControlText("menu_game/Level_value"), L"3-7");
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_FALSE(PauseOpen());
  std::filesystem::remove_all(temp);
  EndGame(true, 10);
  EXPECT_TRUE(app->popups.mapCompletePopup->isOpen());
  EXPECT_EQ(Profile().getMapResult(3, 7), 3);
  EXPECT_EQ(Profile().getMapResult(1, 1), 0);
}

TEST_F(GameScreenTest, TheHudAddsTheRunsScoreInLevelModeOnly) {
  Start(true, 1, 1, 250);
  EXPECT_EQ(app->levelModeScoreOffset(), 250);
  app->levelMode = 0;
  EXPECT_EQ(app->levelModeScoreOffset(), 0);
  app->levelMode = 1;
  app->profileSlot = 4;  // a free slot reads as score -1
  EXPECT_EQ(app->levelModeScoreOffset(), 0);
}

}  // namespace

// The pause popup takes the screen's updates: back from the options it must not open before
// the game screen has faded in, or the screen stays black under it. The game stays paused
// in between.
TEST_F(GameScreenTest, BackFromTheOptionsTheScreenFadesInUnderTheReopenedPause) {
  Start(false, 1, 1);
  for (int i = 0; i < 3; ++i) Step();
  PressEsc();
  Click("menu_popupIngame/Options");
  Settle(SuperProject_PC::kOptionsScreen);
  ASSERT_EQ(Screen(), SuperProject_PC::kOptionsScreen);
  const float progress = game->introProgress;
  Click("menu_options/Back");
  Settle(kGame);
  ASSERT_EQ(Screen(), kGame);
  EXPECT_EQ(app->gui->CurrentScreen()->state, GuiScreen::kShown);
  EXPECT_TRUE(PauseOpen());
  EXPECT_FLOAT_EQ(game->introProgress, progress);
}

namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A request to end the program, asked twice over, in each state of the game screen: what
// leaving would write is written once, without a message, and nothing already written is
// written again; on the main menu nothing is.
TEST_F(GameScreenTest, ARequestToEndKeepsWhatLeavingWouldWriteOnce) {
  struct Case {
    const char* what;
    std::function<void()> before;
    bool written;        // the request writes the image
    int snapshotValid;   // then, in the image
    int mapResult;
  } cases[] = {
      {"in play", [] {}, true, 1, 0},
      {"paused", [this] { PressEsc(); }, true, 1, 0},
      {"the game just finished",
       [this] {
         game->score = 40;
         game->lives = 2;
         game->ended = true;
       },
       true, 0, 3},
      {"after the pause's quit",
       [this] {
         PressEsc();
         Click("menu_popupIngame/Exit");
         Click("menu_popup/Yes");
         std::filesystem::remove(SaveData::kFileName);
       },
       false, 0, 0},
      {"on the main menu",
       [this] {
         PressEsc();
         Click("menu_popupIngame/Exit");
         Click("menu_popup/Yes");
         Settle(kMenuDir + "menu_mainMenu");
         std::filesystem::remove(SaveData::kFileName);
       },
       false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.reset();
    delete gGame;
    gGame = nullptr;
    std::filesystem::remove(SaveData::kFileName);
    Start(true, 2, 5);
    game->lives = 2;
    game->removedBricks = {4, 1};
    game->score = 30;
    c.before();
    testing::internal::CaptureStdout();
    app->endOnRequest();
    app->endOnRequest();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(Screen(), SaveStatusScreen::kScreen);
    EXPECT_EQ(out.find(SuperProject_PC::kNotSavedOnEndLine), std::string::npos) << out;
    ASSERT_EQ(std::filesystem::exists(SaveData::kFileName), c.written) << out;
    EXPECT_LE(Occurrences(out, "Wring level mode snapshot"), 1u) << out;
    if (!c.written) continue;
    SaveData& store = SaveData::instance();
    store.reset();
    ASSERT_TRUE(store.load());
    EXPECT_EQ(Profile().levelLives, 2);
    EXPECT_EQ(store.getSnapshot(1)->valid, static_cast<uint32_t>(c.snapshotValid));
    EXPECT_EQ(Profile().getMapResult(2, 5), c.mapResult);
    if (c.snapshotValid) EXPECT_EQ(store.getSnapshot(1)->score, 30u);
  }
}

// A request to end whose save fails: no message waits, the game screen stays, and standard
// output says what was not written.
TEST_F(GameScreenTest, ARequestToEndWhoseSaveFailsSaysWhatWasNotWritten) {
  std::filesystem::remove(SaveData::kFileName);
  Start(true, 2, 5);
  std::filesystem::create_directory(std::string(SaveData::kFileName) + ".tmp");
  testing::internal::CaptureStdout();
  app->endOnRequest();
  const std::string out = testing::internal::GetCapturedStdout();
  std::filesystem::remove(std::string(SaveData::kFileName) + ".tmp");
  EXPECT_EQ(Screen(), kGame);
  EXPECT_NE(out.find(std::string(SuperProject_PC::kNotSavedOnEndLine) +
                     "the level-mode run on 2-5 (its lives and its board)\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(SaveData::kFileName));
}

}  // namespace
