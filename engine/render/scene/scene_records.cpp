// Reading the eleven record kinds out of a parsed container, and the mesh matrix clean-up.
#include "engine/render/scene/scene_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/scene/scene_container.h"
#include "engine/render/scene/scene_record_keys.h"

namespace {

// What the records of one file may copy in all: records of a kind may name the same
// container node, each taking a copy of its arrays, so without a bound a small file could
// make the reader allocate gigabytes. A file whose records each have a node of their own
// copies at most its own size.
uint64_t CopyBudget(size_t fileBytes) {
  return uint64_t(SceneLimits::kCopyFactor) * fileBytes + SceneLimits::kCopySlack;
}

// Packed elements of a value, which has no alignment, read one by one as copies.
template <class T>
struct PackedElements {
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = const T*;
  using reference = T;

  const uint8_t* at;

  T operator*() const {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
  }
  T operator[](difference_type i) const { return *(*this + i); }
  PackedElements& operator++() {
    at += sizeof(T);
    return *this;
  }
  PackedElements operator++(int) {
    PackedElements old = *this;
    at += sizeof(T);
    return old;
  }
  PackedElements& operator--() {
    at -= sizeof(T);
    return *this;
  }
  PackedElements& operator+=(difference_type i) {
    at += i * static_cast<difference_type>(sizeof(T));
    return *this;
  }
  PackedElements operator+(difference_type i) const { return PackedElements{at + i * static_cast<difference_type>(sizeof(T))}; }
  difference_type operator-(const PackedElements& other) const {
    return (at - other.at) / static_cast<difference_type>(sizeof(T));
  }
  bool operator==(const PackedElements& other) const { return at == other.at; }
  bool operator!=(const PackedElements& other) const { return at != other.at; }
  bool operator<(const PackedElements& other) const { return at < other.at; }
};

// Reads the keys of one container node into a record. A missing key leaves the field at
// its default; a count that cannot be right, or copies beyond the file's budget, fail the
// whole read.
class Reader {
 public:
  Reader(const SceneFile& file, int node, uint64_t& budget) : file_(file), node_(node), budget_(budget) {}

  bool Ok() const { return ok_; }

  int Node() const { return node_; }

  // Packed elements; a trailing partial element is dropped.
  template <class T>
  void Array(std::string_view key, std::vector<T>& out) {
    if (const SceneFile::Field* field = file_.FindField(node_, key)) ArrayFrom(*field, out);
  }
  // Up to the first NUL, never past the value's bytes.
  void Text(std::string_view key, std::string& out) {
    if (const SceneFile::Field* field = file_.FindField(node_, key)) TextFrom(*field, out);
  }
  // A fixed-size value copies at most its own size.
  template <class T>
  void Raw(std::string_view key, T& out) {
    if (const SceneFile::Field* field = file_.FindField(node_, key)) RawFrom(*field, out);
  }

  template <class T>
  void ArrayFrom(const SceneFile::Field& field, std::vector<T>& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!Spend(field.data.size())) return;
    // Built straight from the bytes: one pass, instead of clearing the array and copying
    // over it.
    const size_t n = field.data.size() / sizeof(T);
    out.assign(PackedElements<T>{field.data.data()}, PackedElements<T>{field.data.data() + n * sizeof(T)});
  }
  void TextFrom(const SceneFile::Field& field, std::string& out) {
    if (!Spend(field.data.size())) return;
    auto* text = reinterpret_cast<const char*>(field.data.data());
    out.assign(text, std::find(text, text + field.data.size(), '\0') - text);
  }
  // A value left out of the record still counts towards the budget.
  void SkipFrom(const SceneFile::Field& field) { Spend(field.data.size()); }
  template <class T>
  void RawFrom(const SceneFile::Field& field, T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    // The whole value, as most fields hold, is a copy of known size.
    if (field.data.size() >= sizeof(T)) {
      std::memcpy(&out, field.data.data(), sizeof(T));
      return;
    }
    if (!field.data.empty()) std::memcpy(&out, field.data.data(), field.data.size());
  }
  void Parts(const std::string& countKey, const std::string& prefix,
             std::vector<std::vector<SceneTriangle>>& parts) {
    int32_t count = 0;
    if (Has(countKey)) {
      Raw(countKey, count);
      if (count < 0 || count > SceneLimits::kMaxParts) ok_ = false;
    } else {
      // Without a count, the parts are the numbered keys present from 0 on.
      while (count < SceneLimits::kMaxParts && Has(prefix + std::to_string(count))) ++count;
    }
    if (!ok_ || !Spend(uint64_t(count) * sizeof(parts[0]))) return;
    parts.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) Array(prefix + std::to_string(i), parts[i]);
  }
  void TextList(const std::string& name, std::vector<std::string>& items) {
    int32_t count = 0;
    Raw(name + ".size()", count);
    // Every item is a key of this node, so no list is longer than the node has fields.
    if (count < 0 || count > file_.FieldCount(node_)) {
      ok_ = false;
      return;
    }
    if (!Spend(uint64_t(count) * sizeof(items[0]))) return;
    items.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) Text(name + " " + std::to_string(i), items[i]);
  }

  // Takes bytes from the budget; false, failing the read, when they are not there.
  bool Spend(uint64_t bytes) {
    if (!ok_) return false;
    if (bytes > budget_) {
      ok_ = false;
      return false;
    }
    budget_ -= bytes;
    return true;
  }

 private:
  bool Has(std::string_view key) const { return file_.FindField(node_, key) != nullptr; }

  const SceneFile& file_;
  int node_;
  uint64_t& budget_;
  bool ok_ = true;
};

// The keys of one record kind with where each goes, taken once from its key list. A
// record is then read by walking its node's fields once, instead of looking up every key
// the kind has (most of which a record lacks).
template <class R>
class KeyTable {
 public:
  static const KeyTable& Get() {
    static const KeyTable table;
    return table;
  }

  // False when the kind's keys are not all fixed (numbered part and text-list keys) or
  // too many for the walk: such records are read key by key.
  bool Usable() const { return usable_; }

  // The fields of the record's node, each key taken at its first field; unknown keys are
  // passed over. The same reads as the key-by-key visit, in file order. The first field of
  // entry `held`, when there is one, is not read but handed back for the caller to decide.
  void Read(Reader& reader, const SceneFile& file, R& record, int held = -1,
            const SceneFile::Field** heldField = nullptr) const {
    uint64_t seen = 0;
    for (const SceneFile::Field& field : file.Fields(reader.Node())) {
      const int e = Find(field.key);
      if (e < 0 || (seen >> e & 1)) continue;
      seen |= uint64_t{1} << e;
      if (e == held) {
        *heldField = &field;
        continue;
      }
      const Entry& entry = entries_[e];
      entry.read(reader, field, reinterpret_cast<char*>(&record) + entry.offset);
      if (!reader.Ok()) return;
    }
  }

  // A node of more fields than this is read key by key: a walk costs its field count.
  static constexpr size_t kMaxWalkFields = 64;

  // The entry of a key, or -1.
  int EntryOf(std::string_view key) const { return usable_ ? Find(key) : -1; }

 private:
  struct Entry {
    std::string key;
    size_t offset;
    void (*read)(Reader&, const SceneFile::Field&, void*);
  };

  // Walks the key list over a record, noting each key with its member's place.
  class Builder {
   public:
    Builder(KeyTable& table, R& record) : table_(table), base_(reinterpret_cast<char*>(&record)) {}
    template <class T>
    void Array(std::string_view key, std::vector<T>& out) {
      Add(key, &out, [](Reader& r, const SceneFile::Field& f, void* m) { r.ArrayFrom(f, *static_cast<std::vector<T>*>(m)); });
    }
    void Text(std::string_view key, std::string& out) {
      Add(key, &out, [](Reader& r, const SceneFile::Field& f, void* m) { r.TextFrom(f, *static_cast<std::string*>(m)); });
    }
    template <class T>
    void Raw(std::string_view key, T& out) {
      Add(key, &out, [](Reader& r, const SceneFile::Field& f, void* m) { r.RawFrom(f, *static_cast<T*>(m)); });
    }
    template <class P>
    void Parts(const std::string&, const std::string&, P&) { table_.usable_ = false; }
    template <class L>
    void TextList(const std::string&, L&) { table_.usable_ = false; }

   private:
    void Add(std::string_view key, void* member, void (*read)(Reader&, const SceneFile::Field&, void*)) {
      for (const Entry& e : table_.entries_)
        if (e.key == key) table_.usable_ = false;  // one key read twice: not a plain walk
      table_.entries_.push_back({std::string(key), static_cast<size_t>(static_cast<char*>(member) - base_), read});
    }
    KeyTable& table_;
    char* base_;
  };

  KeyTable() {
    R prototype{};
    Builder builder(*this, prototype);
    VisitRecord(builder, prototype);
    if (entries_.size() > 64) usable_ = false;
    if (!usable_) return;
    slots_.fill(-1);
    for (size_t e = 0; e < entries_.size(); ++e) {
      size_t slot = Hash(entries_[e].key);
      while (slots_[slot] >= 0) slot = (slot + 1) % kSlots;
      slots_[slot] = static_cast<int8_t>(e);
    }
  }

  // Keys are short: compared in line rather than through a library call per field.
  static bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  static constexpr size_t kSlots = 256;  // at most 64 keys: probes stay short
  static size_t Hash(std::string_view key) {
    const size_t n = key.size();
    if (n == 0) return 0;
    return (n * 31 + static_cast<unsigned char>(key[0]) * 7 + static_cast<unsigned char>(key[n - 1]) * 3 +
            static_cast<unsigned char>(key[n / 2])) % kSlots;
  }
  int Find(std::string_view key) const {
    for (size_t slot = Hash(key);; slot = (slot + 1) % kSlots) {
      const int e = slots_[slot];
      if (e < 0) return -1;
      if (SameKey(entries_[e].key, key)) return e;
    }
  }

  std::vector<Entry> entries_;
  std::array<int8_t, kSlots> slots_{};
  bool usable_ = true;
};

template <class R>
void ReadRecord(Reader& reader, const SceneFile& file, R& record) {
  const KeyTable<R>& table = KeyTable<R>::Get();
  if (table.Usable() && static_cast<size_t>(file.FieldCount(reader.Node())) <= KeyTable<R>::kMaxWalkFields)
    table.Read(reader, file, record);
  else
    VisitRecord(reader, record);
}

// X := X F for a file matrix X (in the engine's form), and Y := G Y. The first is
// Matrix34ToFile(MultiplyMatrix34(FileToMatrix34(x), f)) with the two transposes folded
// into the indexing: the same products and sums in the same order, so the same bits,
// without the copies between them. Every frame of a mesh goes through it.
Matrix44 TimesRight(const Matrix44& x, const Matrix34& f) {
  Matrix44 out;
#if defined(__SSE2__)
  // Column j of the result is the rows of x weighted by column j of f: four sums at once,
  // each added in the same order as one by one.
  // The fourth lane of each column becomes 0, 0, 0, 1 in the register: element stores
  // into the columns just written would stall the copy of the result.
  const __m128 r0 = _mm_loadu_ps(x.m), r1 = _mm_loadu_ps(x.m + 4), r2 = _mm_loadu_ps(x.m + 8);
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  for (int j = 0; j < 4; ++j) {
    __m128 sum = _mm_mul_ps(r0, _mm_set1_ps(f.at(0, j)));
    sum = _mm_add_ps(sum, _mm_mul_ps(r1, _mm_set1_ps(f.at(1, j))));
    sum = _mm_add_ps(sum, _mm_mul_ps(r2, _mm_set1_ps(f.at(2, j))));
    if (j == 3) sum = _mm_add_ps(sum, _mm_loadu_ps(x.m + 12));
    sum = _mm_and_ps(sum, xyz);
    if (j == 3) sum = _mm_or_ps(sum, _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
    _mm_storeu_ps(out.m + 4 * j, sum);
  }
  return out;
#else
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = x.m[i] * f.at(0, j);
      sum += x.m[4 + i] * f.at(1, j);
      sum += x.m[8 + i] * f.at(2, j);
      if (j == 3) sum += x.m[12 + i];
      out.m[4 * j + i] = sum;
    }
  }
  out.m[3] = out.m[7] = out.m[11] = 0;
  out.m[15] = 1;
  return out;
#endif
}
Matrix44 TimesLeft(const Matrix34& g, const Matrix44& y) {
  return Matrix34ToFile(MultiplyMatrix34(g, FileToMatrix34(y)));
}

// The clean-up of one mesh (CleanMeshMatrices).
void CleanMesh(SceneMesh& mesh) {
  if (mesh.is_skined != 0 || mesh.matrix.empty()) return;
  Matrix34 m = FileToMatrix34(mesh.matrix[0]);
  Matrix34 n, f, g;
  if (!OrthonormalizeMatrix34(m, n, f, g)) return;
  for (Matrix44& x : mesh.matrix) x = TimesRight(x, f);
  mesh.inv0_matrix = TimesLeft(g, mesh.inv0_matrix);
}

// The packed file matrices of a value, each times F as it is copied.
struct CleanedMatrices : PackedElements<Matrix44> {
  const Matrix34* f;
  Matrix44 operator*() const { return TimesRight(PackedElements<Matrix44>::operator*(), *f); }
  CleanedMatrices operator+(difference_type i) const { return {PackedElements<Matrix44>::operator+(i), f}; }
  CleanedMatrices& operator++() {
    PackedElements<Matrix44>::operator++();
    return *this;
  }
  CleanedMatrices operator++(int) {
    CleanedMatrices old = *this;
    PackedElements<Matrix44>::operator++();
    return old;
  }
  Matrix44 operator[](difference_type i) const { return *(*this + i); }
};

// A mesh for loading: read and cleaned up in one pass, its track copied once, each frame
// times F on its way in; the same products as CleanMesh after a plain read.
void ReadMeshToLoad(Reader& reader, const SceneFile& file, SceneMesh& mesh) {
  const KeyTable<SceneMesh>& table = KeyTable<SceneMesh>::Get();
  static const int matrix = table.EntryOf("matrix");
  if (matrix < 0 || static_cast<size_t>(file.FieldCount(reader.Node())) > KeyTable<SceneMesh>::kMaxWalkFields) {
    ReadRecord(reader, file, mesh);
    if (reader.Ok()) CleanMesh(mesh);
    return;
  }
  const SceneFile::Field* track = nullptr;
  table.Read(reader, file, mesh, matrix, &track);
  if (!reader.Ok() || !track) return;
  const size_t frames = track->data.size() / sizeof(Matrix44);
  Matrix34 n, f, g;
  if (mesh.is_skined != 0 || frames == 0 ||
      !OrthonormalizeMatrix34(FileToMatrix34(*PackedElements<Matrix44>{track->data.data()}), n, f, g)) {
    reader.ArrayFrom(*track, mesh.matrix);
    return;
  }
  if (!reader.Spend(track->data.size())) return;
  const uint8_t* at = track->data.data();
  mesh.matrix.assign(CleanedMatrices{{at}, &f}, CleanedMatrices{{at + frames * sizeof(Matrix44)}, &f});
  mesh.inv0_matrix = TimesLeft(g, mesh.inv0_matrix);
}

// Record counts the loader's references are checked against (a reference r is used when
// 0 < r < count).
struct LinkCounts {
  size_t meshes, bones, cameras, lights;
  static bool Links(int32_t ref, size_t count) { return ref > 0 && static_cast<size_t>(ref) < count; }
};

// A node for loading: its own track is copied only when no mesh, bone, camera or light
// gives it one.
void ReadNodeToLoad(Reader& reader, const SceneFile& file, SceneNode& node, const LinkCounts& counts) {
  const KeyTable<SceneNode>& table = KeyTable<SceneNode>::Get();
  static const int matrix = table.EntryOf("matrix");
  if (matrix < 0 || static_cast<size_t>(file.FieldCount(reader.Node())) > KeyTable<SceneNode>::kMaxWalkFields) {
    ReadRecord(reader, file, node);
    return;
  }
  const SceneFile::Field* track = nullptr;
  table.Read(reader, file, node, matrix, &track);
  if (!reader.Ok() || !track) return;
  if (LinkCounts::Links(node.mesh, counts.meshes) || LinkCounts::Links(node.bone, counts.bones) ||
      LinkCounts::Links(node.camera, counts.cameras) || LinkCounts::Links(node.light, counts.lights))
    reader.SkipFrom(*track);
  else
    reader.ArrayFrom(*track, node.matrix);
}

// Puts a record back at its defaults (every one zero or empty) for the next read, keeping
// the storage of its arrays.
struct Emptier {
  void Text(std::string_view, std::string& out) { out.clear(); }
  template <class T>
  void Raw(std::string_view, T& out) { out = T{}; }
  template <class T>
  void Array(std::string_view, std::vector<T>& out) { out.clear(); }
  // The lists stay, emptied: the read sizes them to the new count.
  void Parts(const std::string&, const std::string&, std::vector<std::vector<SceneTriangle>>& parts) {
    for (std::vector<SceneTriangle>& part : parts) part.clear();
  }
  void TextList(const std::string&, std::vector<std::string>& items) { items.clear(); }
};

template <class R>
void EmptyRecord(R& record) {
  Emptier emptier;
  VisitRecord(emptier, record);
  if constexpr (std::is_same_v<R, SceneVertexBuffer>)
    for (std::vector<Float3>& generated : record.generated) generated.clear();
}

// The number of records a kind lists in the root, before they are read.
size_t ListedRecords(const SceneFile& file, const char* kind) {
  const SceneFile::Field* field = file.FindField(0, kind);
  return field ? field->data.size() / sizeof(int32_t) : 0;
}

}  // namespace

bool SceneModel::Read(const std::vector<uint8_t>& fileBytes, SceneReadScope scope, uint64_t* heldBytes) {
  // The bytes outlive the container here: no copy. Its node and field tables stay with the
  // thread for the next read; a large file's go back when it is read.
  thread_local SceneFile container;
  struct Done {
    SceneFile& file;
    ~Done() {
      if (file.ByteCount() > SceneLimits::kKeptFileBytes) file.Clear();
      else file.Reset();
    }
  } done{container};
  if (heldBytes) *heldBytes = 0;
  if (!container.LoadInPlace(fileBytes)) {
    *this = SceneModel{};
    return false;
  }
  const bool ok = Read(container, scope, heldBytes);
  if (ok && heldBytes) *heldBytes += container.TableBytes();
  return ok;
}

bool SceneModel::Read(const SceneFile& file, SceneReadScope scope, uint64_t* heldBytes) {
  // Emptied in place, so that the records of a model read before keep their storage.
  comments.clear();
  frames = 0;
  fps = 0;
  const uint64_t fullBudget = CopyBudget(file.ByteCount());
  uint64_t budget = fullBudget;
  Reader root(file, 0, budget);
  std::string fileName;  // read and not used
  root.Text("file_name", fileName);
  root.Raw("Frames", frames);
  root.Raw("Fps", fps);
  root.Text("comments", comments);
  bool ok = true;
  std::vector<int32_t> positions;
  VisitRecordKinds(
      [&](const char* kind, auto& records) {
        positions.clear();
        Reader index(file, 0, budget);
        index.Array(kind, positions);
        using Record = typename std::decay_t<decltype(records)>::value_type;
        // The records themselves are copies too: a list of empty records, each of a few bytes
        // in the file, would make as much as their arrays.
        if (!ok || !index.Ok() || positions.size() > SceneLimits::kMaxRecords ||
            !index.Spend(uint64_t{positions.size()} * sizeof(Record))) {
          ok = false;
          return;
        }
        const size_t kept = std::min(records.size(), positions.size());
        records.resize(positions.size());
        for (size_t i = 0; i < kept; ++i) EmptyRecord(records[i]);
        if constexpr (std::is_same_v<Record, SceneMesh>) {
          if (scope == SceneReadScope::kWhatLoads) {
            for (size_t i = 0; i < positions.size() && ok; ++i) {
              Reader reader(file, positions[i], budget);
              ReadMeshToLoad(reader, file, records[i]);
              ok = reader.Ok();
            }
            return;
          }
        }
        if constexpr (std::is_same_v<Record, SceneNode>) {
          if (scope == SceneReadScope::kWhatLoads) {
            // Meshes and bones are read by now; cameras and lights are counted in the root.
            const LinkCounts counts{meshes.size(), bones.size(), ListedRecords(file, "camera"),
                                    ListedRecords(file, "light")};
            for (size_t i = 0; i < positions.size() && ok; ++i) {
              Reader reader(file, positions[i], budget);
              ReadNodeToLoad(reader, file, records[i], counts);
              ok = reader.Ok();
            }
            return;
          }
        }
        for (size_t i = 0; i < positions.size() && ok; ++i) {
          Reader reader(file, positions[i], budget);
          ReadRecord(reader, file, records[i]);
          ok = reader.Ok();
        }
      },
      *this);
  if (!ok) *this = SceneModel{};
  if (heldBytes) *heldBytes = ok ? fullBudget - budget : 0;
  return ok;
}


void CleanMeshMatrices(SceneModel& model) {
  for (SceneMesh& mesh : model.meshes) CleanMesh(mesh);
}
