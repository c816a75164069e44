// The render core's per-frame scratch memory. Each block starts with a header (the next
// block, whether it is a request's own); requests are served from the current chunk in
// order, a request that does not fit opens the next chunk, and one too large for any
// chunk gets a block of its own.
#include <cstdint>
#include <limits>
#include <new>

#include "engine/render/core/crender.h"

namespace {

uintptr_t AlignUp(uintptr_t value, size_t alignment) {
  return (value + (alignment - 1)) & ~static_cast<uintptr_t>(alignment - 1);
}

}  // namespace

void* CRender::FrameArena::AllocSlow(size_t size, size_t alignment) {
  if (alignment == 0) return Alloc(size, 1);
  const size_t worst = kHeader + (alignment - 1);  // before the data of a fresh chunk
  if (alignment <= kChunkSize && worst <= kChunkSize && size <= kChunkSize - worst) {
    auto* chunk = static_cast<Block*>(::operator new(kChunkSize));
    chunk->dedicated = false;
    chunk->next = current_ ? current_->next : nullptr;
    if (current_)
      current_->next = chunk;
    else
      first_ = chunk;
    current_ = chunk;
    const uintptr_t base = reinterpret_cast<uintptr_t>(chunk);
    const uintptr_t at = AlignUp(base + kHeader, alignment);
    cursor_ = at + size;
    limit_ = base + kChunkSize;
    return reinterpret_cast<void*>(at);
  }
  // A block of its own, in front of the list; it becomes current only in an empty arena,
  // so that the next small request opens a chunk.
  if (size > std::numeric_limits<size_t>::max() - alignment - kHeader) throw std::bad_alloc();
  auto* block = static_cast<Block*>(::operator new(size + alignment + kHeader));
  block->dedicated = true;
  block->next = first_;
  first_ = block;
  if (!current_) {
    current_ = block;
    cursor_ = limit_ = 0;
  }
  return reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(block) + kHeader, alignment));
}

void CRender::FrameArena::Reset() {
  for (Block* block = first_; block;) {
    Block* next = block->next;
    ::operator delete(block);
    block = next;
  }
  first_ = current_ = nullptr;
  cursor_ = limit_ = 0;
}

int CRender::FrameArena::BlockCount() const {
  int count = 0;
  for (const Block* block = first_; block; block = block->next) ++count;
  return count;
}
