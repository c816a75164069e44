// The program Game and the lock it holds on its working folder, seen from outside on the
// demo tree. A copy stopped by a damaged screen file, with its message box up, lets go of
// the folder: killed there with SIGKILL it leaves no box and no lock behind, and the next
// start in the folder plays; ended there with SIGTERM it ends at once with status 1, box
// and all. A folder removed under a running copy is no other copy: the save fails with its
// message and the game plays on. The screenshots stay in the build folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/save_data.h"
#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMainMenuLayers = "Data/data_menu/menu_mainMenu/layers_QV.txt";

// The processes of a process group that still run (a zombie has ended).
std::vector<pid_t> RunningInGroup(pid_t group) {
  std::vector<pid_t> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid pgrp ...": the name may hold anything but ends at the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0, processGroup = 0;
    if (!(rest >> state >> parent >> processGroup)) continue;
    if (processGroup == group && state != 'Z' && state != 'X') found.push_back(std::stoi(name));
  }
  return found;
}

// Waits until nothing of the group runs and no box is shown; false when time ran out.
bool NothingLeft(pid_t group, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!RunningInGroup(group).empty() || oztest::DemoTreeGame::MessageBoxShown()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// A player's folder whose main menu cannot be loaded: the copy started there stops with
// its box up. False when the box did not come.
bool StartToTheStopBox(oztest::DemoTreeGame& game) {
  if (!game.WriteTree() || !oztest::WritePlayer(game.folder())) return false;
  fs::remove(game.File(kMainMenuLayers));
  std::ofstream(game.File(kMainMenuLayers), std::ios::binary) << "";
  if (!game.Start()) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while (!oztest::DemoTreeGame::MessageBoxShown()) {
    if (game.Ended() || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Mapped is not yet drawn; the picture is kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  oztest::GrabWindow(oztest::RootWindowId(),
                     std::string(OZ_BINARY_DIR) + "/tests/shell/" +
                         soak::ShotPrefix("folder_lock_box") + "box.ppm");
  return true;
}

TEST(GameFolderLock, ACopyKilledWithItsStopBoxUpLeavesNeitherBoxNorLockAndTheNextStartPlays) {
  oztest::DemoTreeGame game{soak::ShotPrefix("folder_lock_killed")};
  ASSERT_TRUE(StartToTheStopBox(game)) << game.process().Stderr();
  const pid_t group = game.process().pid();
  ASSERT_EQ(kill(game.process().pid(), SIGKILL), 0);
  EXPECT_EQ(game.process().WaitForExit(10000), std::optional<int>(128 + SIGKILL));
  EXPECT_TRUE(NothingLeft(group, 10000))
      << RunningInGroup(group).size() << " of the group still run";

  // The screen mended, the next copy in the folder plays: it is not told that another
  // copy uses the save.
  fs::remove(game.File(kMainMenuLayers));
  fs::copy_file(oztest::SharedDemoTree() + "/" + kMainMenuLayers, game.File(kMainMenuLayers));
  oztest::DemoTreeGame next{soak::ShotPrefix("folder_lock_next")};
  ASSERT_TRUE(next.StartIn(game.folder())) << next.process().Stderr();
  EXPECT_TRUE(next.WaitForScreen("menu_mainMenu", "main_menu", 180))
      << next.Hex() << next.process().Stdout();
  EXPECT_EQ(next.process().Stdout().find(SaveData::kInUseLine), std::string::npos);
  ASSERT_EQ(kill(next.process().pid(), SIGTERM), 0);
  EXPECT_EQ(next.process().WaitForExit(30000), std::optional<int>(0));
  EXPECT_EQ(soak::SanitizerReport(next.process().Stderr()), "");
}

TEST(GameFolderLock, ARequestToEndWhileTheStopBoxIsUpEndsTheProgramAtOnceWithItsBox) {
  oztest::DemoTreeGame game{soak::ShotPrefix("folder_lock_term")};
  ASSERT_TRUE(StartToTheStopBox(game)) << game.process().Stderr();
  const pid_t group = game.process().pid();
  ASSERT_EQ(kill(game.process().pid(), SIGTERM), 0);
  EXPECT_EQ(game.process().WaitForExit(5000), std::optional<int>(1)) << game.process().Stderr();
  EXPECT_TRUE(NothingLeft(group, 5000))
      << RunningInGroup(group).size() << " of the group still run";
  EXPECT_NE(game.process().Stderr().find(std::string("Game: ") + kMainMenuLayers),
            std::string::npos);
}

// Opens the name box of a new profile in the slot from the profile screen; false when it
// did not come.
bool OpenNameBox(oztest::DemoTreeGame& game, int slot, const std::string& shot) {
  for (int attempt = 0; attempt < 5 && !game.Ended(); ++attempt) {
    game.Click("menu_changeProfile", "player" + std::to_string(slot));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.Click("menu_changeProfile", "NewProfile");
    if (game.WaitForScreen("menu_popupProfile", shot, 5)) return true;
  }
  return false;
}

// The name typed and Next: the save that follows fails; its message, a click on it, then
// Continue on the profile choice.
bool NameAndGoOnFromTheFailedSave(oztest::DemoTreeGame& game, const std::string& name,
                                  const std::string& prefix) {
  oztest::Run("xdotool type --delay 120 " + name);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (!game.ClickUntil("menu_popupProfile", "Next", "menu_popupProfile", false, prefix + "named"))
    return false;
  const std::string message = "menu_saveCommunicate";
  if (!game.WaitForScreen(message, prefix + "save_failed", 30)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  game.Screenshot(prefix + "save_failed");
  if (!game.ClickUntil(message, "text", "menu_chooseProfile", true, prefix + "choose_profile"))
    return false;
  return game.ClickUntil("menu_chooseProfile", "Continue", "menu_changeProfile", true,
                         prefix + "profiles_again");
}

// The folder goes while the game runs: the next save is no other copy's, it fails as a
// write that cannot be done and is said so, and the game goes on. Nothing can be read from
// a removed folder any more, so what the way needs has been shown once before: a save made
// to fail (a folder where the save's temporary file goes) brings up the message screen and
// the profile choice, and the name box is open when the folder goes.
TEST(GameFolderLock, AFolderRemovedUnderTheGameMakesTheSaveFailAndTheGamePlaysOn) {
  oztest::TempDir output;
  oztest::DemoTreeGame game{soak::ShotPrefix("folder_lock_removed")};
  ASSERT_TRUE(game.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  ASSERT_TRUE(fs::create_directory(game.File("Oz3_Backup_Save.dat.tmp")));
  ASSERT_TRUE(game.StartWithOutput(output.path().string())) << game.process().Stderr();
  oztest::GameProcess& run = game.process();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 180)) << game.Hex() << run.Stdout();
  ASSERT_TRUE(game.Focus());
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Profiles", "menu_changeProfile", true, "profiles"));
  ASSERT_TRUE(OpenNameBox(game, 2, "new_profile"));
  ASSERT_TRUE(NameAndGoOnFromTheFailedSave(game, "Bob", "")) << game.Hex() << run.Stdout();

  ASSERT_TRUE(OpenNameBox(game, 3, "removed_new_profile"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fs::remove_all(game.folder());
  ASSERT_FALSE(fs::exists(game.folder()));
  // The screens' pictures are gone with the folder: their colours tell nothing now, the
  // pictures are kept to be looked at.
  oztest::Run("xdotool type --delay 120 Cy");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.Click("menu_popupProfile", "Next");
  for (int i = 0; i < 600; ++i) {
    if (run.Stdout().find("(No such file or directory)") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  game.Screenshot("removed_save_failed");
  game.Click("menu_saveCommunicate", "text");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  game.Screenshot("removed_choose_profile");
  game.Click("menu_chooseProfile", "Continue");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  game.Screenshot("removed_profiles_again");
  const std::string out = run.Stdout();
  EXPECT_NE(out.find(std::string(SaveData::kWriteFailedLine) + " (No such file or directory)"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find(SaveData::kInUseLine), std::string::npos) << out;
  EXPECT_TRUE(soak::Linger(game, 2000)) << run.Stdout();
  EXPECT_FALSE(oztest::DemoTreeGame::MessageBoxShown());
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(30000), std::optional<int>(0)) << run.Stderr();
  EXPECT_EQ(run.Stderr().find("Game: "), std::string::npos) << run.Stderr();
  EXPECT_EQ(soak::SanitizerReport(run.Stderr()), "");
}

}  // namespace
