// The launcher's own path, the game's path beside it and starting the game.
#include "launcher/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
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

// A descriptor the launcher holds open without close-on-exec (as its browser does) stays
// with the launcher; the program gets the standard streams.
TEST(LauncherProcess, ProgramGetsTheStandardStreamsAndNoOtherDescriptor) {
  oztest::TempDir temp;
  const std::filesystem::path folder = temp.path() / "a folder with spaces";
  std::filesystem::create_directories(folder);
  const std::filesystem::path game = folder / "Game";
  // The program lists the descriptors it was started with: the shell keeps its own script
  // descriptor from what it runs, and ls adds only the folder it reads.
  std::ofstream(game) << "#!/bin/sh\n"
                         "exec ls -l /proc/self/fd > \"$(dirname \"$0\")/fds.part\" 2>&1\n";
  std::filesystem::permissions(game, std::filesystem::perms::owner_all);
  const std::string held = (temp.path() / "held by the launcher").string();
  const int fd = open(held.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);

  ASSERT_TRUE(StartProgram(game.string()));
  close(fd);
  const std::filesystem::path list = folder / "fds.part";
  std::string text;
  for (int i = 0; i < 500; ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(list);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (text.find(" 0 -> ") != std::string::npos && text.find(" 2 -> ") != std::string::npos) break;
  }
  EXPECT_EQ(text.find(held), std::string::npos) << text;
  std::set<int> numbers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const size_t space = line.rfind(' ', arrow - 1);
    numbers.insert(std::stoi(line.substr(space + 1, arrow - space - 1)));
  }
  EXPECT_TRUE(numbers.count(0) && numbers.count(1) && numbers.count(2)) << text;
  // Apart from the standard streams, only the folder ls reads.
  EXPECT_LE(numbers.size(), 4u) << text;
}

TEST(LauncherProcess, MissingProgramStartsNothing) {
  oztest::TempDir temp;
  EXPECT_FALSE(StartProgram(temp.file("Game")));
  EXPECT_FALSE(StartProgram(""));
}

}  // namespace
