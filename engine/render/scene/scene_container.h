// The ".3dn" scene container: a 64-byte header, then nodes, each a list of fields (a
// NUL-terminated key and a block of bytes). It knows nothing of what the keys mean.
//
// Layout, all integers 32-bit little-endian, no padding:
//   header (64 bytes, not interpreted) | node count N | N nodes
//   node:  field count F | F fields
//   field: key length K (NUL included) | K key bytes | data length D | D data bytes
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Larger scene files are refused before anything is allocated for them.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t(512) << 20;

// Reads the whole file through the C library's buffered stream. An empty path, a file that
// does not open, anything but a regular file (a folder) and a file above
// kMaxWholeFileBytes print a warning to standard error and give false.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Unsigned byte order of NUL-terminated keys: the order of the standard string comparison.
struct SceneKeyLess {
  bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

class SceneFile {
 public:
  static constexpr size_t kHeaderSize = 64;

  struct Field {
    std::string_view key;  // up to its first NUL, never past its K bytes
    std::span<const uint8_t> data;
  };

  // Copies the bytes and parses them; the vector need not outlive the call. False, with the
  // container left empty, when a count or a length runs past the end of the bytes.
  bool LoadFromMemory(const std::vector<uint8_t>& bytes);
  bool LoadFromMemory(std::span<const uint8_t> bytes);
  // The same without the copy: the fields point into `bytes`, which must stay as they are
  // until Clear or the next load.
  bool LoadInPlace(std::span<const uint8_t> bytes);

  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  // The size of the bytes parsed.
  size_t ByteCount() const { return source_.size(); }
  // What the node, field and index tables of the bytes parsed take, their growth included.
  size_t TableBytes() const {
    return nodes_.size() * sizeof(Node) + 2 * (fields_.size() * sizeof(Field) + index_.size() * sizeof(uint32_t));
  }
  int FieldCount(int node) const;
  // Fields of a node in file order.
  std::span<const Field> Fields(int node) const;

  // The first field in file order with this key; null for a node outside the container or
  // a key the node lacks. Keys match byte for byte.
  const Field* FindField(int node, std::string_view key) const;
  // Copies at most destSize bytes of the field; the destination is left as it was when
  // there is no such field. Returns the bytes copied.
  size_t CopyField(int node, std::string_view key, void* dest, size_t destSize) const;

  // Frees everything.
  void Clear();
  // Empties the container but keeps its storage for the next load.
  void Reset();

  // Nodes of up to this many fields are searched in file order; larger ones through an
  // index sorted by key.
  static constexpr uint32_t kLinearSearchFields = 32;

 private:
  struct Node {
    uint32_t firstField = 0;
    uint32_t fieldCount = 0;
    uint32_t firstIndex = 0;  // in index_, for a node above kLinearSearchFields
    uint32_t indexCount = 0;
    // One bit per key the node holds (KeyBit): a key whose bit is clear is not there. Most
    // lookups of a record are of keys its node lacks.
    uint64_t keyMask = 0;
  };
  static uint64_t KeyBit(std::string_view key) {
    const size_t n = key.size();
    const unsigned first = n ? static_cast<unsigned char>(key[0]) : 0u;
    const unsigned last = n ? static_cast<unsigned char>(key[n - 1]) : 0u;
    return uint64_t{1} << ((n * 7 + first * 3 + last * 5) & 63);
  }

  // Parses `from`, which holds source_'s bytes (source_'s own, or the original that
  // copy_ takes; the copy is made as the parse goes).
  bool Parse(const uint8_t* from);
  static constexpr size_t kCopyChunk = 64 << 10;

  // The copy LoadFromMemory takes, kept for the next load until Clear.
  std::unique_ptr<uint8_t[]> copy_;
  size_t copyCapacity_ = 0;
  std::span<const uint8_t> source_;  // the bytes parsed: copy_'s or the caller's
  std::vector<Node> nodes_;
  std::vector<Field> fields_;
  // For the large nodes, their field positions sorted by key, one per distinct key (the
  // first).
  std::vector<uint32_t> index_;
};
