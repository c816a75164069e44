#include "engine/core/backup_save.h"

#include "engine/core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Oz3 {

const char* const kBackupSaveFileName = "Oz3_Backup_Save.dat";
const char* const kSetAsideBackupSaveFileName = "Oz3_Backup_Save.dat.bad";

namespace {

uint32_t gImageSize = 1;

bool WriteFully(int fd, const unsigned char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

void SetBackupSaveSize(uint32_t bytes) { gImageSize = bytes; }
uint32_t GetBackupSaveSize() { return gImageSize; }

bool IsFirstStart() {
  std::FILE* f = std::fopen(kBackupSaveFileName, "rb");
  if (!f) {
    LogMissingFile(kBackupSaveFileName);
    return true;
  }
  std::fclose(f);
  return false;
}

bool IsBackupSaveAccessible() { return true; }

bool WriteBackupSave(const void* buffer) {
  const std::string temp = std::string(kBackupSaveFileName) + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteFully(fd, static_cast<const unsigned char*>(buffer), gImageSize);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), kBackupSaveFileName) == 0;
  if (!ok) {
    std::remove(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool ReadBackupSave(void* buffer) {
  std::FILE* f = std::fopen(kBackupSaveFileName, "rb");
  if (!f) {
    LogMissingFile(kBackupSaveFileName);
    return false;
  }
  std::vector<unsigned char> image(gImageSize);
  const size_t got = std::fread(image.data(), 1, image.size(), f);
  // A short file is an image whose end is missing; a read that fails is no image at all.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(got),
            static_cast<unsigned char*>(buffer));
  return !failed;
}

SetAside SetBackupSaveAside() {
  struct stat info;
  if (::lstat(kBackupSaveFileName, &info) != 0 && errno == ENOENT) return SetAside::kNothingThere;
  if (std::rename(kBackupSaveFileName, kSetAsideBackupSaveFileName) == 0) return SetAside::kKept;
  // An earlier folder of that name that rename cannot replace.
  std::error_code ignored;
  std::filesystem::remove_all(kSetAsideBackupSaveFileName, ignored);
  return std::rename(kBackupSaveFileName, kSetAsideBackupSaveFileName) == 0 ? SetAside::kKept
                                                                         : SetAside::kNotKept;
}

}  // namespace Oz3
