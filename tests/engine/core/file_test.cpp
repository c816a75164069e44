#include "engine/core/file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <ctime>
#include <cerrno>
#include <vector>
#include <string>
#include <filesystem>

#include "tests/support/odd_names.h"
#include "tests/support/temp_dir.h"

namespace {

using oztest::PatternBytes;
using oztest::ReadBytes;
using oztest::WriteBytes;

class FileTest : public testing::Test {
 protected:
  std::unique_ptr<Oz3::IFile> OpenWith(const std::vector<unsigned char>& bytes, const char* mode = "r") {
    WriteBytes(path_, bytes);
    return Oz3::GetFileSystem().Open(path_, mode);
  }
  oztest::TempDir dir_;
  std::string path_ = dir_.file("data.bin");
};

TEST_F(FileTest, ReadAheadServesSmallReadsAcrossTheBufferEdge) {
  const auto bytes = PatternBytes(5000);
  auto f = OpenWith(bytes);
  ASSERT_TRUE(f);
  std::vector<unsigned char> out(4110);
  EXPECT_EQ(f->Read(out.data(), 10), 10u);
  EXPECT_EQ(f->Read(out.data() + 10, 4090), 4090u);
  EXPECT_EQ(f->Read(out.data() + 4100, 10), 10u);
  EXPECT_EQ(f->Tell(), 4110u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
}

TEST_F(FileTest, SmallReadsComeFromTheReadAhead) {
  auto f = OpenWith(PatternBytes(8192));
  unsigned char first[10], second[10];
  f->Read(first, 10);
  // Change the bytes on disk behind the open file: the next small read is still served
  // from the 4096 bytes read ahead, a read past them sees the change.
  {
    auto writer = Oz3::GetFileSystem().Open(path_, "w");
    std::vector<unsigned char> ones(8192, 1);
    writer->Write(ones.data(), ones.size());
  }
  f->Read(second, 10);
  EXPECT_EQ(second[0], 10);
  f->Seek(4096);
  f->Read(second, 10);
  EXPECT_EQ(second[0], 1);
}

TEST_F(FileTest, ReadingPastTheEnd) {
  auto f = OpenWith(PatternBytes(100));
  std::vector<unsigned char> out(10000);
  EXPECT_EQ(f->Read(out.data(), 150), 100u);
  EXPECT_EQ(f->Read(out.data(), 10), 0u);
  f->Seek(0);
  EXPECT_EQ(f->Read(out.data(), 10000), 100u);  // the direct path
  EXPECT_EQ(f->Tell(), 100u);
}

TEST_F(FileTest, SeekAfterPartialReadAheadStartsExactly) {
  const auto bytes = PatternBytes(6000);
  auto f = OpenWith(bytes);
  unsigned char out[8];
  f->Read(out, 3);
  ASSERT_TRUE(f->Seek(1000));
  f->Read(out, 8);
  EXPECT_EQ(out[0], bytes[1000]);
  ASSERT_TRUE(f->Seek(5));
  f->Read(out, 8);
  EXPECT_EQ(out[0], bytes[5]);
  EXPECT_EQ(f->Tell(), 13u);
}

TEST_F(FileTest, LargeReadsGoStraightToTheCaller) {
  const auto bytes = PatternBytes(3 * 4096 + 17);
  auto f = OpenWith(bytes);
  std::vector<unsigned char> out(bytes.size());
  EXPECT_EQ(f->Read(out.data(), 5), 5u);
  // 4091 bytes are still read ahead; the rest arrives directly.
  EXPECT_EQ(f->Read(out.data() + 5, bytes.size() - 5), bytes.size() - 5);
  EXPECT_EQ(out, bytes);
}

TEST_F(FileTest, SmallWritesAreBufferedAndKeptInOrder) {
  auto f = OpenWith({}, "w");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Write("abc", 3), 3u);
  EXPECT_EQ(f->Write("def", 3), 3u);
  EXPECT_EQ(f->GetSize(), 0u);  // still pending
  EXPECT_EQ(f->Tell(), 6u);
  f.reset();
  const auto written = ReadBytes(path_);
  EXPECT_EQ(std::string(written.begin(), written.end()), "abcdef");
}

TEST_F(FileTest, WriteOverFourKilobytesGoesStraightToTheFile) {
  auto f = OpenWith({}, "w");
  f->Write("xy", 2);
  const auto big = PatternBytes(4097);
  EXPECT_EQ(f->Write(big.data(), big.size()), 4097u);
  EXPECT_EQ(f->GetSize(), 4099u);  // pending bytes first, then the direct write
  EXPECT_EQ(f->Tell(), 4099u);
  f->Write("z", 1);
  EXPECT_EQ(f->GetSize(), 4099u);
  f.reset();
  const auto written = ReadBytes(path_);
  ASSERT_EQ(written.size(), 4100u);
  EXPECT_EQ(written[0], 'x');
  EXPECT_EQ(written[2], big[0]);
  EXPECT_EQ(written[4099], 'z');
}

TEST_F(FileTest, WriteAfterReadLandsAtTheLogicalPosition) {
  auto f = OpenWith(PatternBytes(50), "w");
  unsigned char out[10];
  f->Read(out, 10);  // reads ahead to the end
  f->Write("!!", 2);
  f->Read(out, 3);  // flushes the write, then continues after it
  EXPECT_EQ(out[0], 12);
  f.reset();
  const auto written = ReadBytes(path_);
  ASSERT_EQ(written.size(), 50u);
  EXPECT_EQ(written[9], 9);
  EXPECT_EQ(written[10], '!');
  EXPECT_EQ(written[11], '!');
  EXPECT_EQ(written[12], 12);
}

TEST_F(FileTest, ReadWriteModeCreatesButNeverTruncates) {
  WriteBytes(path_, PatternBytes(20));
  {
    auto f = Oz3::GetFileSystem().Open(path_, "w");
    EXPECT_EQ(f->GetCaps(), Oz3::IFile::kSeekable | Oz3::IFile::kWritable);
    f->Write("A", 1);
  }
  EXPECT_EQ(ReadBytes(path_).size(), 20u);
  const std::string fresh = dir_.file("fresh.bin");
  EXPECT_TRUE(Oz3::GetFileSystem().Open(fresh, "w"));
  EXPECT_TRUE(Oz3::FileExists(fresh));
}

TEST_F(FileTest, ModeTextsAndCapabilities) {
  WriteBytes(path_, {1});
  auto& fs = Oz3::GetFileSystem();
  auto r = fs.Open(path_, "rb");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetCaps(), Oz3::IFile::kSeekable | Oz3::IFile::kReadable);
  EXPECT_EQ(r->GetPath(), path_);
  EXPECT_FALSE(fs.Open(path_, "a"));
  EXPECT_FALSE(fs.Open(path_, ""));
  EXPECT_FALSE(fs.Open(dir_.file("missing"), "r"));
  Oz3::File none(path_, 8);  // neither read nor read-write
  EXPECT_EQ(none.GetCaps(), 0u);
  EXPECT_EQ(none.GetModificationTime(), 0u);
}

TEST_F(FileTest, CloneContinuesAtThePosition) {
  const auto bytes = PatternBytes(300);
  auto f = OpenWith(bytes);
  unsigned char out[100];
  f->Read(out, 100);
  auto c = f->Clone();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Tell(), 100u);
  c->Read(out, 1);
  EXPECT_EQ(out[0], bytes[100]);
  Oz3::File closed(dir_.file("missing"), 2);
  EXPECT_EQ(closed.Clone()->GetCaps(), 0u);
}

TEST_F(FileTest, ModificationTimeCountsFrom1601) {
  auto f = OpenWith({1, 2});
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(f->GetModificationTime(), static_cast<uint64_t>(st.st_mtime) + 11644473600ull);
}

TEST_F(FileTest, WholeFileHelpers) {
  const auto bytes = PatternBytes(1000);
  WriteBytes(path_, bytes);
  EXPECT_EQ(Oz3::GetFileSize(path_), 1000);
  EXPECT_EQ(Oz3::GetFileSize(dir_.file("missing")), -1);
  unsigned char out[4] = {};
  EXPECT_TRUE(Oz3::ReadFileAt(path_, out, 4, 500));
  EXPECT_EQ(out[0], bytes[500]);
  EXPECT_FALSE(Oz3::ReadFileAt(dir_.file("missing"), out, 4, 0));
}

// A position the system refuses (beyond the largest file offset) leaves the file where it
// was: the next read continues from there and Tell says so.
TEST_F(FileTest, RefusedSeekKeepsThePosition) {
  const auto bytes = PatternBytes(100);
  auto f = OpenWith(bytes);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->Seek(uint64_t{1} << 63));
  EXPECT_EQ(f->Tell(), 0u);
  unsigned char out[5];
  ASSERT_EQ(f->Read(out, 5), 5u);  // reads ahead to the end of the file
  EXPECT_EQ(out[0], bytes[0]);
  EXPECT_FALSE(f->Seek(~uint64_t{0}));
  EXPECT_EQ(f->Tell(), 5u);
  ASSERT_EQ(f->Read(out, 5), 5u);
  EXPECT_EQ(out[0], bytes[5]);
  EXPECT_EQ(f->Tell(), 10u);
  // A negative offset is refused too: nothing is read from the start in its place.
  unsigned char at[4] = {1, 2, 3, 4};
  EXPECT_FALSE(Oz3::ReadFileAt(path_, at, 4, -2));
  EXPECT_EQ(at[0], 1);
}

// The file may grow to limit bytes; writes beyond fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    small.rlim_cur = limit;
    ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  bool ok = false;

 private:
  struct rlimit saved_;
  void (*previous_)(int);
};

// Buffered bytes that cannot be written are not reported as written: the write that
// fills the buffer counts only its own bytes that reached the file, a seek that has to
// flush them fails, and the position goes back to where the file's data ends.
TEST_F(FileTest, FailedBufferedWritesAreReported) {
  auto f = OpenWith({}, "w");
  ASSERT_TRUE(f);
  const auto bytes = PatternBytes(6000);
  {
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.ok);
    EXPECT_EQ(f->Write(bytes.data(), 3000), 3000u);  // still in the buffer
    EXPECT_EQ(f->Write(bytes.data() + 3000, 2000), 0u);  // the full buffer stops at 1000
    EXPECT_EQ(f->Tell(), 1000u);
    EXPECT_EQ(f->Write(bytes.data() + 1000, 100), 100u);
    EXPECT_FALSE(f->Seek(0));
    EXPECT_EQ(f->Tell(), 1000u);
    // A direct write says how much of it arrived.
    EXPECT_EQ(f->Write(bytes.data(), 4097), 0u);
  }
  EXPECT_EQ(f->GetSize(), 1000u);
  f.reset();
  const auto written = ReadBytes(path_);
  EXPECT_EQ(written, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 1000));
}

// A file opened for reading accepts no bytes, rather than buffering them to lose them.
TEST_F(FileTest, AFileOpenedForReadingTakesNoWrites) {
  const auto bytes = PatternBytes(100);
  auto f = OpenWith(bytes);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Write("abc", 3), 0u);
  EXPECT_EQ(f->Tell(), 0u);
  unsigned char out[3];
  ASSERT_EQ(f->Read(out, 3), 3u);
  EXPECT_EQ(out[0], bytes[0]);
}

TEST_F(FileTest, AFolderIsNotAFile) {
  EXPECT_FALSE(Oz3::FileExists(dir_.path().string()));
  EXPECT_EQ(Oz3::GetFileSize(dir_.path().string()), -1);
  EXPECT_FALSE(Oz3::GetFileSystem().Open(dir_.path().string(), "r"));
}

// Whatever stands at a name that is not a regular file is not opened as one, and the open
// never waits on it: a FIFO nobody writes to, a socket, a device, links to nothing and to
// themselves, in both modes. A link to a regular file still opens (data trees are linked in).
TEST_F(FileTest, NamesThatAreNotFilesOpenAtOnceAndNotAsFiles) {
  const std::string fifo = dir_.file("fifo"), socket = dir_.file("socket");
  ASSERT_TRUE(oztest::MakeFifo(fifo));
  ASSERT_TRUE(oztest::MakeSocketName(socket));
  ASSERT_EQ(symlink("nowhere", dir_.file("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", dir_.file("loop").c_str()), 0);
  ASSERT_EQ(symlink("fifo", dir_.file("to_fifo").c_str()), 0);
  for (const std::string name : {"fifo", "to_fifo", "socket", "dangling", "loop", "/dev/null"}) {
    SCOPED_TRACE(name);
    const std::string path = name[0] == '/' ? name : dir_.file(name);
    bool exists = true, opened = true, openedForWriting = true;
    int32_t size = 0;
    EXPECT_TRUE(oztest::ReturnsWithoutWaiting(
        [&] {
          exists = Oz3::FileExists(path);
          size = Oz3::GetFileSize(path);
          opened = Oz3::GetFileSystem().Open(path, "r") != nullptr;
          openedForWriting = Oz3::GetFileSystem().Open(path, "w") != nullptr;
        },
        {fifo}));
    EXPECT_FALSE(exists);
    EXPECT_EQ(size, -1);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(openedForWriting);
  }
  EXPECT_TRUE(oztest::IsFifo(fifo));

  WriteBytes(path_, PatternBytes(10));
  ASSERT_EQ(symlink("data.bin", dir_.file("to_data").c_str()), 0);
  EXPECT_EQ(Oz3::GetFileSize(dir_.file("to_data")), 10);
}

// A name that is a symbolic link keeps it: the file at the end of its links is replaced,
// by way of a fresh file beside it in its own folder, and nothing is left behind.
TEST_F(FileTest, AReplaceThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  namespace fs = std::filesystem;
  const std::string far = dir_.file("far");
  const std::string near = dir_.file("near");
  const struct Case {
    const char* what;
    // The link's text at near/save.dat, and the links in between.
    std::string link;
    std::vector<std::pair<std::string, std::string>> between;
  } cases[] = {
      {"a link to a file in another folder", far + "/save.dat", {}},
      {"a relative link", "../far/save.dat", {}},
      {"a link to a link", "hop", {{near + "/hop", far + "/save.dat"}}},
      {"three links, relative each from its own folder", "../far/one",
       {{far + "/one", "two"}, {far + "/two", "save.dat"}}},
  };
  const auto old = PatternBytes(100);
  const auto fresh = PatternBytes(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(far);
    fs::remove_all(near);
    fs::create_directories(far);
    fs::create_directories(near);
    WriteBytes(far + "/save.dat", old);
    const std::string name = near + "/save.dat";
    fs::create_symlink(c.link, name);
    for (const auto& [at, to] : c.between) fs::create_symlink(to, at);

    std::string failed;
    ASSERT_TRUE(Oz3::ReplaceFile(name, fresh.data(), fresh.size(), &failed)) << failed;
    EXPECT_EQ(ReadBytes(far + "/save.dat"), fresh);
    ASSERT_TRUE(fs::is_symlink(name));
    EXPECT_EQ(fs::read_symlink(name).string(), c.link);
    for (const auto& [at, to] : c.between) EXPECT_EQ(fs::read_symlink(at).string(), to);
    EXPECT_EQ(fs::symlink_status(far + "/save.dat").type(), fs::file_type::regular);
    EXPECT_FALSE(fs::exists(fs::symlink_status(name + ".tmp")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(far + "/save.dat.tmp")));
    // A second write goes the same way.
    ASSERT_TRUE(Oz3::ReplaceFile(name, old.data(), old.size()));
    EXPECT_EQ(ReadBytes(far + "/save.dat"), old);
    EXPECT_TRUE(fs::is_symlink(name));
  }
}

// Links that lead nowhere (a disk that is not there, a file gone, a loop) make the write
// fail with the name that was not reached; the link stays and nothing is made anywhere.
TEST_F(FileTest, AReplaceThroughALinkThatLeadsNowhereFailsAndMakesNothing) {
  namespace fs = std::filesystem;
  const std::string name = dir_.file("save.dat");
  const std::string disk = dir_.file("disk");
  const struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name first
    int error;
    std::string failedName;
  } cases[] = {
      {"a disk that is not there", {{name, disk + "/save.dat"}}, ENOENT, disk + "/save.dat"},
      {"a file gone from its folder", {{name, "save2.dat"}}, ENOENT, dir_.file("save2.dat")},
      {"a link to a link to nothing", {{name, "hop"}, {dir_.file("hop"), disk + "/x"}}, ENOENT,
       disk + "/x"},
      {"a link to itself", {{name, "save.dat"}}, ELOOP, name},
      {"two links in a loop", {{name, "hop"}, {dir_.file("hop"), "save.dat"}}, ELOOP, name},
  };
  const auto bytes = PatternBytes(50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    for (const auto& [at, to] : c.links) fs::create_symlink(to, at);
    std::string failed;
    errno = 0;
    EXPECT_FALSE(Oz3::ReplaceFile(name, bytes.data(), bytes.size(), &failed));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(failed, c.failedName);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      ++entries;
      EXPECT_TRUE(fs::is_symlink(entry.symlink_status())) << entry.path();
    }
    EXPECT_EQ(entries, c.links.size());
    EXPECT_EQ(fs::read_symlink(name).string(), c.links.front().second);
    EXPECT_FALSE(fs::exists(disk));
  }
}

// A failed replace names the file that failed: the temporary one when it cannot be made.
TEST_F(FileTest, AFailedReplaceNamesTheFileItFailedOn) {
  namespace fs = std::filesystem;
  const std::string name = dir_.file("save.dat");
  fs::create_directory(name + ".tmp");
  std::string failed;
  const auto bytes = PatternBytes(10);
  EXPECT_FALSE(Oz3::ReplaceFile(name, bytes.data(), bytes.size(), &failed));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(failed, name + ".tmp");
  fs::remove(name + ".tmp");
  // The rename over a folder at the name itself.
  fs::create_directory(name);
  fs::create_directory(name + "/inside");
  EXPECT_FALSE(Oz3::ReplaceFile(name, bytes.data(), bytes.size(), &failed));
  EXPECT_EQ(failed, name);
  EXPECT_FALSE(fs::exists(name + ".tmp"));
}

}  // namespace
