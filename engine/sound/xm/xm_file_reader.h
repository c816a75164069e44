// The engine's services for the module player: its buffered file reader over the engine's
// file system, its memory on the general heap, and lock hooks that do nothing (the callers
// hold the sound mutex instead).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/file.h"
#include "engine/sound/xm/xm_services.h"

namespace Oz3 {

class XmFileReader final : public XmFileHooks {
 public:
  static constexpr uint32_t kBufferSize = 4096;

  // Opens through the given file system, or the engine's when none is given.
  explicit XmFileReader(IFileSystem* fileSystem = nullptr);

  bool IsOpen() override { return open_; }
  // kAlreadyOpen while a file is open; the path opens in mode "r".
  int Open(const char* path, bool bigEndian) override;
  // The next byte, refilling the buffer 4096 bytes at a time; 0 when closed or past the
  // end of the file, where the offset still grows.
  uint8_t Read8() override;
  // Little-endian, or big-endian when the file was opened so.
  uint16_t Read16() override;
  uint32_t Read32() override;
  void Read(void* out, uint32_t count) override;
  // Moves the file and reads the 4096 bytes from there.
  void Seek(uint64_t offset) override;
  uint64_t Tell() override { return open_ ? offset_ : 0; }
  uint64_t Size() override { return open_ ? size_ : 0; }
  void Close() override;

 private:
  void Fill();

  IFileSystem* fileSystem_;
  bool open_ = false;
  bool bigEndian_ = false;
  std::unique_ptr<IFile> file_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t bufferPos_ = 0;
  uint32_t bufferFill_ = 0;
  bool atEnd_ = false;
  uint64_t offset_ = 0;
  uint64_t size_ = 0;
};

// Allocation and release on the engine's general heap; the tag is ignored.
extern const XmMemoryHooks kXmHeapMemory;
// The player's lock hooks: empty, because every caller already holds the sound mutex.
extern const XmLockHooks kXmNoLocks;

}  // namespace Oz3
