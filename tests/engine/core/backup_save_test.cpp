#include "engine/core/backup_save.h"
#include "engine/core/file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kImageSize = 46980;

class BackupSaveTest : public testing::Test {
 protected:
  void SetUp() override { Oz3::SetBackupSaveSize(kImageSize); }
  void TearDown() override { Oz3::SetBackupSaveSize(1); }
  oztest::TempDir dir_;
  oztest::ScopedWorkingDir cwd_{dir_.path()};
};

TEST_F(BackupSaveTest, RoundTripsTheWholeImage) {
  EXPECT_TRUE(Oz3::IsFirstStart());
  EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
  const auto image = oztest::PatternBytes(kImageSize);
  ASSERT_TRUE(Oz3::WriteBackupSave(image.data()));
  EXPECT_FALSE(Oz3::IsFirstStart());
  EXPECT_EQ(std::filesystem::file_size("Oz3_Backup_Save.dat"), kImageSize);
  EXPECT_FALSE(std::filesystem::exists("Oz3_Backup_Save.dat.tmp"));
  std::vector<unsigned char> read(kImageSize);
  ASSERT_TRUE(Oz3::ReadBackupSave(read.data()));
  EXPECT_EQ(read, image);
}

TEST_F(BackupSaveTest, AShortImageFillsTheStartOfTheBufferAndIsRead) {
  const auto pattern = oztest::PatternBytes(kImageSize);
  for (size_t length : {size_t(0), size_t(1), size_t(4096), size_t(kImageSize - 1)}) {
    SCOPED_TRACE(length);
    oztest::WriteBytes("Oz3_Backup_Save.dat",
                       std::vector<unsigned char>(
                           pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(length)));
    std::vector<unsigned char> buffer(kImageSize, 0xAB);
    ASSERT_TRUE(Oz3::ReadBackupSave(buffer.data()));
    EXPECT_TRUE(std::equal(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(length),
                           buffer.begin()));
    // The tail is the caller's, as it was.
    EXPECT_EQ(std::count(buffer.begin() + static_cast<std::ptrdiff_t>(length), buffer.end(), 0xAB),
              static_cast<std::ptrdiff_t>(kImageSize - length));
  }
  // A longer file gives its first image-size bytes.
  auto longer = pattern;
  longer.push_back(0x5A);
  oztest::WriteBytes("Oz3_Backup_Save.dat", longer);
  std::vector<unsigned char> buffer(kImageSize);
  ASSERT_TRUE(Oz3::ReadBackupSave(buffer.data()));
  EXPECT_EQ(buffer, pattern);
}

TEST_F(BackupSaveTest, AMissingImageOrAFolderIsNotRead) {
  std::vector<unsigned char> buffer(kImageSize, 0xAB);
  EXPECT_FALSE(Oz3::ReadBackupSave(buffer.data()));
  // A folder opens on this system, but no read of it succeeds.
  std::filesystem::create_directory("Oz3_Backup_Save.dat");
  EXPECT_FALSE(Oz3::IsFirstStart());
  EXPECT_FALSE(Oz3::ReadBackupSave(buffer.data()));
  EXPECT_EQ(buffer, std::vector<unsigned char>(kImageSize, 0xAB));
}

TEST_F(BackupSaveTest, WhatCannotBeUsedIsSetAsideKeepingEveryEarlierOne) {
  namespace fs = std::filesystem;
  const std::string bad = Oz3::kSetAsideBackupSaveFileName;
  EXPECT_EQ(bad, "Oz3_Backup_Save.dat.bad");
  std::string keptAs = "untouched";
  EXPECT_EQ(Oz3::SetBackupSaveAside(&keptAs), Oz3::SetAside::kNothingThere);
  EXPECT_EQ(keptAs, "untouched");
  EXPECT_FALSE(fs::exists(bad));

  // A file: moved whole.
  const auto first = oztest::PatternBytes(100);
  oztest::WriteBytes("Oz3_Backup_Save.dat", first);
  EXPECT_EQ(Oz3::SetBackupSaveAside(&keptAs), Oz3::SetAside::kKept);
  EXPECT_EQ(keptAs, bad);
  EXPECT_FALSE(fs::exists("Oz3_Backup_Save.dat"));
  EXPECT_EQ(oztest::ReadBytes(bad), first);

  // A link to itself does not open (as a first start sees it) but stands there: the link
  // goes to the next name, the earlier file stays.
  fs::create_symlink("Oz3_Backup_Save.dat", "Oz3_Backup_Save.dat");
  EXPECT_TRUE(Oz3::IsFirstStart());
  EXPECT_EQ(Oz3::SetBackupSaveAside(&keptAs), Oz3::SetAside::kKept);
  EXPECT_EQ(keptAs, bad + ".2");
  EXPECT_TRUE(fs::is_symlink(bad + ".2"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("Oz3_Backup_Save.dat")));
  EXPECT_EQ(oztest::ReadBytes(bad), first);

  // A folder nobody may read, which no rename could put over the files kept before: it
  // takes the next free name and they stay whole.
  fs::create_directory("Oz3_Backup_Save.dat");
  oztest::WriteBytes("Oz3_Backup_Save.dat/inside", first);
  fs::permissions("Oz3_Backup_Save.dat", fs::perms::none);
  EXPECT_EQ(Oz3::SetBackupSaveAside(&keptAs), Oz3::SetAside::kKept);
  EXPECT_EQ(keptAs, bad + ".3");
  fs::permissions(bad + ".3", fs::perms::owner_all);
  EXPECT_EQ(oztest::ReadBytes(bad + ".3/inside"), first);
  EXPECT_EQ(oztest::ReadBytes(bad), first);
  EXPECT_TRUE(fs::is_symlink(bad + ".2"));
}

TEST_F(BackupSaveTest, WithEveryNameTakenNothingIsSetAsideAndNothingGoes) {
  namespace fs = std::filesystem;
  const std::string bad = Oz3::kSetAsideBackupSaveFileName;
  for (int n = 1; n <= Oz3::kMaxSetAsideBackupSaves; ++n)
    oztest::WriteBytes(n == 1 ? bad : bad + "." + std::to_string(n),
                       {static_cast<unsigned char>(n)});
  const auto image = oztest::PatternBytes(50);
  oztest::WriteBytes("Oz3_Backup_Save.dat", image);
  std::string keptAs;
  EXPECT_EQ(Oz3::SetBackupSaveAside(&keptAs), Oz3::SetAside::kNotKept);
  EXPECT_EQ(keptAs, "");
  EXPECT_EQ(oztest::ReadBytes("Oz3_Backup_Save.dat"), image);
  EXPECT_EQ(oztest::ReadBytes(bad), std::vector<unsigned char>{1});
  EXPECT_EQ(oztest::ReadBytes(bad + ".100"), std::vector<unsigned char>{100});
  EXPECT_FALSE(fs::exists(bad + ".101"));
}

// The folder's lock: held from the first question on; an open of the folder elsewhere (a
// second copy of the game) cannot take it, and one that holds it keeps this one out.
TEST_F(BackupSaveTest, TheSaveOfAFolderIsHeldByOneCopyAtATime) {
  EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
  {
    const Oz3::PathLock second(".");
    EXPECT_EQ(second.state(), Oz3::PathLock::State::kHeldElsewhere);
  }
  // Renames of the image leave the lock where it is.
  const auto image = oztest::PatternBytes(kImageSize);
  ASSERT_TRUE(Oz3::WriteBackupSave(image.data()));
  ASSERT_TRUE(Oz3::WriteBackupSave(image.data()));
  EXPECT_EQ(Oz3::PathLock(".").state(), Oz3::PathLock::State::kHeldElsewhere);
  EXPECT_TRUE(Oz3::IsBackupSaveAccessible());

  // Another folder, held by another copy first: not accessible until that copy lets go.
  oztest::TempDir other;
  oztest::ScopedWorkingDir there{other.path()};
  {
    const Oz3::PathLock first(".");
    ASSERT_EQ(first.state(), Oz3::PathLock::State::kHeld);
    EXPECT_FALSE(Oz3::IsBackupSaveAccessible());
    EXPECT_FALSE(Oz3::IsBackupSaveAccessible());
  }
  EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
  EXPECT_EQ(Oz3::PathLock(".").state(), Oz3::PathLock::State::kHeldElsewhere);
}

TEST_F(BackupSaveTest, FailedCreateKeepsTheOldImage) {
  const auto old = oztest::PatternBytes(kImageSize);
  ASSERT_TRUE(Oz3::WriteBackupSave(old.data()));
  // A folder where the temporary file must go: the write cannot even start.
  std::filesystem::create_directory("Oz3_Backup_Save.dat.tmp");
  std::vector<unsigned char> fresh(kImageSize, 7);
  EXPECT_FALSE(Oz3::WriteBackupSave(fresh.data()));
  EXPECT_EQ(oztest::ReadBytes("Oz3_Backup_Save.dat"), old);
}

TEST_F(BackupSaveTest, WriteCutShortKeepsTheOldImage) {
  const auto old = oztest::PatternBytes(kImageSize);
  ASSERT_TRUE(Oz3::WriteBackupSave(old.data()));
  // A file-size limit makes the system write stop part way, as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<unsigned char> fresh(kImageSize, 7);
  bool written = Oz3::WriteBackupSave(fresh.data());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(oztest::ReadBytes("Oz3_Backup_Save.dat"), old);
  EXPECT_FALSE(std::filesystem::exists("Oz3_Backup_Save.dat.tmp"));
}

}  // namespace
