// The log of files that did not open: one line per failed open, appended, only while
// OZ_LOG_MISSING_FILES names a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/backup_save.h"
#include "engine/core/file.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MissingFilesLog : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv(Oz3::kMissingFilesLogVariable, log_.c_str(), 1), 0);
    oztest::WriteBytes(present_, {1, 2, 3});
    std::filesystem::create_directory(dir_.file("folder"));
  }
  void TearDown() override { unsetenv(Oz3::kMissingFilesLogVariable); }

  oztest::TempDir dir_;
  std::string log_ = dir_.file("missing.txt");
  std::string present_ = dir_.file("present.bin");
};

TEST_F(MissingFilesLog, EveryFailedOpenIsOneLineAndOpenedFilesNone) {
  const std::string missing = dir_.file("absent.bin"), folder = dir_.file("folder");
  const std::string noFolder = dir_.file("no/such/folder/file.bin");
  unsigned char byte = 0;
  EXPECT_TRUE(Oz3::GetFileSystem().Open(present_, "r"));
  EXPECT_TRUE(Oz3::FileExists(present_));
  EXPECT_FALSE(Oz3::GetFileSystem().Open(missing, "r"));
  EXPECT_FALSE(Oz3::FileExists(folder));          // a folder is not a file
  EXPECT_EQ(Oz3::GetFileSize(missing), -1);
  EXPECT_FALSE(Oz3::ReadFileAt(noFolder, &byte, 1, 0));
  EXPECT_FALSE(Oz3::GetFileSystem().Open(noFolder, "w"));  // cannot be created
  EXPECT_EQ(Lines(log_), (std::vector<std::string>{missing, folder, missing, noFolder, noFolder}));
}

TEST_F(MissingFilesLog, LinesAreAppendedToWhatTheLogHolds) {
  { std::ofstream(log_) << "earlier run\n"; }
  EXPECT_FALSE(Oz3::FileExists("relative/absent.txt"));
  // A reader outside the file layer logs its own failed open; its reason stays in errno.
  errno = ENOENT;
  Oz3::LogMissingFile("Data/maps/absent.map");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Lines(log_), (std::vector<std::string>{"earlier run", "relative/absent.txt",
                                                   "Data/maps/absent.map"}));
}

TEST_F(MissingFilesLog, TheSaveImageOfAFirstStartIsLogged) {
  oztest::ScopedWorkingDir cwd(dir_.path());
  std::vector<unsigned char> image(Oz3::GetBackupSaveSize());
  EXPECT_TRUE(Oz3::IsFirstStart());
  EXPECT_FALSE(Oz3::ReadBackupSave(image.data()));
  EXPECT_EQ(Lines(log_), (std::vector<std::string>{Oz3::kBackupSaveFileName, Oz3::kBackupSaveFileName}));
  // Once written, the image opens and adds nothing.
  ASSERT_TRUE(Oz3::WriteBackupSave(image.data()));
  EXPECT_FALSE(Oz3::IsFirstStart());
  EXPECT_TRUE(Oz3::ReadBackupSave(image.data()));
  EXPECT_EQ(Lines(log_).size(), 2u);
}

TEST_F(MissingFilesLog, NothingIsWrittenUnlessTheVariableNamesAFile) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value) setenv(Oz3::kMissingFilesLogVariable, value, 1);
    else unsetenv(Oz3::kMissingFilesLogVariable);
    EXPECT_FALSE(Oz3::FileExists(dir_.file("absent.bin")));
    EXPECT_FALSE(std::filesystem::exists(log_)) << (value ? "empty" : "unset");
  }
  // A log that cannot be opened costs the reader nothing.
  setenv(Oz3::kMissingFilesLogVariable, dir_.file("no/folder/log.txt").c_str(), 1);
  EXPECT_FALSE(Oz3::FileExists(dir_.file("absent.bin")));
  EXPECT_TRUE(Oz3::FileExists(present_));
}

}  // namespace
