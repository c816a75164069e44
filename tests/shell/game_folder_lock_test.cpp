// The program Game and the lock it holds on its working folder, seen from outside on the
// demo tree. A copy stopped by a damaged screen file, with its message box up, lets go of
// the folder: killed there with SIGKILL it leaves no box and no lock behind, and the next
// start in the folder plays; ended there with SIGTERM it ends at once with status 1, box
// and all. A copy turned away by another one's hold on the folder ends with status 2
// however it ends, and writes nothing. A folder removed under a running copy is no other copy: the save fails with its
// message, the profile choice leads on to the profiles, and the game plays on. The
// screenshots stay in the build folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/process.h"
#include "shell/save_data.h"
#include "tests/shell/game_driver.h"
#include "tests/shell/game_routes.h"
#include "tests/support/as_player.h"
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
  // Without the request's own way out the box would wait for ever. The time allowed is a
  // busy machine's, on which a sanitized program can take seconds to be torn down.
  EXPECT_EQ(game.process().WaitForExit(30000), std::optional<int>(1)) << game.process().Stderr();
  EXPECT_TRUE(NothingLeft(group, 10000))
      << RunningInGroup(group).size() << " of the group still run";
  EXPECT_NE(game.process().Stderr().find(std::string("Game: ") + kMainMenuLayers),
            std::string::npos);
}

// The names in a folder, not below it.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How a copy is made to end from outside: a click on its message, a close request to its
// window, or a signal.
struct EndWay {
  const char* what;
  int signal;  // 0 with click false: a close request
  bool click;
};

// A copy turned away because another copy holds the folder ends with the status that says
// so however it ends, and writes nothing: not the options, not the save, no other file.
TEST(GameFolderLock, ACopyTurnedAwayEndsWithStatus2HoweverItEndsAndWritesNothing) {
  oztest::DemoTreeGame first{soak::ShotPrefix("folder_lock_first")};
  ASSERT_TRUE(first.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(first.folder()));
  ASSERT_TRUE(first.Start()) << first.process().Stderr();
  ASSERT_TRUE(first.WaitForScreen("menu_mainMenu", "main_menu", 180)) << first.Hex();
  const std::vector<uint8_t> image = soak::FileBytes(first.File(SaveData::kFileName));
  const std::vector<uint8_t> options = soak::FileBytes(first.File("config.bin"));
  const std::vector<std::string> names = Names(first.folder());

  const EndWay ways[] = {{"click", 0, true},        {"close request", 0, false},
                         {"SIGTERM", SIGTERM, false}, {"SIGINT", SIGINT, false},
                         {"SIGHUP", SIGHUP, false}};
  for (const EndWay& way : ways) {
    SCOPED_TRACE(way.what);
    oztest::DemoTreeGame second{soak::ShotPrefix("folder_lock_second")};
    ASSERT_TRUE(second.StartIn(first.folder())) << second.process().Stderr();
    const std::string screen = "menu_saveCommunicate";
    ASSERT_TRUE(second.WaitForScreen(screen, "in_use", 180))
        << second.Hex() << second.process().Stdout();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(second.process().Stdout().find(SaveData::kInUseLine), std::string::npos);
    std::optional<int> status;
    if (way.click) {
      for (int attempt = 0; attempt < 5 && !status; ++attempt) {
        second.Click(screen, "text");
        status = second.process().WaitForExit(10000);
      }
    } else {
      ASSERT_TRUE(way.signal ? kill(second.process().pid(), way.signal) == 0
                             : second.RequestClose());
      status = second.process().WaitForExit(30000);
    }
    EXPECT_EQ(status, std::optional<int>(Oz3::kExitFolderInUse)) << second.process().Stderr();
    EXPECT_EQ(soak::SanitizerReport(second.process().Stderr()), "");
    EXPECT_EQ(soak::FileBytes(first.File(SaveData::kFileName)), image);
    EXPECT_EQ(soak::FileBytes(first.File("config.bin")), options);
    EXPECT_EQ(Names(first.folder()), names);
  }
  // Closed during its logos, before its message is up: turned away all the same.
  {
    oztest::DemoTreeGame second{soak::ShotPrefix("folder_lock_early")};
    ASSERT_TRUE(second.StartIn(first.folder())) << second.process().Stderr();
    ASSERT_TRUE(second.WaitForFadingScreen("logo1", "logo", 180)) << second.Hex();
    ASSERT_TRUE(second.RequestClose());
    EXPECT_EQ(second.process().WaitForExit(30000), std::optional<int>(Oz3::kExitFolderInUse))
        << second.process().Stderr();
    EXPECT_EQ(soak::FileBytes(first.File(SaveData::kFileName)), image);
    EXPECT_EQ(Names(first.folder()), names);
  }
  ASSERT_TRUE(first.RequestClose());
  EXPECT_EQ(first.process().WaitForExit(30000), std::optional<int>(0));
}

// Pictures cannot be read once the folder has gone, so a screen shown after that is its
// captions on black: the ink around a control's centre (pixels far from black) tells the
// screens apart.
int Ink(const oztest::Pixmap& p, const std::pair<int, int>& at, int halfWidth, int halfHeight) {
  int n = 0;
  for (uint32_t pixel : p.Area(at.first, at.second, halfWidth, halfHeight)) {
    const uint32_t top = std::max({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF});
    n += pixel != 0xFFFFFFFFu && top > 60;
  }
  return n;
}

// What a screen of captions on black shows: text at `inked` and none at `blank`.
struct CaptionLook {
  std::vector<std::pair<std::string, std::string>> inked, blank;  // (screen, control)
};

bool Shows(const oztest::DemoTreeGame& game, const oztest::Pixmap& p, const CaptionLook& look) {
  for (const auto& [screen, control] : look.inked)
    if (Ink(p, game.Centre(screen, control), 60, 8) < 20) return false;
  for (const auto& [screen, control] : look.blank)
    if (Ink(p, game.Centre(screen, control), 60, 8) > 0) return false;
  return true;
}

// The message of a failed save: its text, nothing where the profile choice's Continue or the
// profile screen's buttons stand.
const CaptionLook kSaveFailedLook = {
    {{"menu_saveCommunicate", "text"}},
    {{"menu_chooseProfile", "Continue"}, {"menu_changeProfile", "NewProfile"}}};
const CaptionLook kChooseProfileLook = {
    {{"menu_chooseProfile", "text"}, {"menu_chooseProfile", "Continue"}},
    {{"menu_changeProfile", "NewProfile"}, {"menu_changeProfile", "OK"}}};
const CaptionLook kProfilesLook = {
    {{"menu_changeProfile", "player1"}, {"menu_changeProfile", "NewProfile"},
     {"menu_changeProfile", "OK"}},
    {{"menu_chooseProfile", "Continue"}}};

// Screenshots kept as `shot` until one shows the look; false when the program ended, a stop
// box came up or time ran out.
bool WaitForLook(oztest::DemoTreeGame& game, const CaptionLook& look, const std::string& shot,
                 int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (const std::optional<oztest::Pixmap> p = game.Screenshot(shot))
      if (Shows(game, *p, look)) return true;
    if (game.Ended() || oztest::DemoTreeGame::MessageBoxShown()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// A control clicked again while the look does not come (a slow frame can swallow a click).
bool ClickUntilLook(oztest::DemoTreeGame& game, const std::string& screen,
                    const std::string& control, const CaptionLook& look, const std::string& shot) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    game.Click(screen, control);
    if (WaitForLook(game, look, shot, 10)) return true;
    if (game.Ended() || oztest::DemoTreeGame::MessageBoxShown()) return false;
  }
  return false;
}

// The folder goes while a player makes a new profile: nothing can be read or written there
// any more. The save of the new profile is no other copy's: it fails as a write and the
// player is told so on the message screen, and a click on it, then Continue on the profile
// choice, bring him back to the profiles with the game still running. The screens come up
// without their pictures, which went with the folder; their captions show and can be
// clicked.
TEST(GameFolderLock, AFolderRemovedUnderTheGameMakesTheSaveFailAndTheGamePlaysOn) {
  oztest::TempDir output;
  oztest::DemoTreeGame game{soak::ShotPrefix("folder_lock_removed")};
  ASSERT_TRUE(game.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  ASSERT_TRUE(game.StartWithOutput(output.path().string())) << game.process().Stderr();
  oztest::GameProcess& run = game.process();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 180)) << game.Hex() << run.Stdout();
  ASSERT_TRUE(game.Focus());
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Profiles", "menu_changeProfile", true, "profiles"));
  // A free slot, then New: the name box.
  bool nameBox = false;
  for (int attempt = 0; attempt < 5 && !nameBox && !game.Ended(); ++attempt) {
    game.Click("menu_changeProfile", "player2");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.Click("menu_changeProfile", "NewProfile");
    nameBox = game.WaitForScreen("menu_popupProfile", "new_profile", 5);
  }
  ASSERT_TRUE(nameBox) << game.Hex();

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fs::remove_all(game.folder());
  ASSERT_FALSE(fs::exists(game.folder()));
  oztest::Run("xdotool type --delay 120 Cy");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.Click("menu_popupProfile", "Next");
  const bool told = WaitForLook(game, kSaveFailedLook, "save_failed", 60);
  const bool boxed = oztest::DemoTreeGame::MessageBoxShown();
  if (boxed) game.CloseMessageBox("stop_box");
  ASSERT_TRUE(told) << (boxed ? "a stop box came up\n" : "") << run.Stdout() << run.Stderr();
  // Still up a moment later: the message waits for the click.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(WaitForLook(game, kSaveFailedLook, "save_failed", 5));
  const std::string out = run.Stdout();
  EXPECT_NE(out.find(std::string(SaveData::kWriteFailedLine) +
                     "Oz3_Backup_Save.dat.tmp could not be written (No such file or directory)"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find(SaveData::kInUseLine), std::string::npos) << out;

  ASSERT_TRUE(ClickUntilLook(game, "menu_saveCommunicate", "text", kChooseProfileLook,
                             "choose_profile"))
      << run.Stdout() << run.Stderr();
  ASSERT_TRUE(ClickUntilLook(game, "menu_chooseProfile", "Continue", kProfilesLook,
                             "profiles_again"))
      << run.Stdout() << run.Stderr();
  // The new profile is kept in memory: its short name where an empty slot's words stood.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const std::optional<oztest::Pixmap> profiles = game.Screenshot("profiles_again");
  ASSERT_TRUE(profiles);
  const int cy = Ink(*profiles, game.Centre("menu_changeProfile", "player2"), 150, 10);
  const int empty = Ink(*profiles, game.Centre("menu_changeProfile", "player3"), 150, 10);
  EXPECT_GT(cy, 0);
  EXPECT_LT(cy * 2, empty);

  EXPECT_TRUE(soak::Linger(game, 2000)) << run.Stdout();
  EXPECT_FALSE(oztest::DemoTreeGame::MessageBoxShown());
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(30000), std::optional<int>(0)) << run.Stderr();
  EXPECT_EQ(run.Stderr().find("Game: "), std::string::npos) << run.Stderr();
  EXPECT_EQ(soak::SanitizerReport(run.Stderr()), "");
}

// A game folder its player may write and search but not list (mode 0333), two copies
// started in it as that player: the first plays and saves; the second says that another
// copy uses the save, ends at a click with the status that says so, and has written
// nothing; the first saves on.
TEST(GameFolderLock, AFolderThatCannotBeListedIsHeldByOneCopyAtATime) {
  oztest::DemoTreeGame first{"unlisted_first_"};
  ASSERT_TRUE(first.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(first.folder()));
  const std::string folder = first.folder();
  const uid_t player = oztest::PlayerUser();
  if (player != 0) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      ASSERT_EQ(::lchown(entry.path().c_str(), player, player), 0) << entry.path();
    ASSERT_EQ(::chown(folder.c_str(), player, player), 0);
  }
  fs::permissions(folder, fs::perms(0333));
  struct Restore {
    std::string folder;
    ~Restore() {
      std::error_code ignored;
      fs::permissions(folder, fs::perms(0755), ignored);
    }
  } restore{folder};
  const std::string image = first.File("Oz3_Backup_Save.dat");

  ASSERT_TRUE(first.StartIn(folder, player)) << first.process().Stderr();
  ASSERT_TRUE(first.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << first.Hex() << first.process().Stdout();
  ASSERT_TRUE(oztest::MakeProfile(first, 3, "Carol", ""));
  std::vector<uint8_t> saved = oztest::WaitForStoredName(image, 3, u"Carol");
  ASSERT_EQ(oztest::StoredName(saved, 3), u"Carol") << first.process().Stdout();
  first.Click("menu_changeProfile", "player3");
  ASSERT_TRUE(first.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "chosen"));
  const std::vector<uint8_t> options = soak::FileBytes(first.File("config.bin"));

  oztest::DemoTreeGame second{"unlisted_second_"};
  ASSERT_TRUE(second.StartIn(folder, player)) << second.process().Stderr();
  ASSERT_TRUE(second.WaitForScreen("menu_saveCommunicate", "in_use", 120))
      << second.Hex() << second.process().Stdout();
  EXPECT_NE(second.process().Stdout().find(SaveData::kInUseLine), std::string::npos)
      << second.process().Stdout();
  std::optional<int> status;
  for (int attempt = 0; attempt < 5 && !status; ++attempt) {
    second.Click("menu_saveCommunicate", "text");
    status = second.process().WaitForExit(10000);
  }
  EXPECT_EQ(status, std::optional<int>(Oz3::kExitFolderInUse));
  EXPECT_EQ(soak::FileBytes(image), saved);
  EXPECT_EQ(soak::FileBytes(first.File("config.bin")), options);
  EXPECT_EQ(soak::SanitizerReport(second.process().Stderr()), "");

  ASSERT_TRUE(oztest::MakeProfile(first, 4, "Dave", "after_"));
  saved = oztest::WaitForStoredName(image, 4, u"Dave");
  EXPECT_EQ(oztest::StoredName(saved, 3), u"Carol");
  EXPECT_EQ(oztest::StoredName(saved, 4), u"Dave");
  first.Click("menu_changeProfile", "player4");
  ASSERT_TRUE(first.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "after_chosen"));
  EXPECT_EQ(oztest::ExitThroughCredits(first), std::optional<int>(0));
  EXPECT_EQ(soak::SanitizerReport(first.process().Stderr()), "");
}

}  // namespace
