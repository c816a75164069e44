// Game whose working folder cannot take a write: a small memory file system filled up,
// and one mounted read-only; the data tree is linked in from outside. A profile is
// created on the profile screen: the save fails, the game prints its line and plays on
// (the profile is there in memory, the main menu and the way out still work), and the
// save image and "config.bin" stay as they were. Mounting needs root: without it the test
// is skipped (scripts/fault-disk runs it as root).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "shell/save_data.h"
#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A memory file system mounted for the test's lifetime.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    fs::create_directories(path);
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=512k,mode=0755") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool MakeReadOnly() {
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=512k") == 0;
  }
  // Writes a filler until the file system refuses more; the bytes it took.
  size_t Fill() {
    std::FILE* f = std::fopen((path_ + "/filler").c_str(), "wb");
    if (!f) return 0;
    std::vector<char> block(4096, 'x');
    size_t total = 0;
    for (;;) {
      const size_t n = std::fwrite(block.data(), 1, block.size(), f);
      total += n;
      if (n < block.size() || std::fflush(f) != 0) break;
    }
    std::fclose(f);
    return total;
  }

 private:
  std::string path_, error_;
  bool mounted_ = false;
};

struct Case {
  const char* name;
  bool full;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class GameFaultDisk : public testing::TestWithParam<Case> {};

TEST_P(GameFaultDisk, TheSaveFailsWithItsLineTheGamePlaysOnAndTheOldFilesStayWhole) {
  oztest::TempDir dir;
  const std::string output = dir.file("output");
  fs::create_directories(output);
  const std::string tree = soak::SharedDemoTree();
  ASSERT_NE(tree, "");
  oztest::DemoTreeGame process(soak::ShotPrefix("game_fault_disk"));
  const std::string game = process.folder();
  SmallDisk disk(game);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a memory file system: " << disk.error();

  // The data tree from outside, the player's files on the small disk.
  for (const fs::directory_entry& entry : fs::directory_iterator(tree))
    if (entry.path().filename() != ".complete")
      fs::create_symlink(entry.path(), game + "/" + entry.path().filename().string());
  const std::string saveFile = game + "/Oz3_Backup_Save.dat", configFile = game + "/config.bin";
  ASSERT_TRUE(oztest::WritePlayer(game));
  const std::vector<uint8_t> saveBytes = soak::FileBytes(saveFile);
  const std::vector<uint8_t> configBytes = soak::FileBytes(configFile);
  if (GetParam().full) {
    ASSERT_GT(disk.Fill(), 0u);
    std::ofstream probe(game + "/probe", std::ios::binary);
    probe << std::string(8192, 'y');
    probe.flush();
    ASSERT_FALSE(probe.good()) << "the disk still takes bytes";
  } else {
    ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
  }

  ASSERT_TRUE(process.StartWithOutput(output)) << process.process().Stderr();
  oztest::GameProcess& run = process.process();
  ASSERT_TRUE(process.WaitForScreen("menu_mainMenu", "main_menu", 120)) << run.Stdout();
  ASSERT_TRUE(process.Focus());
  ASSERT_TRUE(
      process.ClickUntil("menu_mainMenu", "Profiles", "menu_changeProfile", true, "profiles"));
  // A free slot, then New: the popup with its text box in focus.
  bool popup = false;
  for (int attempt = 0; attempt < 5 && !popup; ++attempt) {
    process.Click("menu_changeProfile", "player2");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    process.Click("menu_changeProfile", "NewProfile");
    popup = process.WaitForScreen("menu_popupProfile", "new_profile", 5);
  }
  ASSERT_TRUE(popup) << run.Stdout();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  oztest::Run("xdotool type --delay 120 Bob");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(
      process.ClickUntil("menu_popupProfile", "Next", "menu_popupProfile", false, "named"));
  for (int i = 0; i < 50 && run.Stdout().find(SaveData::kWriteFailedLine) == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(run.Stdout().find(SaveData::kWriteFailedLine), std::string::npos) << run.Stdout();

  // The new profile is there in memory: OK takes it and the main menu follows.
  EXPECT_TRUE(process.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "chosen"))
      << run.Stdout();
  EXPECT_EQ(soak::ExitThroughCredits(process), std::optional<int>(0)) << run.Stderr();
  EXPECT_EQ(soak::SanitizerReport(run.Stderr()), "") << run.Stderr();
  EXPECT_TRUE(soak::FileBytes(saveFile) == saveBytes) << "the save image changed";
  EXPECT_TRUE(soak::FileBytes(configFile) == configBytes) << "config.bin changed";
  EXPECT_FALSE(fs::exists(saveFile + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Folders, GameFaultDisk,
                         testing::Values(Case{"FullMemoryDisk", true}, Case{"ReadOnly", false}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
