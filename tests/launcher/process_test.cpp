// The launcher's own path, the game's path beside it and starting the game.
#include "launcher/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/launcher/stand_in_game.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

TEST(LauncherProcess, OwnPathIsThisProgram) {
  const std::string path = LauncherPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

TEST(LauncherProcess, GameIsBesideTheLauncher) {
  EXPECT_EQ(GameProgramPath("/opt/games/SpaceFox"), "/opt/games/Game");
  EXPECT_EQ(GameProgramPath("/opt/Big Games/Red Box/RedBox2Go"), "/opt/Big Games/Red Box/Game");
  EXPECT_EQ(GameProgramPath("/SpaceFox"), "/Game");
  // With no folder known there is no game, rather than one from the working folder.
  EXPECT_EQ(GameProgramPath("SpaceFox"), "");
  EXPECT_EQ(GameProgramPath(""), "");
}

// The program runs from a folder with spaces, with no arguments, in our working folder,
// and is still running when StartProgram returns.
TEST(LauncherProcess, StartsProgramWithoutArgumentsAndDoesNotWait) {
  oztest::TempDir temp;
  const std::filesystem::path folder = temp.path() / "a folder with spaces";
  std::filesystem::create_directories(folder);
  const std::string game = (folder / "Game").string();
  oztest::WriteStandInGame(game);
  oztest::ScopedWorkingDir cwd(temp.path());

  ASSERT_TRUE(StartProgram(game));
  std::vector<oztest::GameStart> starts;
  for (int i = 0; i < 500 && starts.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    starts = oztest::ReadGameStarts(folder);
  }
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, game);
  EXPECT_EQ(starts[0].workingDir, temp.path().string());
  EXPECT_EQ(starts[0].argumentCount, 0);
  EXPECT_EQ(kill(starts[0].pid, 0), 0) << "StartProgram waited for the program";
  kill(starts[0].pid, SIGKILL);
  waitpid(starts[0].pid, nullptr, 0);
}

TEST(LauncherProcess, MissingProgramStartsNothing) {
  oztest::TempDir temp;
  EXPECT_FALSE(StartProgram(temp.file("Game")));
  EXPECT_FALSE(StartProgram(""));
}

}  // namespace
