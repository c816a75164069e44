#include "engine/render/scene/scene_container.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "engine/core/file.h"


bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  if (path.empty()) {
    std::fprintf(stderr, "Warning: opening null filename\n");
    return false;
  }
  // Never waiting on a FIFO or a device at the name: they are no files.
  std::FILE* file = Oz3::OpenRegularFileStream(path);
  if (!file && Oz3::NotARegularFile(errno)) {
    out.clear();
    std::fprintf(stderr, "Warning: %s is not a file\n", path.c_str());
    return false;
  }
  if (!file) {
    Oz3::LogMissingFile(path);
    std::fprintf(stderr, "Warning: can't open %s\n", path.c_str());
    return false;
  }
  // The size from the file system, not from the end position.
  struct stat st;
  if (::fstat(::fileno(file), &st) != 0) {
    std::fclose(file);
    out.clear();
    std::fprintf(stderr, "Warning: %s is not a file\n", path.c_str());
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxWholeFileBytes) {
    std::fclose(file);
    out.clear();
    std::fprintf(stderr, "Warning: %s is too large (%lld bytes)\n", path.c_str(),
                 static_cast<long long>(st.st_size));
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  const bool ok = std::fread(out.data(), 1, out.size(), file) == out.size();
  std::fclose(file);
  if (!ok) {
    // A short read (a file that changed under us) is a file that cannot be read.
    out.clear();
    std::fprintf(stderr, "Warning: can't open %s\n", path.c_str());
  }
  return ok;
}

bool SceneFile::LoadFromMemory(const std::vector<uint8_t>& bytes) {
  return LoadFromMemory(std::span<const uint8_t>(bytes));
}

bool SceneFile::LoadFromMemory(std::span<const uint8_t> bytes) {
  Reset();
  // Copied behind the parse, a few pages at a time, while the bytes are still in cache.
  if (bytes.size() > copyCapacity_) {
    copy_.reset();  // the old block goes before the new one comes
    copy_.reset(new uint8_t[bytes.size()]);  // left uninitialised: the parse fills it
    copyCapacity_ = bytes.size();
  }
  source_ = std::span<const uint8_t>(copy_.get(), bytes.size());
  if (Parse(bytes.data())) return true;
  Clear();
  return false;
}

bool SceneFile::LoadInPlace(std::span<const uint8_t> bytes) {
  Reset();
  source_ = bytes;
  if (Parse(bytes.data())) return true;
  Clear();
  return false;
}

namespace {

// Little-endian, as the reader's U32; the caller has checked the four bytes are there.
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A key's length up to its first NUL, never past its k bytes, eight bytes at a time. The
// four bytes after the key (its data length) are there to be read too.
inline size_t KeySize(const uint8_t* p, size_t k) {
  if constexpr (std::endian::native == std::endian::little) {
    size_t i = 0;
    for (; i + 8 <= k + 4; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      // The lowest flagged byte is the first zero byte; flags above it may be false.
      const uint64_t zero = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
      if (zero) return std::min(k, i + (static_cast<size_t>(std::countr_zero(zero)) >> 3));
      if (i + 8 >= k) return k;
    }
    for (; i < k; ++i)
      if (!p[i]) return i;
    return k;
  } else {
    return static_cast<size_t>(std::find(p, p + k, uint8_t{0}) - p);
  }
}

}  // namespace

bool SceneFile::Parse(const uint8_t* from) {
  // The parse reads `from`; the fields point into source_, which holds the same bytes at
  // another place when they are copied (behind the parse, a chunk at a time, so that each
  // byte comes from memory once).
  uint8_t* const copy = from == source_.data() ? nullptr : copy_.get();
  const uint8_t* const begin = from;
  const uint8_t* const target = source_.data();
  const size_t size = source_.size();
  size_t copied = 0;
  auto copyUpTo = [&](size_t end) {
    if (copy && end > copied) {
      std::memcpy(copy + copied, from + copied, end - copied);
      copied = end;
    }
  };

  if (size < kHeaderSize + 4) return false;
  size_t at = kHeaderSize;
  const uint32_t nodeCount = LoadU32(begin + at);
  at += 4;
  // Each node takes at least its 4-byte field count.
  if (nodeCount > (size - at) / 4) return false;
  nodes_.resize(nodeCount);
  for (Node& node : nodes_) {
    if (size - at < 4) return false;
    const uint32_t fieldCount = LoadU32(begin + at);
    at += 4;
    // Each field takes at least its two 4-byte lengths.
    if (fieldCount > (size - at) / 8) return false;
    node.firstField = static_cast<uint32_t>(fields_.size());
    node.fieldCount = fieldCount;
    for (uint32_t i = 0; i < fieldCount; ++i) {
      // A length is checked against what remains before it is added, so nothing wraps.
      if (size - at < 4) return false;
      const uint32_t keyLength = LoadU32(begin + at);
      at += 4;
      if (size - at < uint64_t(keyLength) + 4) return false;
      const size_t keyAt = at;
      const size_t keySize = KeySize(begin + at, keyLength);
      at += keyLength;
      const uint32_t dataLength = LoadU32(begin + at);
      at += 4;
      if (size - at < dataLength) return false;
      node.keyMask |= KeyBit(std::string_view(reinterpret_cast<const char*>(begin + keyAt), keySize));
      fields_.push_back({std::string_view(reinterpret_cast<const char*>(target + keyAt), keySize),
                         std::span<const uint8_t>(target + at, dataLength)});
      at += dataLength;
      if (at - copied >= kCopyChunk) copyUpTo(at);
    }
  }
  // Trailing bytes are not parsed but are part of the copy.
  copyUpTo(size);
  // The keys are compared where the fields point, so only once the copy is complete.
  for (Node& node : nodes_) {
    const uint32_t fieldCount = node.fieldCount;
    if (fieldCount <= kLinearSearchFields) continue;
    // The index keeps the first of several equal keys.
    node.firstIndex = static_cast<uint32_t>(index_.size());
    for (uint32_t i = 0; i < fieldCount; ++i) index_.push_back(node.firstField + i);
    auto first = index_.begin() + static_cast<std::ptrdiff_t>(node.firstIndex);
    std::stable_sort(first, index_.end(), [this](uint32_t a, uint32_t b) {
      return SceneKeyLess()(fields_[a].key, fields_[b].key);
    });
    index_.erase(std::unique(first, index_.end(),
                             [this](uint32_t a, uint32_t b) { return fields_[a].key == fields_[b].key; }),
                 index_.end());
    node.indexCount = static_cast<uint32_t>(index_.size()) - node.firstIndex;
  }
  return true;
}

int SceneFile::FieldCount(int node) const {
  if (node < 0 || node >= NodeCount()) return 0;
  return static_cast<int>(nodes_[node].fieldCount);
}

std::span<const SceneFile::Field> SceneFile::Fields(int node) const {
  if (node < 0 || node >= NodeCount()) return {};
  return std::span<const Field>(fields_).subspan(nodes_[node].firstField, nodes_[node].fieldCount);
}

const SceneFile::Field* SceneFile::FindField(int node, std::string_view key) const {
  if (node < 0 || node >= NodeCount()) return nullptr;
  const Node& n = nodes_[node];
  if (!(n.keyMask & KeyBit(key))) return nullptr;
  if (n.fieldCount <= kLinearSearchFields) {
    // File order, so the first of several equal keys is the one found. Keys of one record
    // mostly differ in length or in their first byte, which are compared inline.
    const Field* field = fields_.data() + n.firstField;
    const Field* const end = field + n.fieldCount;
    const size_t size = key.size();
    if (size == 0) {
      for (; field != end; ++field)
        if (field->key.empty()) return field;
      return nullptr;
    }
    const char first = key[0];
    for (; field != end; ++field)
      if (field->key.size() == size && field->key[0] == first &&
          std::memcmp(field->key.data() + 1, key.data() + 1, size - 1) == 0)
        return field;
    return nullptr;
  }
  auto first = index_.begin() + n.firstIndex;
  auto last = first + n.indexCount;
  auto it = std::lower_bound(first, last, key, [this](uint32_t f, std::string_view k) {
    return SceneKeyLess()(fields_[f].key, k);
  });
  if (it == last || fields_[*it].key != key) return nullptr;
  return &fields_[*it];
}

size_t SceneFile::CopyField(int node, std::string_view key, void* dest, size_t destSize) const {
  const Field* field = FindField(node, key);
  if (!field) return 0;
  size_t n = std::min(destSize, field->data.size());
  if (n) std::memcpy(dest, field->data.data(), n);
  return n;
}

void SceneFile::Reset() {
  nodes_.clear();
  fields_.clear();
  index_.clear();
  source_ = {};
}

void SceneFile::Clear() {
  Reset();
  nodes_.shrink_to_fit();
  fields_.shrink_to_fit();
  index_.shrink_to_fit();
  copy_.reset();
  copyCapacity_ = 0;
}
