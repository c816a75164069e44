// Game whose working folder cannot take a write: a small memory file system filled up,
// and one mounted read-only; the data tree is linked in from outside. A save that fails
// during play, and a first start that cannot make a save, are shown to the player, who
// plays on. Mounting needs root: without it the tests are skipped (scripts/fault-disk runs
// them as root).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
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

// The game's folder on a small memory disk, the data tree linked in from outside, the
// player's files written there when wanted; then the disk filled up or made read-only.
class GameFaultDisk : public testing::TestWithParam<Case> {
 protected:
  // False (with the test skipped) when no disk can be mounted here.
  bool Prepare(bool player) {
    fs::create_directories(output_);
    const std::string tree = soak::SharedDemoTree();
    EXPECT_NE(tree, "");
    disk_ = std::make_unique<SmallDisk>(game_);
    if (!disk_->mounted()) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree))
      if (entry.path().filename() != ".complete")
        fs::create_symlink(entry.path(), game_ + "/" + entry.path().filename().string());
    if (player) {
      EXPECT_TRUE(oztest::WritePlayer(game_));
      saveBytes_ = soak::FileBytes(saveFile_);
      configBytes_ = soak::FileBytes(configFile_);
    }
    if (GetParam().full) {
      EXPECT_GT(disk_->Fill(), 0u);
      std::ofstream probe(game_ + "/probe", std::ios::binary);
      probe << std::string(8192, 'y');
      probe.flush();
      EXPECT_FALSE(probe.good()) << "the disk still takes bytes";
    } else {
      EXPECT_TRUE(disk_->MakeReadOnly()) << std::strerror(errno);
    }
    return true;
  }
  // The save's message screen until its text is there, a click on it; the picture.
  std::optional<oztest::Pixmap> ReadMessageAndClick(const std::string& shot) {
    const std::string screen = "menu_saveCommunicate";
    if (!process_.WaitForScreen(screen, shot, 120)) return std::nullopt;
    // The creating-save message stays half a second before a failed write's follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::optional<oztest::Pixmap> picture = process_.Screenshot(shot);
    if (!picture) return std::nullopt;
    for (int attempt = 0; attempt < 5; ++attempt) {
      process_.Click(screen, "text");
      if (process_.WaitForScreen(screen, shot + "_left", 10, false)) break;
    }
    return picture;
  }

  oztest::TempDir dir_;
  const std::string output_ = dir_.file("output");
  oztest::DemoTreeGame process_{soak::ShotPrefix(std::string("game_fault_disk_") + GetParam().name)};
  const std::string game_ = process_.folder();
  const std::string saveFile_ = game_ + "/Oz3_Backup_Save.dat";
  const std::string configFile_ = game_ + "/config.bin";
  std::unique_ptr<SmallDisk> disk_;
  std::vector<uint8_t> saveBytes_, configBytes_;
};

// A profile created on the profile screen: the save fails, the player is told that the last
// save is kept until a click, and the game plays on (the profile is there in memory, the
// profile screen, the main menu and the way out still work); the save image and
// "config.bin" stay as they were.
TEST_P(GameFaultDisk, TheSaveFailsOnScreenTheGamePlaysOnAndTheOldFilesStayWhole) {
  if (!Prepare(true)) GTEST_SKIP() << "cannot mount a memory file system: " << disk_->error();
  ASSERT_TRUE(process_.StartWithOutput(output_)) << process_.process().Stderr();
  oztest::GameProcess& run = process_.process();
  ASSERT_TRUE(process_.WaitForScreen("menu_mainMenu", "main_menu", 120)) << run.Stdout();
  ASSERT_TRUE(oztest::MakeProfile(process_, 2, "Bob", "")) << run.Stdout();

  const std::optional<oztest::Pixmap> failed = ReadMessageAndClick("save_failed");
  ASSERT_TRUE(failed.has_value()) << process_.Hex() << run.Stdout();
  EXPECT_GE(oztest::TextLines(*failed, "menu_saveCommunicate", "text", 400, 50), 2);
  const std::string out = run.Stdout();
  EXPECT_NE(out.find(SaveData::kWriteFailedLine), std::string::npos) << out;
  EXPECT_NE(out.find("the old save is kept"), std::string::npos) << out;

  // The profile choice, then the profile screen: the new profile is there in memory, and
  // OK takes it to the main menu.
  ASSERT_TRUE(process_.WaitForScreen("menu_chooseProfile", "choose_profile", 30)) << run.Stdout();
  ASSERT_TRUE(process_.ClickUntil("menu_chooseProfile", "Continue", "menu_changeProfile", true,
                                  "profiles_again"));
  process_.Click("menu_changeProfile", "player2");
  EXPECT_TRUE(process_.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "chosen"))
      << run.Stdout();
  EXPECT_EQ(soak::ExitThroughCredits(process_), std::optional<int>(0)) << run.Stderr();
  EXPECT_EQ(soak::SanitizerReport(run.Stderr()), "") << run.Stderr();
  EXPECT_TRUE(soak::FileBytes(saveFile_) == saveBytes_) << "the save image changed";
  EXPECT_TRUE(soak::FileBytes(configFile_) == configBytes_) << "config.bin changed";
  EXPECT_FALSE(fs::exists(saveFile_ + ".tmp"));
}

// A first start where no save can be made: after the creating-save message the player is
// told so until a click, not that any data were damaged, and the game goes on to the main
// menu and out; nothing is written.
TEST_P(GameFaultDisk, AFirstStartThatCannotSaveSaysSoAndPlaysOn) {
  if (!Prepare(false)) GTEST_SKIP() << "cannot mount a memory file system: " << disk_->error();
  ASSERT_TRUE(process_.StartWithOutput(output_)) << process_.process().Stderr();
  oztest::GameProcess& run = process_.process();
  const std::optional<oztest::Pixmap> notCreated = ReadMessageAndClick("first_not_created");
  ASSERT_TRUE(notCreated.has_value()) << process_.Hex() << run.Stdout();
  // Its two lines and more, where the damaged-data message and the creating one have one.
  EXPECT_GE(oztest::TextLines(*notCreated, "menu_saveCommunicate", "text", 400, 50), 2);
  ASSERT_TRUE(process_.WaitForScreen("menu_mainMenu", "first_main_menu", 120)) << run.Stdout();
  EXPECT_EQ(soak::ExitThroughCredits(process_, "first_"), std::optional<int>(0)) << run.Stderr();
  const std::string out = run.Stdout();
  EXPECT_NE(out.find("FIRST START"), std::string::npos) << out;
  EXPECT_NE(out.find(SaveData::kWriteFailedLine), std::string::npos) << out;
  EXPECT_NE(out.find("there is no save"), std::string::npos) << out;
  EXPECT_EQ(out.find("the old save is kept"), std::string::npos) << out;
  EXPECT_EQ(out.find("SAVE UNUSABLE"), std::string::npos) << out;
  EXPECT_EQ(soak::SanitizerReport(run.Stderr()), "") << run.Stderr();
  if (!GetParam().full) EXPECT_FALSE(fs::exists(saveFile_));
  EXPECT_FALSE(fs::exists(saveFile_ + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Folders, GameFaultDisk,
                         testing::Values(Case{"FullMemoryDisk", true}, Case{"ReadOnly", false}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
