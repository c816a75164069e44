#include "engine/core/backup_save.h"
#include "engine/core/file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/as_player.h"
#include "tests/support/odd_names.h"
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

// A start that stops takes back only the empty image a first start made: not a save that
// stood before this process, nor one it wrote again since.
TEST_F(BackupSaveTest, AStopDiscardsOnlyAFirstStartsOneImage) {
  const struct {
    const char* what;
    bool stoodBefore;
    int writes;
    bool kept;
  } cases[] = {
      {"nothing stood, one write", false, 1, false},
      {"nothing stood, two writes", false, 2, true},
      {"a save stood, one write", true, 1, true},
      {"nothing written", true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("Oz3_Backup_Save.dat");
    const auto image = oztest::PatternBytes(kImageSize);
    // Each case in a process of its own: the writes counted are the process's.
    EXPECT_EXIT(
        {
          if (c.stoodBefore) {
            std::FILE* f = std::fopen("Oz3_Backup_Save.dat", "wb");
            std::fwrite(image.data(), 1, image.size(), f);
            std::fclose(f);
          }
          for (int i = 0; i < c.writes; ++i)
            if (!Oz3::WriteBackupSave(image.data())) _exit(3);
          Oz3::DiscardFirstStartBackupSave();
          _exit(std::filesystem::exists("Oz3_Backup_Save.dat") ? 1 : 0);
        },
        testing::ExitedWithCode(c.kept ? 1 : 0), "");
  }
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

  // A link to itself does not open, but it stands there (no first start): the link goes
  // to the next name, the earlier file stays.
  fs::create_symlink("Oz3_Backup_Save.dat", "Oz3_Backup_Save.dat");
  EXPECT_FALSE(Oz3::IsFirstStart());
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

// Whatever stands at the image's name but is no regular file makes no first start, does
// not read, and never makes either wait: a FIFO nobody writes to, a socket, a link to
// nothing, a link to a FIFO. It is set aside as it is.
TEST_F(BackupSaveTest, NamesThatAreNotFilesAreImagesThatDoNotReadAndNothingWaits) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"fifo", [] { return oztest::MakeFifo("Oz3_Backup_Save.dat"); }},
      {"socket", [] { return oztest::MakeSocketName("Oz3_Backup_Save.dat"); }},
      {"dangling link", [] { return symlink("/no/such/drive/save", "Oz3_Backup_Save.dat") == 0; }},
      {"link to a fifo",
       [] {
         return oztest::MakeFifo("elsewhere") && symlink("elsewhere", "Oz3_Backup_Save.dat") == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("Oz3_Backup_Save.dat");
    fs::remove_all("Oz3_Backup_Save.dat.bad");
    fs::remove_all("elsewhere");
    ASSERT_TRUE(c.make());
    const fs::file_type kind = fs::symlink_status("Oz3_Backup_Save.dat").type();
    bool first = true, read = true;
    std::vector<unsigned char> buffer(kImageSize, 0xAB);
    EXPECT_TRUE(oztest::ReturnsWithoutWaiting(
        [&] {
          first = Oz3::IsFirstStart();
          read = Oz3::ReadBackupSave(buffer.data());
        },
        {"Oz3_Backup_Save.dat", "elsewhere"}));
    EXPECT_FALSE(first);
    EXPECT_FALSE(read);
    EXPECT_EQ(buffer, std::vector<unsigned char>(kImageSize, 0xAB));
    std::string keptAs;
    EXPECT_EQ(Oz3::SetBackupSaveAside(&keptAs), Oz3::SetAside::kKept);
    EXPECT_EQ(fs::symlink_status(keptAs).type(), kind);
  }
  fs::remove_all("Oz3_Backup_Save.dat.bad");
  EXPECT_TRUE(Oz3::IsFirstStart());
}

// The temporary file is made fresh: a FIFO, a socket or a link standing at its name is
// removed, never opened, followed or written through (the file a link points to, outside
// the folder, keeps its bytes), and the image is a regular file, not a link. A folder
// there makes the write fail at once, saying why, and keeps the old image.
TEST_F(BackupSaveTest, TheTemporaryFileIsMadeFreshWhateverStoodAtItsName) {
  namespace fs = std::filesystem;
  oztest::TempDir outside;
  const std::string target = outside.file("someone_elses.txt");
  const std::vector<unsigned char> theirs = oztest::PatternBytes(330);
  const std::string temp = "Oz3_Backup_Save.dat.tmp";
  struct Case {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"fifo", [&] { return oztest::MakeFifo(temp); }},
      {"socket", [&] { return oztest::MakeSocketName(temp); }},
      {"link to a file", [&] { return symlink(target.c_str(), temp.c_str()) == 0; }},
      {"link to nothing",
       [&] { return symlink(outside.file("made_through_the_link").c_str(), temp.c_str()) == 0; }},
      {"link to a fifo",
       [&] {
         return oztest::MakeFifo(outside.file("fifo")) &&
                symlink(outside.file("fifo").c_str(), temp.c_str()) == 0;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(outside.file("fifo"));
    oztest::WriteBytes(target, theirs);
    ASSERT_TRUE(c.make());
    const std::vector<unsigned char> image(kImageSize, static_cast<unsigned char>(++n));
    bool written = false;
    EXPECT_TRUE(oztest::ReturnsWithoutWaiting([&] { written = Oz3::WriteBackupSave(image.data()); },
                                              {temp, outside.file("fifo")}));
    EXPECT_TRUE(written);
    EXPECT_EQ(fs::symlink_status("Oz3_Backup_Save.dat").type(), fs::file_type::regular);
    EXPECT_EQ(oztest::ReadBytes("Oz3_Backup_Save.dat"), image);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    EXPECT_EQ(oztest::ReadBytes(target), theirs);
    EXPECT_FALSE(fs::exists(outside.file("made_through_the_link")));
  }

  const std::vector<unsigned char> kept = oztest::ReadBytes("Oz3_Backup_Save.dat");
  fs::create_directory(temp);
  oztest::WriteBytes(temp + "/inside", theirs);
  errno = 0;
  const std::vector<unsigned char> fresh(kImageSize, 7);
  EXPECT_FALSE(Oz3::WriteBackupSave(fresh.data()));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(oztest::ReadBytes("Oz3_Backup_Save.dat"), kept);
  EXPECT_EQ(oztest::ReadBytes(temp + "/inside"), theirs);
}

// The working folder removed while the game holds it stays the game's: no other copy
// took it, so the save is not turned away as another copy's; it fails as a write does
// (nothing can be made in a removed folder), and the other copy that starts in a new
// folder of the same name takes that one. A folder moved elsewhere goes on taking saves.
TEST_F(BackupSaveTest, AFolderRemovedOrMovedWhileHeldIsStillThisProcesssOwn) {
  namespace fs = std::filesystem;
  oztest::TempDir parent;
  const std::string folder = parent.file("game");
  fs::create_directory(folder);
  const auto image = oztest::PatternBytes(kImageSize);
  {
    oztest::ScopedWorkingDir inside{folder};
    ASSERT_TRUE(Oz3::IsBackupSaveAccessible());
    ASSERT_TRUE(Oz3::WriteBackupSave(image.data()));
    fs::rename(folder, parent.file("moved"));
    EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
    EXPECT_TRUE(Oz3::WriteBackupSave(image.data()));
    EXPECT_EQ(oztest::ReadBytes(parent.file("moved/Oz3_Backup_Save.dat")), image);

    fs::remove_all(parent.file("moved"));
    EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
    EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
    errno = 0;
    EXPECT_FALSE(Oz3::WriteBackupSave(image.data()));
    EXPECT_EQ(errno, ENOENT);
    // A new folder at the old name is not this one: another copy may take it.
    fs::create_directory(folder);
    EXPECT_EQ(Oz3::PathLock(folder).state(), Oz3::PathLock::State::kHeld);
  }
}

// The lock is let go of on request, and taken again by the next question. A child forked
// while it was held (as a message box's is) keeps a copy of its descriptor and lives on
// after the process that took it has gone; once that process let go, the folder is free
// all the same.
TEST_F(BackupSaveTest, TheLockGoesOnReleaseEvenWithAForkedChildLeftBehind) {
  ASSERT_TRUE(Oz3::IsBackupSaveAccessible());
  Oz3::ReleaseBackupSaveLock();
  {
    const Oz3::PathLock other(".");
    EXPECT_EQ(other.state(), Oz3::PathLock::State::kHeld);
    EXPECT_FALSE(Oz3::IsBackupSaveAccessible());
  }
  EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
  Oz3::ReleaseBackupSaveLock();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Takes the folder, leaves a child that outlives it, lets go and goes.
    if (!Oz3::IsBackupSaveAccessible()) _exit(2);
    const pid_t child = fork();
    if (child == 0) {
      for (;;) pause();
    }
    Oz3::ReleaseBackupSaveLock();
    if (write(ready[1], &child, sizeof child) != sizeof child) _exit(3);
    _exit(0);
  }
  close(ready[1]);
  pid_t child = -1;
  const bool told = read(ready[0], &child, sizeof child) == sizeof child;
  close(ready[0]);
  int status = -1;
  waitpid(holder, &status, 0);
  ASSERT_TRUE(told);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kill(child, 0), 0) << "the child lives on";
  EXPECT_EQ(Oz3::PathLock(".").state(), Oz3::PathLock::State::kHeld);
  EXPECT_TRUE(Oz3::IsBackupSaveAccessible());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A save kept elsewhere through a link: written where the link leads, the link kept. Links
// that lead nowhere are told apart from a name that holds nothing or holds a file.
TEST_F(BackupSaveTest, ASaveThroughALinkIsWrittenWhereItLeadsAndALinkToNowhereIsTold) {
  namespace fs = std::filesystem;
  const struct Case {
    const char* what;
    std::function<void()> make;
    bool unreachable;
    std::string target;  // the name not reached
  } cases[] = {
      {"nothing", [] {}, false, ""},
      {"a file", [] { oztest::WriteBytes("Oz3_Backup_Save.dat", {1}); }, false, ""},
      {"a link to a file",
       [] {
         fs::create_directory("other");
         oztest::WriteBytes("other/save", {1});
         fs::create_symlink("other/save", "Oz3_Backup_Save.dat");
       },
       false, ""},
      {"a link to a disk that is not there",
       [] { fs::create_symlink("/no/such/disk/save", "Oz3_Backup_Save.dat"); }, true,
       "/no/such/disk/save"},
      {"a link to itself", [] { fs::create_symlink("Oz3_Backup_Save.dat", "Oz3_Backup_Save.dat"); },
       true, "Oz3_Backup_Save.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    c.make();
    std::string target;
    int error = 0;
    EXPECT_EQ(Oz3::IsBackupSaveUnreachable(&target, &error), c.unreachable);
    EXPECT_EQ(target, c.target);
    if (c.unreachable) {
      EXPECT_NE(error, 0);
      const auto image = oztest::PatternBytes(kImageSize);
      EXPECT_FALSE(Oz3::WriteBackupSave(image.data()));
      EXPECT_TRUE(fs::is_symlink("Oz3_Backup_Save.dat"));
    }
  }
  // Written through the link to a file: the file there holds the image, the link stays.
  const auto image = oztest::PatternBytes(kImageSize);
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  fs::create_directory("other");
  oztest::WriteBytes("other/save", {1});
  fs::create_symlink("other/save", "Oz3_Backup_Save.dat");
  ASSERT_TRUE(Oz3::WriteBackupSave(image.data()));
  EXPECT_TRUE(fs::is_symlink("Oz3_Backup_Save.dat"));
  EXPECT_EQ(oztest::ReadBytes("other/save"), image);
  std::vector<unsigned char> back(kImageSize);
  EXPECT_TRUE(Oz3::ReadBackupSave(back.data()));
  EXPECT_EQ(back, image);
}

// A folder its player may write and search but not list (mode 0333) opens for no one, so
// its lock cannot be the folder's own: the lock file in it stands in, and a second copy is
// kept out all the same. Where no lock at all can be taken, this copy does not hold the
// folder either. A lock file left by such a copy keeps copies that can list the folder out.
TEST_F(BackupSaveTest, AFolderThatCannotBeListedIsStillHeldByOneCopyAtATime) {
  namespace fs = std::filesystem;
  using Hold = Oz3::FolderHold;
  const struct Case {
    const char* what;
    std::function<void()> make;  // in the folder, before its mode is set
    fs::perms mode;
    Hold first, second;
  } cases[] = {
      {"write and search only", [] {}, fs::perms(0333), Hold::kHeld, Hold::kHeldElsewhere},
      {"a folder at the lock file's name",
       [] { fs::create_directory(Oz3::kBackupSaveLockFileName); }, fs::perms(0333),
       Hold::kNoLock, Hold::kNoLock},
      {"a link at the lock file's name",
       [] { fs::create_symlink("elsewhere", Oz3::kBackupSaveLockFileName); }, fs::perms(0333),
       Hold::kNoLock, Hold::kNoLock},
      {"search only", [] {}, fs::perms(0111), Hold::kNoLock, Hold::kNoLock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oztest::TempDir folder;
    {
      oztest::ScopedWorkingDir in{folder.path()};
      c.make();
    }
    const std::string path = folder.path().string();
    const std::string wrong = oztest::AsPlayer(path, [&](std::string& wrong) {
      fs::permissions(".", c.mode);
      int error = 0;
      if (Oz3::HoldBackupSaveFolder(&error) != c.first) wrong += "first copy; ";
      if (Oz3::IsBackupSaveAccessible() != (c.first == Hold::kHeld)) wrong += "accessible; ";
      if (c.first == Hold::kNoLock && error == 0) wrong += "no reason; ";
      // A second copy: its own open of the lock.
      const Oz3::PathLock second(".", Oz3::kBackupSaveLockFileName);
      const Hold got = second.state() == Oz3::PathLock::State::kHeld          ? Hold::kHeld
                       : second.state() == Oz3::PathLock::State::kHeldElsewhere ? Hold::kHeldElsewhere
                                                                               : Hold::kNoLock;
      if (got != c.second) wrong += "second copy; ";
      fs::permissions(".", fs::perms(0755));
    });
    EXPECT_EQ(wrong, "");
  }

  // The lock file such a copy left, in a folder that lists again: a copy that could not
  // list it may still hold it, so it is locked with the folder.
  oztest::WriteBytes(Oz3::kBackupSaveLockFileName, {});
  {
    const Oz3::PathLock other(Oz3::kBackupSaveLockFileName);
    ASSERT_EQ(other.state(), Oz3::PathLock::State::kHeld);
    EXPECT_EQ(Oz3::HoldBackupSaveFolder(), Hold::kHeldElsewhere);
  }
  EXPECT_EQ(Oz3::HoldBackupSaveFolder(), Hold::kHeld);
  EXPECT_EQ(Oz3::PathLock(Oz3::kBackupSaveLockFileName).state(),
            Oz3::PathLock::State::kHeldElsewhere);
}

}  // namespace
