// The program Game on a fresh demo tree, the file layer logging every file that did not
// open, driven through every screen by real input: the first start with its profile made by
// typing, the main menu, help with its pages and the credits, the map choice with three
// worlds' pages and a map played and left through the pause popup, level mode played and
// left, the high scores, the options with a resolution change and back, another language. Each case is a run
// of its own with its own log. The log may hold only the files the game asks for while
// knowing they can be absent, each with its reason; anything else is a file the demo tree
// lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/file.h"
#include "options/config.h"
#include "tests/shell/game_routes.h"
#include "tests/shell/missing_files_log.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "shell/save_data.h"
#include "tools/menu_tree_writer.h"
#include "tools/save_image_writer.h"

namespace {

using oztest::NearColour;
using oztest::Pixmap;
using oztest::ShowsPicture;


// The canvases' colour until the shell gives them a picture.
// The face of a pressed button, as the demo tree draws it.
constexpr uint32_t kPressedFace = 0xF0A030;

// A step of a route: on failure the route stops there, and the log is still checked.
#define STEP(condition)                                                           \
  do {                                                                            \
    if (!(condition)) {                                                           \
      ADD_FAILURE() << #condition << " failed, last pixel " << game.Hex() << "\n" \
                    << game.process().Stdout();                                   \
      return false;                                                               \
    }                                                                             \
  } while (0)

class MissingFiles : public testing::Test {
 protected:
  // The demo tree with one player chosen (the start leads to the main menu); `edit` fills
  // in the profile further.
  void WriteTreeWithPlayer(const std::function<void(tools::SaveImageProfile&)>& edit = {}) {
    ASSERT_TRUE(game.WriteTree());
    tools::SaveImageContent save = oztest::OnePlayer();
    if (edit) edit(save.profiles[0]);
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), save, oztest::Windowed));
  }

  // The player in level mode at world 1 map 2 with 4200 points and `lives` lives.
  void WriteTreeWithLevelRun(int lives) {
    WriteTreeWithPlayer([lives](tools::SaveImageProfile& ada) {
      ada.previewWorld = ada.levelWorld = 1;
      ada.previewMap = ada.levelMap = 2;
      ada.levelScore = 4200;
      ada.levelLives = lives;
    });
  }

  // Starts the program with its log, runs the route and checks what the log names, whatever
  // part of the route was gone; the names, for more checks.
  std::set<std::string> Run(bool firstStart, const std::function<bool()>& route) {
    const std::string log = game.File("missing_files.txt");
    if (!game.Start({oztest::MissingFilesLogSetting(log)})) {
      ADD_FAILURE() << "no window: " << game.process().Stderr();
      return {};
    }
    EXPECT_TRUE(route());
    return oztest::CheckMissingFiles(log, firstStart);
  }

  bool MainMenu() {
    if (!game.WaitForScreen("menu_mainMenu", "main_menu", 120)) return false;
    return game.Focus();
  }

  // Takes screenshots until `test` holds for one, kept in picture; false when time runs out.
  bool WaitForPicture(const std::string& shot, const std::function<bool(const Pixmap&)>& test,
                      int seconds = 60) {
    std::optional<Pixmap> p = game.WaitForPicture(shot, test, seconds);
    if (p) picture = std::move(*p);
    return p.has_value();
  }

  bool LeaveGame(const std::string& prefix) { return oztest::LeaveGame(game, prefix); }

  // From the main menu: Exit, Yes, the credits, a click; the program ends with status 0.
  bool ExitThroughCredits() {
    const std::optional<int> status = oztest::ExitThroughCredits(game);
    EXPECT_EQ(status, std::optional<int>(0)) << game.process().Stderr();
    return status == 0;
  }

  // The map choice's page with its thumbnails, kept in picture.
  bool Thumbnails(const std::string& shot) {
    return WaitForPicture(shot, [&](const Pixmap& p) { return oztest::ThumbnailsShown(game, p); });
  }

  // A button of the map choice clicked until the area around `probe` changes from the
  // picture before (a swallowed click changes nothing).
  bool ClickUntilChanged(const std::string& control, const std::string& probe, int hw, int hh,
                         const std::string& shot) {
    const Pixmap before = picture;
    const std::pair<int, int> at = game.Centre("menu_chooseGame", probe);
    for (int attempt = 0; attempt < 5; ++attempt) {
      game.Click("menu_chooseGame", control);
      game.MoveAway();
      if (WaitForPicture(shot, [&](const Pixmap& p) {
            return p.Area(at.first, at.second, hw, hh) != before.Area(at.first, at.second, hw, hh);
          }, 10))
        return true;
      if (game.Ended()) return false;
    }
    return false;
  }

  // The game screen fades in from black: the board in the window's lower middle.
  bool BoardShown(const std::string& shot) {
    return WaitForPicture(shot, [](const Pixmap& p) {
      const uint32_t c = p.At(p.width / 2, p.height * 2 / 3);
      return std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) >= 0x40;
    });
  }

  bool PlayCell(int cell, const std::string& shot) { return oztest::PlayCell(game, cell, shot); }

  // A click on a profile slot, then the pointer away, until the slot shows pressed.
  bool ChooseSlot(int slot, const std::string& shot) {
    const std::pair<int, int> c = game.Centre("menu_changeProfile", "player" + std::to_string(slot));
    for (int attempt = 0; attempt < 5; ++attempt) {
      game.Click("menu_changeProfile", "player" + std::to_string(slot));
      game.MoveAway();
      if (game.WaitForPixel(c.first - 180, c.second - 10, kPressedFace, shot, 5)) return true;
      if (game.Ended()) return false;
    }
    return false;
  }

  oztest::DemoTreeGame game{std::string("missing_files_") +
                            testing::UnitTest::GetInstance()->current_test_info()->name() + "_"};
  Pixmap picture;  // the screenshot the last wait accepted
};

TEST_F(MissingFiles, AFirstStartThroughTheProfilesHelpAndCreditsAsksOnlyForAbsentFiles) {
  ASSERT_TRUE(game.WriteTree());
  const std::set<std::string> missing = Run(true, [&] {
    // The first start's message (clicked whenever seen, in case it waits for a release),
    // then the main menu greeting nobody, and its Profiles link.
    const tools::MenuScreenColour& status = oztest::ScreenColour("menu_saveCommunicate");
    const tools::MenuScreenColour& mainMenu = oztest::ScreenColour("menu_mainMenu");
    bool sawMainMenu = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!sawMainMenu && !game.Ended() && std::chrono::steady_clock::now() < end) {
      if (const std::optional<Pixmap> shot = game.Screenshot("first_start")) {
        if (NearColour(shot->At(status.x, status.y), status.rgb))
          game.Click("menu_saveCommunicate", "text");
        sawMainMenu = NearColour(shot->At(mainMenu.x, mainMenu.y), mainMenu.rgb);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    STEP(sawMainMenu);
    STEP(game.WaitForScreen("menu_mainMenu", "first_main_menu"));
    STEP(game.Focus());
    STEP(game.ClickUntil("menu_mainMenu", "Profiles", "menu_changeProfile", true, "profiles"));
    // A profile named by typing, chosen with OK.
    STEP(ChooseSlot(2, "slot2"));
    STEP(game.ClickUntil("menu_changeProfile", "NewProfile", "menu_popupProfile", true, "name"));
    game.Type("Zoe");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    STEP(game.ClickUntil("menu_popupProfile", "Next", "menu_popupProfile", false, "named"));
    game.MoveAway();
    STEP(game.WaitForScreen("menu_changeProfile", "named"));
    // Another slot and back selects the named one without going on; OK takes it.
    STEP(ChooseSlot(1, "slot1"));
    STEP(ChooseSlot(2, "slot2_named"));
    STEP(game.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "main_menu"));
    // Help, its second page, the credits from there and back, back to the main menu.
    STEP(game.ClickUntil("menu_mainMenu", "Help", "menu_help", true, "help"));
    game.Click("menu_help", "help_tabs/controls");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    STEP(game.ClickUntil("menu_help", "Credits", "menu_credits", true, "help_credits"));
    STEP(game.ClickUntil("menu_credits", "Back", "menu_help", true, "credits_back"));
    STEP(game.ClickUntil("menu_help", "Back", "menu_mainMenu", true, "help_back"));
    return ExitThroughCredits();
  });
  // Both were looked for before the first start wrote them.
  EXPECT_EQ(missing.count("Oz3_Backup_Save.dat"), 1u);
  EXPECT_EQ(missing.count("config.bin"), 1u);
}

TEST_F(MissingFiles, ThreeWorldsPagesAMapOfWorldThreeTheHighScoresAndARandomMapAskOnlyForAbsentFiles) {
  WriteTreeWithPlayer();
  if (HasFatalFailure()) return;
  Run(false, [&] {
    STEP(MainMenu());
    STEP(game.ClickUntil("menu_mainMenu", "ChooseGame", "menu_chooseGame", true, "grid"));
    STEP(Thumbnails("grid"));
    // World 2's button takes the pressed face; its page 1, then page 2 by Next.
    STEP(ClickUntilChanged("world2", "world2", 60, 10, "world2"));
    STEP(Thumbnails("world2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    STEP(Thumbnails("world2"));
    STEP(ClickUntilChanged("Next", "actPage", 28, 14, "world2_page2"));
    STEP(Thumbnails("world2_page2"));
    // World 3's page 1, and its first map played (its world's scenes), paused and left.
    STEP(ClickUntilChanged("world3", "world3", 60, 10, "world3"));
    STEP(Thumbnails("world3"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    STEP(Thumbnails("world3"));
    STEP(PlayCell(1, "game"));
    STEP(BoardShown("game"));
    STEP(LeaveGame("game_"));
    STEP(game.ClickUntil("menu_mainMenu", "HighScores", "menu_hs", true, "high_scores"));
    STEP(game.ClickUntil("menu_hs", "Next", "menu_hs", true, "high_scores_next"));
    STEP(game.ClickUntil("menu_hs", "Back", "menu_mainMenu", true, "high_scores_back"));
    // A random map, left at once.
    STEP(game.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "random"));
    STEP(BoardShown("random"));
    STEP(LeaveGame("random_"));
    return ExitThroughCredits();
  });
}

// Another language's folder, from the start through the help to the credits.
TEST_F(MissingFiles, AnotherLanguageFromTheStartToTheCreditsAsksOnlyForAbsentFiles) {
  WriteTreeWithPlayer();
  if (HasFatalFailure()) return;
  std::ofstream(game.File("Data/localization/emu_lang.txt"), std::ios::trunc) << "de\n";
  Run(false, [&] {
    STEP(MainMenu());
    STEP(game.ClickUntil("menu_mainMenu", "Help", "menu_help", true, "help_de"));
    STEP(game.ClickUntil("menu_help", "Back", "menu_mainMenu", true, "help_de_back"));
    return ExitThroughCredits();
  });
}

TEST_F(MissingFiles, WorldFoursEleventhPageWithMap251PlayedAsksOnlyForAbsentFiles) {
  WriteTreeWithPlayer();
  if (HasFatalFailure()) return;
  Run(false, [&] {
    STEP(MainMenu());
    STEP(game.ClickUntil("menu_mainMenu", "ChooseGame", "menu_chooseGame", true, "grid"));
    STEP(Thumbnails("grid"));
    STEP(ClickUntilChanged("world4", "world4", 60, 10, "world4"));
    STEP(Thumbnails("world4"));
    // The toggle adds the eleventh page to the count; Next turns until it is disabled on
    // the last, whose face then is the disabled one Prev shows on the first.
    STEP(ClickUntilChanged("group5", "allPages", 28, 14, "group5"));
    const std::pair<int, int> next = game.Centre("menu_chooseGame", "Next");
    const std::pair<int, int> prev = game.Centre("menu_chooseGame", "Prev");
    const uint32_t disabledFace = picture.At(prev.first - 45, prev.second - 12);
    auto lastPage = [&](const Pixmap& p) {
      return NearColour(p.At(next.first - 45, next.second - 12), disabledFace);
    };
    int turns = 0;
    while (!lastPage(picture) && turns < 12) {
      STEP(ClickUntilChanged("Next", "actPage", 28, 14, "world4_page"));
      ++turns;
    }
    EXPECT_EQ(turns, 10);
    // Its one cell: map 251 of world 4, the last map file.
    const std::pair<int, int> cell = game.Centre("menu_chooseGame", "map_view1");
    STEP(WaitForPicture("world4_page11", [&](const Pixmap& p) {
      return ShowsPicture(p.Area(cell.first, cell.second, 44, 32));
    }));
    STEP(PlayCell(1, "game"));
    STEP(BoardShown("game"));
    STEP(LeaveGame("game_"));
    return ExitThroughCredits();
  });
}

TEST_F(MissingFiles, ALevelModeRunRestartedFromThePauseAsksOnlyForAbsentFiles) {
  WriteTreeWithLevelRun(3);
  if (HasFatalFailure()) return;
  Run(false, [&] {
    STEP(MainMenu());
    STEP(game.ClickUntil("menu_mainMenu", "LevelMode", "menu_levelMode", true, "level"));
    const std::pair<int, int> preview = game.Centre("menu_levelMode", "map_view");
    STEP(WaitForPicture("level", [&](const Pixmap& p) {
      return ShowsPicture(p.Area(preview.first, preview.second, 190, 140));
    }));
    STEP(game.ClickUntil("menu_levelMode", "Play", "menu_levelMode", false, "level_game"));
    STEP(BoardShown("level_game"));
    // The restart question, Yes: the board is set up again.
    STEP(game.EscUntil("menu_popupIngame", "level_pause"));
    STEP(game.ClickUntil("menu_popupIngame", "Restart", "menu_popup", true, "level_restart"));
    STEP(game.ClickUntil("menu_popup", "Yes", "menu_popup", false, "level_restarted"));
    STEP(BoardShown("level_restarted"));
    STEP(LeaveGame("level_"));
    return ExitThroughCredits();
  });
}

TEST_F(MissingFiles, TheOptionsWithAResolutionChangeAndFromThePauseAskOnlyForAbsentFiles) {
  WriteTreeWithPlayer();
  if (HasFatalFailure()) return;
  Run(false, [&] {
    STEP(MainMenu());
    // Every screen is loaded again at the new size, and again on the way back.
    STEP(game.ChangeResolution(-1, 1280, 720, "options_wide"));
    game.SetWide(true);
    STEP(game.WaitForScreen("menu_mainMenu", "main_menu_wide"));
    STEP(game.ChangeResolution(+1, 1024, 768, "options_back"));
    game.SetWide(false);
    STEP(game.WaitForScreen("menu_mainMenu", "main_menu_again"));
    // The options once more, from the pause popup of a random map, and back to the pause.
    STEP(game.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "random"));
    STEP(BoardShown("random"));
    STEP(game.EscUntil("menu_popupIngame", "random_pause"));
    STEP(game.ClickUntil("menu_popupIngame", "Options", "menu_options", true, "random_options"));
    STEP(game.ClickUntil("menu_options", "Back", "menu_popupIngame", true, "random_options_back"));
    STEP(game.ClickUntil("menu_popupIngame", "Exit", "menu_popup", true, "random_quit"));
    STEP(game.ClickUntil("menu_popup", "Yes", "menu_mainMenu", true, "random_main_menu"));
    return ExitThroughCredits();
  });
}

// The save image as the store reads it; false when it cannot be read whole.
bool ReadStore(const std::string& path, SaveData& store) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  return store.decodeImage(bytes);
}

// Level mode with one life and 4200 points: the ball lost on a board of one brick in its top
// right corner ends the run in the game-over popup, the run's score enters the high scores
// at rank 1 under the profile's name, and the table shows it highlighted.
TEST_F(MissingFiles, ALevelModeRunLostToTheGameOverPopupAndItsHighScoreAskOnlyForAbsentFiles) {
  WriteTreeWithLevelRun(1);
  if (HasFatalFailure()) return;
  // World 1's map 2: the brick stands where a ball launched from the left edge never goes.
  ASSERT_TRUE(oztest::WriteOneBrickMap(game, 2, 6.0f, -6.0f));

  const auto started = std::chrono::steady_clock::now();
  Run(false, [&] {
    STEP(MainMenu());
    STEP(game.ClickUntil("menu_mainMenu", "LevelMode", "menu_levelMode", true, "over_level"));
    STEP(game.ClickUntil("menu_levelMode", "Play", "menu_levelMode", false, "over_game"));
    STEP(BoardShown("over_game"));
    STEP(oztest::LoseTheBall(game, "over_lost"));
    // OK leads to the table, the new rank highlighted on its page, and the button for a
    // new run shown, as after a game only.
    STEP(game.ClickUntil("menu_popupAfterGame", "OK", "menu_hs", true, "over_high_scores"));
    const std::pair<int, int> row1 = game.Centre("menu_hs", "highlight_1");
    const std::pair<int, int> row2 = game.Centre("menu_hs", "highlight_2");
    const std::pair<int, int> reset = game.Centre("menu_hs", "Reset");
    const uint32_t background = oztest::ScreenColour("menu_hs").rgb;
    STEP(WaitForPicture("over_high_scores", [&](const Pixmap& p) {
      return NearColour(p.At(row1.first - 2, row1.second), oztest::kHighScoreHighlight) &&
             NearColour(p.At(row2.first - 2, row2.second), background) &&
             !NearColour(p.At(reset.first - 60, reset.second - 10), background);
    }, 20));
    STEP(game.ClickUntil("menu_hs", "Back", "menu_mainMenu", true, "over_main_menu"));
    return ExitThroughCredits();
  });
  std::printf("the lost run took %lld s\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));

  // The image holds the entry: the profile's name, the map where the run was lost, the
  // run's score; the profile starts again there with 3 lives and no score.
  SaveData store;
  ASSERT_TRUE(ReadStore(game.File("Oz3_Backup_Save.dat"), store));
  ASSERT_TRUE(store.isHighScoreUsed(1));
  HighScoreRecord first;
  store.getHighScore(1, first);
  EXPECT_EQ(first.name, L"Ada");
  EXPECT_EQ(first.score, 4200);
  EXPECT_EQ(first.world(), 1);
  EXPECT_EQ(first.map(), 2);
  EXPECT_FALSE(store.isHighScoreUsed(2));
  ProfileRecord ada;
  store.getProfile(1, ada);
  EXPECT_EQ(ada.levelPair(), (MapPair{1, 2}));
  EXPECT_EQ(ada.levelLives, 3);
  EXPECT_EQ(ada.levelScore, 0);
}

// Full screen as the options ask for it. Xvfb offers one display mode, its own size, so no
// mode of the menus' size exists: the program covers the desktop with a borderless window
// of the desktop's size and stretches the menus over it.
TEST_F(MissingFiles, AStartInFullScreenThroughARandomMapAskOnlyForAbsentFiles) {
  ASSERT_TRUE(game.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(game.folder(), oztest::OnePlayer(), [](BrixelConfig& c) {
    c.resolution = 0;
    c.fullscreen = 1;
  }));
  const auto started = std::chrono::steady_clock::now();
  Run(false, [&] {
    // The window the start made covers the desktop, and the menus' points stand where the
    // stretch puts them.
    const std::string desktop = oztest::Run("xdotool getdisplaygeometry");
    const size_t blank = desktop.find(' ');
    STEP(blank != std::string::npos);
    const int width = std::atoi(desktop.c_str()), height = std::atoi(desktop.c_str() + blank);
    STEP(oztest::WaitForWindowSize(game, width, height, 30));
    const std::string geometry = oztest::Run("xdotool getwindowgeometry --shell " + game.Window());
    EXPECT_NE(geometry.find("X=0\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Y=0\n"), std::string::npos) << geometry;
    const oztest::StretchedMenus menus{game, width, height};
    STEP(menus.WaitForScreen("menu_mainMenu", "full_main_menu", 120));
    STEP(game.Focus());
    STEP(menus.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "full_random"));
    STEP(BoardShown("full_random"));
    STEP(menus.EscUntil("menu_popupIngame", "full_pause"));
    STEP(menus.ClickUntil("menu_popupIngame", "Exit", "menu_popup", true, "full_quit"));
    STEP(menus.ClickUntil("menu_popup", "Yes", "menu_mainMenu", true, "full_main_menu_again"));
    const std::optional<int> status = menus.ExitThroughCredits("full_");
    EXPECT_EQ(status, std::optional<int>(0)) << game.process().Stderr();
    return status == 0;
  });
  std::printf("the full-screen run took %lld s\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
  // The options still ask for full screen at the first resolution.
  ConfigManager options;
  ASSERT_TRUE(options.load(game.File("config.bin")));
  EXPECT_EQ(options.config().fullscreen, 1);
  EXPECT_EQ(options.config().resolution, 0);
  EXPECT_EQ(options.config().profileSlot, 1);
}

}  // namespace
