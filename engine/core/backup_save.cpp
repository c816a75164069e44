/*
 * Keeps one save image under a fixed name in the working directory, along with the lock on that
 * directory. The image size, the lock and a note of the writes so far are process-wide state.
 * SetBackupSaveSize has to come before any read or write, as both use that many bytes of the
 * caller's buffer. Neither looks at the lock, so a caller takes the folder with
 * HoldBackupSaveFolder first.
 */
#include "engine/core/backup_save.h"

#include "engine/core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Oz3 {

const char* const kBackupSaveFileName = "Oz3_Backup_Save.dat";
const char* const kSetAsideBackupSaveFileName = "Oz3_Backup_Save.dat.bad";
const char* const kBackupSaveLockFileName = "Oz3_Backup_Save.dat.lock";

namespace {

uint32_t gImageSize = 1;
// The process's writes so far: none, only one that made the image where nothing stood, or
// any other.
enum class Written { kNothing, kFirstImageOnly, kMore };
Written gWritten = Written::kNothing;

std::unique_ptr<PathLock>& FolderLock() {
  static std::unique_ptr<PathLock> lock;
  return lock;
}

// A rename that never replaces what stands at `to`; errno EEXIST when something does.
bool MoveToFreeName(const char* from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: looked at first.
  struct stat info;
  // A name that cannot be looked at counts as taken too, so the caller moves on to the next one.
  if (::lstat(to.c_str(), &info) == 0 || errno != ENOENT) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to.c_str()) == 0;
}

}  // namespace

void SetBackupSaveSize(uint32_t bytes) { gImageSize = bytes; }
uint32_t GetBackupSaveSize() { return gImageSize; }

bool IsFirstStart() {
  struct stat info;
  // Any error but ENOENT, such as EACCES, also means no first start: an image may stand there
  // unseen.
  if (::lstat(kBackupSaveFileName, &info) == 0 || errno != ENOENT) return false;
  LogMissingFile(kBackupSaveFileName);
  return true;
}

FolderHold HoldBackupSaveFolder(int* error) {
  std::unique_ptr<PathLock>& lock = FolderLock();
  // Taken again when not held, and for another folder than the one it holds.
  if (!lock || lock->state() != PathLock::State::kHeld || !lock->Covers(".")) {
    // The old folder is let go before the new one is tried, so two are never held at once.
    lock.reset();
    lock = std::make_unique<PathLock>(".", kBackupSaveLockFileName);
  }
  if (error) *error = lock->error();
  switch (lock->state()) {
    case PathLock::State::kHeld: return FolderHold::kHeld;
    case PathLock::State::kHeldElsewhere: return FolderHold::kHeldElsewhere;
    case PathLock::State::kUnavailable: break;
  }
  return FolderHold::kNoLock;
}

// More than a query: it takes the lock when none is held, even after ReleaseBackupSaveLock.
bool IsBackupSaveAccessible() { return HoldBackupSaveFolder() == FolderHold::kHeld; }

bool IsBackupSaveUnreachable(std::string* target, int* error) {
  struct stat info;
  if (::lstat(kBackupSaveFileName, &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  std::string end;
  if (ResolveLinks(kBackupSaveFileName, &end)) return false;
  // Read before the string copy below, which could change errno.
  if (error) *error = errno;
  if (target) *target = end;
  return true;
}

void ReleaseBackupSaveLock() { FolderLock().reset(); }

bool WriteBackupSave(const void* buffer, std::string* failedName) {
  struct stat info;
  // Asked before the write, which fills the name itself. A first write to a free name gives
  // kFirstImageOnly, a second one kMore, and from then on DiscardFirstStartBackupSave removes
  // nothing.
  const bool nameFree = ::lstat(kBackupSaveFileName, &info) != 0 && errno == ENOENT;
  const bool written = ReplaceFile(kBackupSaveFileName, buffer, gImageSize, failedName);
  const int why = errno;
  if (written)
    gWritten = gWritten == Written::kNothing && nameFree ? Written::kFirstImageOnly : Written::kMore;
  errno = why;
  return written;
}

void DiscardFirstStartBackupSave() {
  if (gWritten != Written::kFirstImageOnly) return;
  struct stat info;
  if (::lstat(kBackupSaveFileName, &info) == 0 && S_ISREG(info.st_mode))
    ::unlink(kBackupSaveFileName);
  // Back to the start, so a later write to the free name counts as a first one again.
  gWritten = Written::kNothing;
}

bool ReadBackupSave(void* buffer) {
  std::FILE* f = OpenRegularFileStream(kBackupSaveFileName);
  if (!f) {
    LogMissingFile(kBackupSaveFileName);
    return false;
  }
  std::vector<unsigned char> image(gImageSize);
  const size_t got = std::fread(image.data(), 1, image.size(), f);
  // A short file is an image whose end is missing; a read that fails is no image at all.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // Only what was read is copied: with a size of 100 and a file of 60 bytes, buffer bytes 60 to 99
  // stay untouched.
  std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(got),
            static_cast<unsigned char*>(buffer));
  return !failed;
}

SetAside SetBackupSaveAside(std::string* keptAs) {
  struct stat info;
  if (::lstat(kBackupSaveFileName, &info) != 0 && errno == ENOENT) return SetAside::kNothingThere;
  for (int n = 1; n <= kMaxSetAsideBackupSaves; ++n) {
    std::string name = kSetAsideBackupSaveFileName;
    if (n > 1) name.append(".").append(std::to_string(n));
    if (!MoveToFreeName(kBackupSaveFileName, name)) {
      // Only a taken name is worth another try; other errors end the search with the image left in
      // place.
      if (errno == EEXIST) continue;
      return SetAside::kNotKept;
    }
    if (keptAs) *keptAs = name;
    return SetAside::kKept;
  }
  return SetAside::kNotKept;
}

}  // namespace Oz3
