#include "engine/render/scene/scene_container.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "engine/core/byte_reader.h"

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  if (path.empty()) {
    std::fprintf(stderr, "Warning: opening null filename\n");
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "Warning: can't open %s\n", path.c_str());
    return false;
  }
  // A folder opens too, and its "size" from the end position is 2^63 - 1: only a regular
  // file's size from the file system is believed.
  struct stat st;
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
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
  Clear();
  bytes_.assign(bytes.begin(), bytes.end());
  if (Parse()) return true;
  Clear();
  return false;
}

bool SceneFile::Parse() {
  Oz3::ByteReader in(bytes_.data(), bytes_.size());
  in.Skip(kHeaderSize);
  uint32_t nodeCount = in.U32();
  // Each node takes at least its 4-byte field count.
  if (in.Failed() || nodeCount > in.Remaining() / 4) return false;
  nodes_.resize(nodeCount);
  indexStart_.reserve(nodeCount + 1);
  for (Node& node : nodes_) {
    uint32_t fieldCount = in.U32();
    // Each field takes at least its two 4-byte lengths.
    if (in.Failed() || fieldCount > in.Remaining() / 8) return false;
    node.firstField = static_cast<uint32_t>(fields_.size());
    node.fieldCount = fieldCount;
    for (uint32_t i = 0; i < fieldCount; ++i) {
      Field field;
      uint32_t keyLength = in.U32();
      auto key = in.View(keyLength);
      uint32_t dataLength = in.U32();
      field.data = in.View(dataLength);
      if (in.Failed()) return false;
      const char* text = reinterpret_cast<const char*>(key.data());
      field.key = std::string_view(text, std::find(text, text + key.size(), '\0') - text);
      fields_.push_back(field);
    }
    // The index keeps the first of several equal keys.
    indexStart_.push_back(static_cast<uint32_t>(index_.size()));
    size_t begin = index_.size();
    for (uint32_t i = 0; i < fieldCount; ++i) index_.push_back(node.firstField + i);
    auto first = index_.begin() + static_cast<std::ptrdiff_t>(begin);
    std::stable_sort(first, index_.end(), [this](uint32_t a, uint32_t b) {
      return SceneKeyLess()(fields_[a].key, fields_[b].key);
    });
    index_.erase(std::unique(first, index_.end(),
                             [this](uint32_t a, uint32_t b) { return fields_[a].key == fields_[b].key; }),
                 index_.end());
  }
  indexStart_.push_back(static_cast<uint32_t>(index_.size()));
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
  auto first = index_.begin() + indexStart_[node];
  auto last = index_.begin() + indexStart_[node + 1];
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

void SceneFile::Clear() {
  nodes_.clear();
  fields_.clear();
  index_.clear();
  indexStart_.clear();
  bytes_.clear();
  bytes_.shrink_to_fit();
}
