// The file layer over POSIX descriptors.
#include "engine/core/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Oz3 {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kEpochOffset = 11644473600ull;

// One system write of n bytes, resumed after interruptions and short writes.
int64_t WriteAll(int fd, const unsigned char* data, uint64_t n) {
  uint64_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return done > 0 ? static_cast<int64_t>(done) : -1;
    done += static_cast<uint64_t>(w);
  }
  return static_cast<int64_t>(done);
}

int64_t ReadSome(int fd, unsigned char* data, uint64_t n) {
  for (;;) {
    ssize_t r = ::read(fd, data, n);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

// The descriptor stays only when it is a regular file's, then without O_NONBLOCK; errno
// tells why not.
int KeepRegular(int fd) {
  struct stat st;
  const bool looked = ::fstat(fd, &st) == 0;
  if (!looked || !S_ISREG(st.st_mode)) {
    const int why = !looked ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    ::close(fd);
    errno = why;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

// An open of a FIFO waits for its other end, of a device it may do anything: names that
// are not regular files are turned down before the open where the name tells, and after
// it (opened without waiting) where the name changed in between.
int OpenWithoutWaiting(const std::string& path, int flags, bool followLinks) {
  struct stat st;
  const int looked = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (looked == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : S_ISLNK(st.st_mode) ? ELOOP : ENXIO;
    return -1;
  }
  if (!followLinks) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  return fd < 0 ? -1 : KeepRegular(fd);
}

}  // namespace

int OpenRegularFile(const std::string& path) { return OpenWithoutWaiting(path, O_RDONLY, true); }

std::FILE* OpenRegularFileStream(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    const int why = errno;
    ::close(fd);
    errno = why;
  }
  return stream;
}

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// As the system counts a loop.
constexpr int kMaxLinks = 40;

}  // namespace

bool ResolveLinks(const std::string& path, std::string* target) {
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat st;
    *target = at;
    if (::lstat(at.c_str(), &st) != 0) {
      // Nothing at the name itself: the write makes it. At the end of a link: it leads
      // nowhere (a disk that is not there).
      return links == 0;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    if (links == kMaxLinks) {
      *target = path;
      errno = ELOOP;
      return false;
    }
    char to[4096];
    const ssize_t n = ::readlink(at.c_str(), to, sizeof to);
    if (n < 0) return false;
    if (n == 0 || static_cast<size_t>(n) == sizeof to) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string next(to, static_cast<size_t>(n));
    at = next[0] == '/' || at.find('/') == std::string::npos ? next : FolderOf(at) + "/" + next;
  }
}

bool ReplaceFile(const std::string& path, const void* bytes, uint64_t count,
                 std::string* failedName) {
  // Resolved once: every step below works on the same file, beside it.
  std::string target;
  if (!ResolveLinks(path, &target)) {
    if (failedName) *failedName = target;
    return false;
  }
  const std::string temporary = target + ".tmp";
  if (failedName) *failedName = temporary;
  // The link itself goes, never what it points to; a folder stays (EISDIR).
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  // Should anything come back at the name in between, the write fails rather than use it.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const unsigned char*>(bytes), count) ==
            static_cast<int64_t>(count);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) {
    ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok && failedName) *failedName = target;
  }
  if (!ok) {
    // The caller reports why: the first step that failed, not the clean-up.
    const int why = errno;
    ::unlink(temporary.c_str());
    errno = why;
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void LogMissingFile(const std::string& path) {
  const char* log = std::getenv(kMissingFilesLogVariable);
  if (!log || !*log) return;
  // The caller may still look at why its own open failed.
  const int savedErrno = errno;
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // One write per line, so that lines of several threads do not mix.
    const std::string line = path + "\n";
    WriteAll(fd, reinterpret_cast<const unsigned char*>(line.data()), line.size());
    ::close(fd);
  }
  errno = savedErrno;
}

File::File(std::string path, uint32_t mode) : path_(std::move(path)), modeBits_(mode | 1) {
  int fd;
  if (mode & kModeRead) {
    fd = OpenRegularFile(path_);
  } else if (mode & kModeReadWrite) {
    // Created where the name stands, not where a link would lead.
    fd = OpenWithoutWaiting(path_, O_RDWR | O_CREAT, false);
  } else {
    return;
  }
  if (fd < 0) {
    LogMissingFile(path_);
    return;
  }
  fd_ = fd;
}

File::~File() {
  if (fd_ < 0) return;
  FlushPending();
  ::close(fd_);
}

uint32_t File::GetCaps() const { return fd_ < 0 ? 0 : modeBits_; }

bool File::SyncSystemPosition() {
  return ::lseek(fd_, static_cast<off_t>(position_), SEEK_SET) != static_cast<off_t>(-1);
}

bool File::FlushPending() {
  if (pending_ == 0) return true;
  // The pending bytes start at the system position and end at the logical one.
  const uint64_t start = position_ - pending_;
  const int64_t written = WriteAll(fd_, buffer_, pending_);
  const bool whole = written == static_cast<int64_t>(pending_);
  pending_ = 0;
  // What did not reach the file is gone: the next byte goes where the file's data ends.
  if (!whole) position_ = start + static_cast<uint64_t>(std::max<int64_t>(written, 0));
  return SyncSystemPosition() && whole;
}

uint64_t File::Read(void* out, uint64_t n) {
  if (fd_ < 0) return 0;
  auto* dst = static_cast<unsigned char*>(out);
  FlushPending();
  uint64_t total = 0;

  auto takeReadAhead = [&](uint64_t wanted) {
    uint64_t c = std::min(wanted, readCount_ - readIndex_);
    std::memcpy(dst + total, buffer_ + readIndex_, c);
    readIndex_ += c;
    position_ += c;
    total += c;
    if (readIndex_ == readCount_) readIndex_ = readCount_ = 0;
  };

  if (readCount_ > readIndex_) takeReadAhead(n);

  uint64_t wanted = n - total;
  if (wanted >= kBufferSize) {
    while (total < n) {
      uint64_t chunk = std::min(n - total, kMaxSystemRead);
      int64_t r = ReadSome(fd_, dst + total, chunk);
      if (r <= 0) break;
      position_ += static_cast<uint64_t>(r);
      total += static_cast<uint64_t>(r);
    }
  } else if (wanted > 0) {
    int64_t r = ReadSome(fd_, buffer_, kBufferSize);
    readIndex_ = 0;
    readCount_ = r > 0 ? static_cast<uint64_t>(r) : 0;
    if (readCount_ > 0) takeReadAhead(wanted);
  }
  return total;
}

uint64_t File::Write(const void* in, uint64_t n) {
  // A file opened for reading takes nothing: buffered, the bytes would be lost unseen.
  if (fd_ < 0 || !(modeBits_ & kModeReadWrite)) return 0;
  auto* src = static_cast<const unsigned char*>(in);
  // The system position ran ahead of the logical one by any read-ahead.
  readIndex_ = readCount_ = 0;
  if (pending_ == 0 && !SyncSystemPosition()) return 0;

  if (n > kBufferSize) {
    if (!FlushPending()) return 0;
    int64_t w = WriteAll(fd_, src, n);
    if (w <= 0) return 0;
    position_ += static_cast<uint64_t>(w);
    return static_cast<uint64_t>(w);
  }

  const uint64_t start = position_;
  uint64_t copied = 0;
  while (copied < n) {
    uint64_t c = std::min(n - copied, kBufferSize - pending_);
    std::memcpy(buffer_ + pending_, src + copied, c);
    pending_ += c;
    copied += c;
    position_ += c;
    // A full buffer that does not reach the file loses bytes: this call counts only its
    // own bytes that did (none when earlier bytes were lost with them).
    if (pending_ == kBufferSize && !FlushPending()) return position_ > start ? position_ - start : 0;
  }
  return n;
}

bool File::Seek(uint64_t position) {
  if (fd_ < 0) return false;
  readIndex_ = readCount_ = 0;
  if (!FlushPending()) return false;
  const uint64_t previous = position_;
  position_ = position;
  if (SyncSystemPosition()) return true;
  // Refused: the file stays where it was, and so does the system position (which any
  // read-ahead had moved on).
  position_ = previous;
  SyncSystemPosition();
  return false;
}

uint64_t File::GetSize() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t File::GetModificationTime() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_mtime) + kEpochOffset;
}

std::unique_ptr<IFile> File::Clone() {
  auto copy = std::make_unique<File>(path_, modeBits_);
  if (copy->GetCaps() != 0) copy->Seek(Tell());
  return copy;
}

namespace {

// A lock file opened for its lock only; never through a link, never waiting on a FIFO.
int OpenLockFile(const std::string& path, bool create) {
  const int fd = ::open(path.c_str(),
                        O_RDONLY | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                            O_CLOEXEC,
                        0644);
  return fd < 0 ? -1 : KeepRegular(fd);
}

}  // namespace

PathLock::PathLock(const std::string& path, const char* lockFile) : owner_(::getpid()) {
  // A folder opens for reading only; flock asks no more of either. Without waiting: the
  // name may stand for a FIFO.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  bool needFile = false;
  if (fd_ < 0) {
    // A folder that cannot be listed (write and search only) opens for no one: its lock
    // file stands in for it, made by the first copy there.
    error_ = errno;
    if (!lockFile || error_ != EACCES || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return;
    fileFd_ = OpenLockFile(path + "/" + lockFile, true);
    if (fileFd_ < 0) {
      error_ = errno;
      return;
    }
    needFile = true;
  } else {
    if (::fstat(fd_, &st) != 0) {
      error_ = errno;
      ::close(fd_);
      fd_ = -1;
      return;
    }
    // One left by a copy that could not list the folder: that copy may be running still.
    if (lockFile && S_ISDIR(st.st_mode)) fileFd_ = OpenLockFile(path + "/" + lockFile, false);
  }
  device_ = static_cast<uint64_t>(st.st_dev);
  inode_ = static_cast<uint64_t>(st.st_ino);
  state_ = State::kHeld;
  for (int* fd : {&fd_, &fileFd_}) {
    if (*fd < 0 || ::flock(*fd, LOCK_EX | LOCK_NB) == 0) continue;
    const int why = errno;
    if (why == EWOULDBLOCK) {
      state_ = State::kHeldElsewhere;
    } else if (fd == &fd_ || needFile) {
      state_ = State::kUnavailable;
    } else {
      // A lock file beside a folder lock that holds is only a second guard.
      ::close(*fd);
      *fd = -1;
      continue;
    }
    error_ = why;
    break;
  }
  if (state_ == State::kHeld) return;
  // Just opened here, so closing lets go of whatever part was taken.
  for (int* fd : {&fd_, &fileFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

PathLock::~PathLock() {
  for (const int fd : {fd_, fileFd_}) {
    if (fd < 0) continue;
    // Let go of it outright, as a forked child's copy of the descriptor would keep it. Not
    // from such a child, though: the lock is its parent's.
    if (state_ == State::kHeld && ::getpid() == owner_) ::flock(fd, LOCK_UN);
    ::close(fd);
  }
}

bool PathLock::Covers(const std::string& path) const {
  struct stat named;
  if (state_ != State::kHeld || ::stat(path.c_str(), &named) != 0) return false;
  // The open descriptor (the folder's, or its lock file's inside it, which keeps it from
  // going) keeps the folder's number from going to another, removed or not.
  return static_cast<uint64_t>(named.st_dev) == device_ &&
         static_cast<uint64_t>(named.st_ino) == inode_;
}

std::unique_ptr<IFile> FileSystem::Open(const std::string& path, const char* mode) {
  if (!mode) return nullptr;
  uint32_t bits;
  switch (mode[0]) {
    case 'r': bits = File::kModeRead; break;
    case 'w': bits = File::kModeReadWrite; break;
    default: return nullptr;
  }
  auto file = std::make_unique<File>(path, bits);
  if (file->GetCaps() == 0) return nullptr;
  return file;
}

IFileSystem& GetFileSystem() {
  static FileSystem fileSystem;
  return fileSystem;
}

bool FileExists(const std::string& path) { return GetFileSystem().Open(path, "r") != nullptr; }

bool ReadFileAt(const std::string& path, void* buffer, uint64_t count, int32_t offset) {
  auto file = GetFileSystem().Open(path, "r");
  if (!file) return false;
  // A refused offset (a negative one) would read from the start instead.
  if (!file->Seek(static_cast<uint64_t>(static_cast<int64_t>(offset)))) return false;
  file->Read(buffer, count);
  return true;
}

int32_t GetFileSize(const std::string& path) {
  auto file = GetFileSystem().Open(path, "r");
  if (!file) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(file->GetSize()));
}

}  // namespace Oz3
