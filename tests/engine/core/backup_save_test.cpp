#include "engine/core/backup_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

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

TEST_F(BackupSaveTest, MissingOrShortImageIsNotRead) {
  std::vector<unsigned char> buffer(kImageSize, 0xAB);
  EXPECT_FALSE(Oz3::ReadBackupSave(buffer.data()));
  oztest::WriteBytes("Oz3_Backup_Save.dat", oztest::PatternBytes(kImageSize - 1));
  EXPECT_FALSE(Oz3::ReadBackupSave(buffer.data()));
  // The caller's buffer is left exactly as it was.
  EXPECT_EQ(buffer, std::vector<unsigned char>(kImageSize, 0xAB));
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
