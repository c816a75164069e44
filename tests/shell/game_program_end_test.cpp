// The program Game on the demo tree, asked to end from outside: in the middle of a
// level-mode map, a close request (as a window manager's close box sends it), SIGTERM or
// SIGHUP keep the run as the pause's quit does, once, and the program ends with status 0;
// the next start shows the run where it was left. On the main menu a close ends it at once
// and writes nothing. Where the run cannot be saved the program still ends, and says what
// was lost. A start that stops on missing or damaged data writes no file at all. The
// screenshots stay in the build folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/save_data.h"
#include "shell/super_project.h"
#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tests/support/temp_dir.h"
#include "tools/save_image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kImage = "Oz3_Backup_Save.dat";
constexpr const char* kSnapshotWritten = "Wring level mode snapshot... DONE";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// How the program is asked to end.
struct EndRequest {
  const char* name;
  int signal;  // 0: a close request to the window
};

bool Ask(oztest::DemoTreeGame& game, const EndRequest& request) {
  if (request.signal == 0) return game.RequestClose();
  return kill(game.process().pid(), request.signal) == 0;
}

class GameProgramEnd : public testing::Test {
 protected:
  // Ada in level mode at 1-2 with 4200 points and 3 lives; the program on the main menu.
  void Start() {
    ASSERT_TRUE(game.WriteTree());
    tools::SaveImageContent save = oztest::OnePlayer();
    tools::SaveImageProfile& ada = save.profiles[0];
    ada.previewWorld = ada.levelWorld = 1;
    ada.previewMap = ada.levelMap = 2;
    ada.levelScore = 4200;
    ada.levelLives = 3;
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), save));
    StartAgain("");
  }
  void StartAgain(const std::string& prefix) {
    ASSERT_TRUE(game.Start()) << game.process().Stderr();
    ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", prefix + "main_menu", 180))
        << game.Hex() << game.process().Stdout();
    ASSERT_TRUE(game.Focus());
  }
  // The level-mode screen, once its preview shows the board; its picture.
  oztest::Pixmap LevelScreen(const std::string& shot) {
    EXPECT_TRUE(game.ClickUntil("menu_mainMenu", "LevelMode", "menu_levelMode", true, shot))
        << game.Hex() << game.process().Stdout();
    const std::pair<int, int> preview = game.Centre("menu_levelMode", "map_view");
    std::optional<oztest::Pixmap> p;
    for (int i = 0; i < 50; ++i) {
      p = game.Screenshot(shot);
      if (p && oztest::ShowsPicture(p->Area(preview.first, preview.second, 190, 140))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(p.has_value());
    return p ? *p : oztest::Pixmap{};
  }
  // Play, the ball launched from the paddle's start under the board, a few seconds of play.
  void PlayAWhile(const std::string& prefix) {
    ASSERT_TRUE(game.ClickUntil("menu_levelMode", "Play", "menu_levelMode", false, prefix + "game"))
        << game.Hex();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const std::string w = game.Window();
    oztest::Run("xdotool mousemove --window " + w + " " +
                std::to_string(tools::kMenuWidth / 2) + " 650");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mouseup 1");
    std::this_thread::sleep_for(std::chrono::seconds(6));
    game.Screenshot(prefix + "in_play");
    ASSERT_FALSE(game.Ended()) << game.process().Stderr();
  }

  // A parameterised test's name holds a '/', which no file name may.
  static std::string ShotName() {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    return soak::ShotPrefix("program_end_" + name);
  }
  oztest::DemoTreeGame game{ShotName()};
};

class GameProgramEndInPlay : public GameProgramEnd,
                             public testing::WithParamInterface<EndRequest> {};

// In the middle of 1-2, the request: the run is written once, its board with the bricks
// broken and their points, its lives, its map and its score before the map; status 0. The
// next start's level-mode screen shows the same map, score and lives, and the board as it
// was left.
TEST_P(GameProgramEndInPlay, KeepsTheRunOnceAndTheNextStartShowsIt) {
  Start();
  if (HasFatalFailure()) return;
  const oztest::Pixmap before = LevelScreen("level_screen");
  PlayAWhile("");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Ask(game, GetParam()));
  EXPECT_EQ(game.process().WaitForExit(30000), std::optional<int>(0)) << game.process().Stderr();
  const std::string out = game.process().Stdout();
  EXPECT_EQ(Count(out, kSnapshotWritten), 1u) << out;
  EXPECT_EQ(out.find(SuperProject_PC::kNotSavedOnEndLine), std::string::npos) << out;
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");

  const std::optional<oztest::SavedRun> run = oztest::ReadSavedRun(game.File(kImage), 0);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->snapshotValid, 1u);
  EXPECT_GT(run->snapshotCount, 0u) << "no brick broken";
  EXPECT_GT(run->snapshotScore, 0u) << "no points";
  EXPECT_EQ(run->levelWorld, 1);
  EXPECT_EQ(run->levelMap, 2);
  EXPECT_EQ(run->levelScore, 4200);
  EXPECT_GE(run->levelLives, 1);

  StartAgain("again_");
  if (HasFatalFailure()) return;
  const oztest::Pixmap after = LevelScreen("level_screen_again");
  for (const char* label : {"Player_value", "Level_value", "Score_value"}) {
    const std::pair<int, int> c = game.Centre("menu_levelMode", label);
    EXPECT_EQ(after.Area(c.first, c.second, 96, 14), before.Area(c.first, c.second, 96, 14))
        << label;
  }
  const std::pair<int, int> preview = game.Centre("menu_levelMode", "map_view");
  EXPECT_NE(after.Area(preview.first, preview.second, 190, 140),
            before.Area(preview.first, preview.second, 190, 140))
      << "the preview shows the board as it was before the map was played";
  ASSERT_TRUE(game.ClickUntil("menu_levelMode", "Back", "menu_mainMenu", true, "back"));
  EXPECT_EQ(oztest::ExitThroughCredits(game), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Requests, GameProgramEndInPlay,
                         testing::Values(EndRequest{"close", 0}, EndRequest{"SIGTERM", SIGTERM},
                                         EndRequest{"SIGHUP", SIGHUP}),
                         [](const testing::TestParamInfo<EndRequest>& info) {
                           return std::string(info.param.name);
                         });

// On the main menu a close ends the program at once, with status 0, and writes nothing.
TEST_F(GameProgramEnd, ACloseOnTheMainMenuEndsAtOnceAndWritesNothing) {
  Start();
  if (HasFatalFailure()) return;
  const std::vector<uint8_t> image = soak::FileBytes(game.File(kImage));
  ASSERT_TRUE(game.RequestClose());
  EXPECT_EQ(game.process().WaitForExit(30000), std::optional<int>(0));
  EXPECT_EQ(soak::FileBytes(game.File(kImage)), image);
  EXPECT_EQ(game.process().Stdout().find(kSnapshotWritten), std::string::npos);
}

// Saves made to fail in play (a folder where the save's temporary file goes), then a close:
// no message waits, the program ends with status 0, the old save stays, and standard output
// says that the run was not written.
TEST_F(GameProgramEnd, ACloseWhoseSaveFailsStillEndsAndSaysWhatWasNotSaved) {
  Start();
  if (HasFatalFailure()) return;
  const std::vector<uint8_t> image = soak::FileBytes(game.File(kImage));
  LevelScreen("level_screen");
  PlayAWhile("");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fs::create_directory(game.File(std::string(kImage) + ".tmp")));
  ASSERT_TRUE(game.RequestClose());
  EXPECT_EQ(game.process().WaitForExit(30000), std::optional<int>(0)) << game.process().Stderr();
  const std::string out = game.process().Stdout();
  EXPECT_NE(out.find(std::string(SuperProject_PC::kNotSavedOnEndLine) +
                     "the level-mode run on 1-2"),
            std::string::npos)
      << out;
  EXPECT_EQ(Count(out, SaveData::kWriteFailedLine), 1u) << out;
  EXPECT_EQ(soak::FileBytes(game.File(kImage)), image);
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
}

// Every file and folder below the folder, links not followed.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// An emptied screen file of the tree.
void EmptyScreen(const std::string& folder, const std::string& screen) {
  const std::string file = folder + "/Data/data_menu/" + screen + "/layers_QV.txt";
  fs::remove(file);
  std::ofstream(file, std::ios::binary) << "";
}

// A start on data it cannot go on with stops with status 1 and its box, and leaves the
// folder as it found it: no options, no save, nothing else. The main menu's file is found
// damaged while the menus load, after the save has been read or, on a first start, made
// empty: the player's save stays, the empty one goes, and the options are not written.
TEST(GameStartThatStops, WritesNoFileAtAll) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> damage;
  } cases[] = {
      {"an empty Data folder",
       [](const std::string& folder) {
         fs::remove_all(folder + "/Data");
         fs::create_directory(folder + "/Data");
       }},
      {"Data without logo1",
       [](const std::string& folder) { fs::remove_all(folder + "/Data/data_menu/logo1"); }},
      {"a damaged logo1 screen", [](const std::string& folder) { EmptyScreen(folder, "logo1"); }},
      {"a damaged main menu screen on a first start",
       [](const std::string& folder) { EmptyScreen(folder, "menu_mainMenu"); }},
      {"a damaged main menu screen, a save and no options",
       [](const std::string& folder) {
         ASSERT_TRUE(oztest::WritePlayer(folder));
         fs::remove(folder + "/config.bin");
         EmptyScreen(folder, "menu_mainMenu");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oztest::TempDir output;
    oztest::DemoTreeGame game{soak::ShotPrefix("start_that_stops")};
    ASSERT_TRUE(game.WriteTree());
    c.damage(game.folder());
    const std::set<std::string> before = Listing(game.folder());
    ASSERT_TRUE(game.StartWithOutput(output.path().string())) << game.process().Stderr();
    EXPECT_TRUE(game.CloseMessageBox("box", 180)) << game.process().Stderr();
    EXPECT_EQ(game.process().WaitForExit(30000), std::optional<int>(1)) << game.process().Stderr();
    const std::set<std::string> after = Listing(game.folder());
    for (const std::string& name : after)
      EXPECT_EQ(before.count(name), 1u) << "written: " << name;
    EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
  }
}

}  // namespace
