#include "engine/sound/xm/xm_file_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Oz3 {
namespace {

void* HeapAllocate(size_t size, int) { return std::malloc(size); }
void HeapFree(void* block, int) { std::free(block); }
void NoLock() {}

}  // namespace

const XmMemoryHooks kXmHeapMemory{&HeapAllocate, &HeapFree};
const XmLockHooks kXmNoLocks{&NoLock, &NoLock};

XmFileReader::XmFileReader(IFileSystem* fileSystem)
    : fileSystem_(fileSystem), buffer_(new uint8_t[kBufferSize]) {}

int XmFileReader::Open(const char* path, bool bigEndian) {
  if (open_) return kAlreadyOpen;
  IFileSystem& fs = fileSystem_ ? *fileSystem_ : GetFileSystem();
  file_ = fs.Open(path ? path : "", "r");
  if (!file_) return kOpenFailed;
  open_ = true;
  bigEndian_ = bigEndian;
  bufferPos_ = 0;
  bufferFill_ = 0;
  atEnd_ = false;
  offset_ = 0;
  size_ = file_->GetSize();
  return kOpened;
}

void XmFileReader::Fill() {
  bufferPos_ = 0;
  bufferFill_ = 0;
  // A short fill reached the end of the file: nothing more comes until the next seek.
  if (atEnd_) return;
  bufferFill_ = static_cast<uint32_t>(file_->Read(buffer_.get(), kBufferSize));
  atEnd_ = bufferFill_ < kBufferSize;
}

uint8_t XmFileReader::Read8() {
  if (!open_) return 0;
  if (bufferPos_ >= bufferFill_) Fill();
  ++offset_;
  // Past the end nothing is left in the buffer: no byte of an earlier fill comes back.
  if (bufferPos_ >= bufferFill_) return 0;
  return buffer_[bufferPos_++];
}

uint16_t XmFileReader::Read16() {
  const uint16_t a = Read8();
  const uint16_t b = Read8();
  return static_cast<uint16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
}

uint32_t XmFileReader::Read32() {
  const uint32_t a = Read16();
  const uint32_t b = Read16();
  return bigEndian_ ? (a << 16) | b : (b << 16) | a;
}

void XmFileReader::Read(void* out, uint32_t count) {
  auto* dst = static_cast<uint8_t*>(out);
  if (!open_) {
    std::memset(dst, 0, count);
    return;
  }
  // The same bytes as count single-byte reads, copied a buffer at a time.
  while (count > 0) {
    if (bufferPos_ >= bufferFill_) Fill();
    const uint32_t n = std::min(count, bufferFill_ - bufferPos_);
    if (n == 0) {
      std::memset(dst, 0, count);
      offset_ += count;
      return;
    }
    std::memcpy(dst, buffer_.get() + bufferPos_, n);
    bufferPos_ += n;
    offset_ += n;
    dst += n;
    count -= n;
  }
}

void XmFileReader::Seek(uint64_t offset) {
  if (!open_) return;
  offset_ = offset;
  // A position the file refuses reads as the end of the file.
  atEnd_ = !file_->Seek(offset);
  Fill();
}

void XmFileReader::Close() {
  file_.reset();
  open_ = false;
  bufferPos_ = bufferFill_ = 0;
  offset_ = 0;
  size_ = 0;
}

}  // namespace Oz3
