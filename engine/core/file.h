// The file layer every reader goes through: a file system that opens by path and mode,
// and open files with buffered reads and writes and a 64-bit position.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace Oz3 {

class IFile {
 public:
  // Capability bits; 0 when the file is not open.
  static constexpr uint32_t kSeekable = 1;
  static constexpr uint32_t kReadable = 2;
  static constexpr uint32_t kWritable = 4;

  virtual ~IFile() = default;
  virtual uint32_t GetCaps() const = 0;
  virtual const std::string& GetPath() const = 0;
  // Returns the bytes copied; fewer than asked at the end of the file or on an error.
  virtual uint64_t Read(void* buffer, uint64_t count) = 0;
  // Returns the bytes accepted; fewer when a system write fails, counting only the bytes
  // of this call that reached the file or the buffer. Errors of bytes still buffered
  // show at the write, seek or flush that sends them.
  virtual uint64_t Write(const void* buffer, uint64_t count) = 0;
  virtual uint64_t Tell() const = 0;
  // Absolute; false when the system refuses the position (the file then stays where it
  // was) or when pending bytes could not be written.
  virtual bool Seek(uint64_t position) = 0;
  // Size on disk: bytes still pending in a write buffer are not counted.
  virtual uint64_t GetSize() = 0;
  // Whole seconds since 1601-01-01.
  virtual uint64_t GetModificationTime() { return 0; }
  // A new file on the same path and mode, at this file's position.
  virtual std::unique_ptr<IFile> Clone() = 0;
};

// An open file on disk. Modes: 2 read (the file must exist), 4 read and write (created when
// missing, never truncated). One 4096-byte buffer holds either read-ahead or pending
// writes, never both; reads of 4096 bytes or more bypass it.
class File final : public IFile {
 public:
  static constexpr uint32_t kModeRead = 2;
  static constexpr uint32_t kModeReadWrite = 4;
  static constexpr uint64_t kBufferSize = 4096;
  static constexpr uint64_t kMaxSystemRead = 16777216;

  File(std::string path, uint32_t mode);
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  uint32_t GetCaps() const override;
  const std::string& GetPath() const override { return path_; }
  uint64_t Read(void* buffer, uint64_t count) override;
  uint64_t Write(const void* buffer, uint64_t count) override;
  uint64_t Tell() const override { return position_; }
  bool Seek(uint64_t position) override;
  uint64_t GetSize() override;
  uint64_t GetModificationTime() override;
  std::unique_ptr<IFile> Clone() override;

 private:
  // False when pending bytes did not all reach the file.
  bool FlushPending();
  bool SyncSystemPosition();

  std::string path_;
  uint32_t modeBits_;
  int fd_ = -1;
  unsigned char buffer_[kBufferSize];
  uint64_t readIndex_ = 0;
  uint64_t readCount_ = 0;
  uint64_t pending_ = 0;
  uint64_t position_ = 0;
};

class IFileSystem {
 public:
  // Mode text "r" reads, "w" reads and writes (by its first character); anything else, or
  // a file that does not open, gives null.
  virtual std::unique_ptr<IFile> Open(const std::string& path, const char* mode) = 0;
  virtual ~IFileSystem() = default;
};

class FileSystem final : public IFileSystem {
 public:
  std::unique_ptr<IFile> Open(const std::string& path, const char* mode) override;
};

// The process-wide file system, made on first use.
IFileSystem& GetFileSystem();

// Opens the regular file at path for reading, never waiting on what stands there (a FIFO
// nobody writes to, a device): anything but a regular file is refused, errno EISDIR for a
// folder, ENXIO for the rest. The descriptor (close-on-exec) is the caller's; -1 when
// nothing opened.
int OpenRegularFile(const std::string& path);
// The same as a stream for reading; null, with errno as above, when nothing opened.
std::FILE* OpenRegularFileStream(const std::string& path);
// Whether a failed open of a regular file met something else at the name.
inline bool NotARegularFile(int error) { return error == EISDIR || error == ENXIO; }
// The file a write of path replaces: path itself, or, when path is a symbolic link, the
// file at the end of its links (a relative link read from the link's own folder). False
// when the links lead nowhere: errno ENOENT (or what else the last look met) with the
// name that is not there in target, ELOOP for a loop or too long a chain.
bool ResolveLinks(const std::string& path, std::string* target);
// Writes the bytes to path by way of a fresh file beside it, path + ".tmp": whatever
// stood at that name is removed first and never followed or written through (a folder
// there makes the write fail, errno EISDIR). The fresh file reaches the disk and is then
// renamed over path, so that a failed write leaves what was at path as it was; the
// folder is flushed too. A path that is a symbolic link keeps it: the file it leads to
// is replaced so, in its own folder (the links resolved once per write); links that lead
// nowhere make the write fail. False, with errno telling the first step that failed and
// failedName (when given) the name that step was on.
bool ReplaceFile(const std::string& path, const void* bytes, uint64_t count,
                 std::string* failedName = nullptr);

// Regular files only: a folder does not count.
bool FileExists(const std::string& path);
// Reads count bytes at a signed 32-bit offset; false when the file does not open or the
// offset is refused (a negative one).
// How many bytes arrived is not reported: size the buffer with GetFileSize first.
bool ReadFileAt(const std::string& path, void* buffer, uint64_t count, int32_t offset);
// Low 32 bits of the size; -1 when the file does not open.
int32_t GetFileSize(const std::string& path);

// An exclusive advisory lock on a file or a folder that other opens of it see, in other
// processes and in this one (a lock of the open, not of the process). Taken at once or not
// at all; held until the object goes or the process ends, and passed on to forked children
// until then: the object's end (in the process that took it) lets go of it for them too.
// A folder that cannot be opened (no read permission) is locked through a file in it,
// lockFile, made when missing; a folder that opens locks that file as well when it stands
// there, so that copies that can list the folder and copies that cannot keep each other
// out.
class PathLock {
 public:
  enum class State { kHeld, kHeldElsewhere, kUnavailable };
  explicit PathLock(const std::string& path, const char* lockFile = nullptr);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

  // kUnavailable: neither the path nor its lock file opened, or the file system takes no
  // such locks; error() then tells why.
  State state() const { return state_; }
  int error() const { return error_; }
  // Whether the path names the locked file or folder still (not another one). A folder
  // removed while it is held is still the one held: "." then names it still.
  bool Covers(const std::string& path) const;

 private:
  // -1 for a lock not taken; a lock file's is not that of what it stands for.
  int fd_ = -1;
  int fileFd_ = -1;
  // What the lock stands for, for Covers.
  uint64_t device_ = 0, inode_ = 0;
  int owner_;  // the process that took it
  State state_ = State::kUnavailable;
  int error_ = 0;
};

// The environment variable that names a log of the files that did not open.
constexpr const char* kMissingFilesLogVariable = "OZ_LOG_MISSING_FILES";
// Appends the path as one line to the file that OZ_LOG_MISSING_FILES names; does nothing
// when it is unset or empty. For readers that open files outside the file layer.
void LogMissingFile(const std::string& path);

}  // namespace Oz3
