/*
 * Transfers bytes between a vector and the caller at one position that reads and writes share and
 * advance.
 */
#include "engine/core/memory_file.h"

#include <algorithm>
#include <cstring>

namespace Oz3 {

uint64_t MemoryFile::Read(void* buffer, uint64_t count) {
  // Also keeps the subtraction below from wrapping after a seek past the end.
  if (position_ >= bytes_.size()) return 0;
  uint64_t n = std::min<uint64_t>(count, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

uint64_t MemoryFile::Write(const void* buffer, uint64_t count) {
  if (count == 0) return 0;
  // Growth zero-fills a gap: 2 bytes, position 5, writing 3 gives 8 bytes.
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

bool MemoryFile::Seek(uint64_t position) {
  position_ = position;
  return true;
}

std::unique_ptr<IFile> MemoryFile::Clone() {
  auto copy = std::make_unique<MemoryFile>(bytes_, path_);
  copy->Seek(position_);
  return copy;
}

}  // namespace Oz3
