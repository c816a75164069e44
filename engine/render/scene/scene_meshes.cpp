// Building a model's meshes in memory: vertex layouts, interleaved vertex data in own or
// shared buffers, CPU-skinning vertices, per-part index data and bounds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/scene/model.h"
#include "engine/render/scene/model_skin.h"
#include "engine/render/scene/scene_records.h"

namespace {

// Meshes with no longer stream share a buffer per vertex format.
constexpr size_t kMaxSharedVertices = 1024;

bool Refers(int32_t ref, size_t count) { return ref >= 0 && static_cast<size_t>(ref) < count; }

// One element of a layout and the data it interleaves: entries of entryBytes each, of
// which the first copyBytes go into every vertex.
struct Source {
  const uint8_t* data;
  size_t entries;
  size_t entryBytes;
  uint32_t copyBytes;
};

// Four weights and four bone indices per vertex, for skinning on the device.
using Weights4 = std::array<float, 4>;
using Bones4 = std::array<int32_t, 4>;

// A list of at most N entries kept in place: a layout has a few elements, and a load makes
// two layouts per mesh.
template <class T, size_t N>
struct FixedList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  // Entries past `count` are never read: they are not even constructed (a load keeps two
  // layouts per mesh).
  FixedList() {}
  union {
    T items[N];
  };
  size_t count = 0;
  void push_back(const T& item) { std::construct_at(items + count++, item); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
  const T& operator[](size_t i) const { return items[i]; }
};

// Position, normal, colour, eight texture sets, weights and bones.
constexpr size_t kMaxLayoutElements = 13;

struct Layout {
  // Provided, so that the list of a load's layouts is not zeroed before the lists are set.
  Layout() {}
  FixedList<Source, kMaxLayoutElements> sources;
  FixedList<VertexElement, kMaxLayoutElements> elements;
  uint32_t vertexSize = 0;

  template <typename Entry>
  void Add(const std::vector<Entry>& data, uint32_t count, uint32_t semantic, uint32_t set = 0,
           uint32_t type = VertexElement::kFloat32) {
    VertexElement e{};  // every field set, as the layout lists' entries are not
    e.offset = vertexSize;
    if (semantic == VertexElement::kNormal) e.offset = (e.offset + 15) & ~uintptr_t{15};
    e.type = type;
    e.count = count;
    e.semantic = semantic;
    e.set = set;
    vertexSize = static_cast<uint32_t>(e.offset) + count * 4;
    elements.push_back(e);
    sources.push_back({reinterpret_cast<const uint8_t*>(data.data()), data.size(), sizeof(Entry), count * 4});
  }
  void Finish() {
    vertexSize = (vertexSize + 15) & ~15u;
    for (VertexElement& e : elements) e.stride = vertexSize;
  }
  bool Empty() const { return elements.empty(); }
  // What decides which meshes may share a buffer.
  // The element count, then four words per element.
  using SignatureKey = std::array<uint32_t, 1 + 4 * kMaxLayoutElements>;
  SignatureKey Signature() const {
    SignatureKey s{};
    s[0] = static_cast<uint32_t>(elements.size());
    size_t at = 1;
    for (const VertexElement& e : elements)
      for (uint32_t word : {e.type, e.count, e.semantic, e.set}) s[at++] = word;
    return s;
  }
  // Writes `count` vertices from `first` on into bytes already cleared to zero.
  void Interleave(std::vector<uint8_t>& bytes, uint32_t first, uint32_t count) const {
    // A mesh without vertices may share an empty buffer: there is nothing to point into.
    if (count == 0) return;
    for (size_t i = 0; i < sources.size(); ++i) {
      const Source& s = sources[i];
      const size_t n = std::min<size_t>(s.entries, count);
      uint8_t* const out = bytes.data() + size_t{first} * vertexSize + elements[i].offset;
      // The sizes in use as constants, so that each copy is a move or two, not a call.
      switch (s.copyBytes) {
        case 8: Copy<8>(out, s.data, n, s.entryBytes); break;
        case 12: Copy<12>(out, s.data, n, s.entryBytes); break;
        case 16: Copy<16>(out, s.data, n, s.entryBytes); break;
        default:
          for (size_t v = 0; v < n; ++v) std::memcpy(out + v * vertexSize, s.data + v * s.entryBytes, s.copyBytes);
      }
    }
  }
  template <size_t Bytes>
  void Copy(uint8_t* out, const uint8_t* in, size_t n, size_t entryBytes) const {
    for (size_t v = 0; v < n; ++v, out += vertexSize, in += entryBytes) std::memcpy(out, in, Bytes);
  }
};

// Billboard mode from a name beginning with "!billboard".
int32_t BillboardMode(const std::string& name) {
  static const char kPrefix[] = "!billboard";
  if (name.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return 0;
  std::string rest = name.substr(sizeof kPrefix - 1);
  if (rest.compare(0, 2, "_x") == 0) return 2;
  if (rest.compare(0, 2, "_y") == 0) return 3;
  if (rest.compare(0, 2, "_z") == 0) return 4;
  return 1;
}

// TransformPoint34 over a mesh's vertices: the same products and sums in the same order,
// the three rows at once.
void TransformInPlace(const Matrix34& m, std::vector<Float3>& points) {
#if defined(__SSE2__)
  const __m128 c0 = _mm_setr_ps(m.at(0, 0), m.at(1, 0), m.at(2, 0), 0);
  const __m128 c1 = _mm_setr_ps(m.at(0, 1), m.at(1, 1), m.at(2, 1), 0);
  const __m128 c2 = _mm_setr_ps(m.at(0, 2), m.at(1, 2), m.at(2, 2), 0);
  const __m128 c3 = _mm_setr_ps(m.at(0, 3), m.at(1, 3), m.at(2, 3), 0);
  for (Float3& p : points) {
    __m128 r = _mm_mul_ps(c0, _mm_set1_ps(p[0]));
    r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_set1_ps(p[1])));
    r = _mm_add_ps(r, _mm_mul_ps(c2, _mm_set1_ps(p[2])));
    r = _mm_add_ps(r, c3);
    _mm_storel_pi(reinterpret_cast<__m64*>(p.data()), r);
    _mm_store_ss(p.data() + 2, _mm_movehl_ps(r, r));
  }
#else
  for (Float3& p : points) {
    const float x = p[0], y = p[1], z = p[2];
    for (int i = 0; i < 3; ++i) p[i] = m.at(i, 0) * x + m.at(i, 1) * y + m.at(i, 2) * z + m.at(i, 3);
  }
#endif
}

void ComputeBounds(ModelMesh& mesh, const std::vector<Float3>& positions) {
  if (positions.empty()) return;  // zero bounds
  double sum[3] = {};
  float lo[3], hi[3];
  for (int c = 0; c < 3; ++c) lo[c] = hi[c] = positions[0][c];
  for (const Float3& p : positions) {
    for (int c = 0; c < 3; ++c) {
      sum[c] += p[c];
      lo[c] = std::min(lo[c], p[c]);
      hi[c] = std::max(hi[c], p[c]);
    }
  }
  float centre[3];
  for (int c = 0; c < 3; ++c) centre[c] = static_cast<float>(sum[c] / static_cast<double>(positions.size()));
  float radius = 0;
  for (const Float3& p : positions) {
    float dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
    radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  if (mesh.skinned) {
    radius *= 2;
    for (int c = 0; c < 3; ++c) {
      float half = (hi[c] - lo[c]) * 0.5f;
      lo[c] -= half;
      hi[c] += half;
    }
  }
  for (int c = 0; c < 3; ++c) {
    mesh.centre[c] = mesh.boundsCentre[c] = centre[c];
    mesh.boxMin[c] = lo[c];
    mesh.boxMax[c] = hi[c];
  }
  mesh.radius = radius;
}

// What the build holds per mesh besides the data it takes as it goes: the mesh, its two
// layouts and the other lists below with an entry per mesh, at most two buffers, and a
// batch of its own format.
using BatchKey = std::pair<Layout::SignatureKey, Layout::SignatureKey>;
constexpr size_t kMeshBuildBytes =
    sizeof(ModelMesh) + 2 * sizeof(Layout) + 2 * sizeof(std::vector<Float3>) + 2 * sizeof(std::vector<Float3>*) +
    sizeof(std::vector<Weights4>) + sizeof(std::vector<Bones4>) + sizeof(uint32_t) + sizeof(SceneTriangleBuffer*) +
    sizeof(std::array<uint32_t, 2>) + 2 * sizeof(ModelVertexBuffer) +
    sizeof(std::pair<const BatchKey, std::array<int32_t, 2>>) + 4 * sizeof(void*);

}  // namespace

bool CRender::Object::BuildMeshes(SceneModel& scene, uint32_t deviceCaps, SceneBuildBudget& budget) {
  static const std::vector<Float3> kNone;
  static const SceneVertexBuffer kNoVertices;
  static const SceneTriangleBuffer kNoTriangles;
  const size_t meshCount = scene.meshes.size();
  ModelArena* const lists = &*arena;
  if (!budget.HoldForRecords(uint64_t{meshCount} * kMeshBuildBytes + scene.vertexBuffers.size() * sizeof(uint32_t)))
    return false;
  meshes.reserve(meshCount);
  vertexBuffers.reserve(2 * meshCount);
  for (size_t i = 0; i < meshCount; ++i) meshes.emplace_back(lists);

  // Per mesh: its positions and normals (transformed for unskinned meshes), and its two
  // layouts. A vertex buffer shared by two meshes is copied first, so that it is never
  // transformed twice.
  std::vector<std::vector<Float3>> copiedPositions(meshCount), copiedNormals(meshCount);
  std::vector<std::vector<Float3>*> positions(meshCount), normals(meshCount);
  std::vector<std::vector<Weights4>> weights(meshCount);
  std::vector<std::vector<Bones4>> bones(meshCount);
  std::vector<Layout> layoutA(meshCount), layoutB(meshCount);
  std::vector<uint32_t> vertexCount(meshCount, 0);
  std::vector<const SceneTriangleBuffer*> triangles(meshCount, &kNoTriangles);
  // The scene goes after the load: a vertex buffer only one mesh draws has its positions
  // and normals transformed where they are, instead of in a copy.
  std::vector<uint32_t> vertexBufferUsers(scene.vertexBuffers.size(), 0);
  for (const SceneMesh& s : scene.meshes) {
    if (!Refers(s.trianglebuffer, scene.triangleBuffers.size())) continue;
    const int32_t vb = scene.triangleBuffers[s.trianglebuffer].vertexbuffer;
    if (Refers(vb, scene.vertexBuffers.size())) ++vertexBufferUsers[vb];
  }

  for (size_t i = 0; i < meshCount; ++i) {
    const SceneMesh& s = scene.meshes[i];
    ModelMesh& mesh = meshes[i];
    const SceneTriangleBuffer* tb = &kNoTriangles;
    if (Refers(s.trianglebuffer, scene.triangleBuffers.size())) tb = &scene.triangleBuffers[s.trianglebuffer];
    triangles[i] = tb;
    const SceneVertexBuffer* vb = &kNoVertices;
    positions[i] = &copiedPositions[i];
    normals[i] = &copiedNormals[i];
    if (tb != &kNoTriangles && Refers(tb->vertexbuffer, scene.vertexBuffers.size())) {
      SceneVertexBuffer& own = scene.vertexBuffers[tb->vertexbuffer];
      vb = &own;
      if (vertexBufferUsers[tb->vertexbuffer] == 1) {
        positions[i] = &own.xyz;
        normals[i] = &own.normal;
      } else {
        if (!budget.Take((uint64_t{own.xyz.size()} + own.normal.size()) * sizeof(Float3))) return false;
        copiedPositions[i] = own.xyz;
        copiedNormals[i] = own.normal;
      }
    }
    if (s.is_skined == 0) {
      Matrix34 inv0 = FileToMatrix34(s.inv0_matrix);
      Matrix34 rotation = inv0;
      rotation.m[3] = rotation.m[7] = rotation.m[11] = 0;
      TransformInPlace(inv0, *positions[i]);
      TransformInPlace(rotation, *normals[i]);
    }

    const bool boned = !vb->bone[0].empty() && !vb->weight[0].empty();
    const bool onDevice = (deviceCaps & kCapsDeviceSkinning) != 0;
    mesh.cpuSkinned = boned && !onDevice;
    if (boned) {
      for (int c = 0; c < 4; ++c) {
        for (int32_t b : vb->bone[c]) {
          if (b <= 0 || static_cast<size_t>(b) >= boneNodes.size()) continue;
          if (mesh.rootBone == 0 || boneNodes[b] < boneNodes[mesh.rootBone]) mesh.rootBone = b;
        }
      }
    }

    Layout& a = layoutA[i];
    Layout& b = layoutB[i];
    Layout& geometry = mesh.cpuSkinned ? b : a;
    geometry.Add(*positions[i], 3, VertexElement::kPosition);
    geometry.Add(*normals[i], 3, VertexElement::kNormal);
    if (!vb->color.empty()) a.Add(vb->color, 3, VertexElement::kColour);
    for (uint32_t set = 0; set < 8; ++set)
      if (!vb->uvw[set].empty()) a.Add(vb->uvw[set], 2, VertexElement::kTexCoord, set);
    if (boned && onDevice) {
      // Channels 0 to 3, a missing entry giving weight 0 and bone 0.
      size_t n = 0;
      for (int c = 0; c < 4; ++c) n = std::max({n, vb->weight[c].size(), vb->bone[c].size()});
      if (!budget.Take(uint64_t{n} * (sizeof(Weights4) + sizeof(Bones4)))) return false;
      weights[i].assign(n, Weights4{});
      bones[i].assign(n, Bones4{});
      for (int c = 0; c < 4; ++c) {
        for (size_t v = 0; v < vb->weight[c].size(); ++v) weights[i][v][c] = vb->weight[c][v];
        for (size_t v = 0; v < vb->bone[c].size(); ++v) {
          const int32_t bone = vb->bone[c][v];
          bones[i][v][c] = bone >= 0 && static_cast<size_t>(bone) < boneNodes.size() ? bone : 0;
        }
      }
      a.Add(weights[i], 4, VertexElement::kBoneWeights);
      a.Add(bones[i], 4, VertexElement::kBoneIndices, 0, VertexElement::kInt32);
    }
    a.Finish();
    b.Finish();

    // Both layouts hold every vertex of the mesh, so their ranges in the buffers agree.
    size_t count = 0;
    for (const Layout* layout : {&a, &b})
      for (const Source& src : layout->sources) count = std::max(count, src.entries);
    vertexCount[i] = static_cast<uint32_t>(count);
    // The mesh's vertices in its buffers, own or shared, and its skinning copy.
    const uint64_t vertexBytes = uint64_t{a.vertexSize} + b.vertexSize + (mesh.cpuSkinned ? sizeof(SkinVertex) : 0);
    if (!budget.Take(vertexBytes * count)) return false;

    if (mesh.cpuSkinned) {
      mesh.skinVertices.assign(count, SkinVertex{});
      for (size_t v = 0; v < count; ++v) {
        SkinVertex& sv = mesh.skinVertices[v];
        if (v < positions[i]->size()) std::memcpy(sv.position, (*positions[i])[v].data(), 12);
        if (v < normals[i]->size()) std::memcpy(sv.normal, (*normals[i])[v].data(), 12);
        float rest = 0;
        for (int c = 1; c < 4; ++c) {
          sv.weights[c] = v < vb->weight[c].size() ? vb->weight[c][v] : 0.0f;
          rest += sv.weights[c];
        }
        sv.weights[0] = 1.0f - rest;
        for (int c = 0; c < 4; ++c) sv.bones[c] = v < vb->bone[c].size() ? vb->bone[c][v] : 0;
      }
      Skinning::CheckBoneIndices(mesh.skinVertices, boneNodes.size(), path, s.name);
    }
    progress = 200 + static_cast<int>(100 * (i + 1) / meshCount);
  }

  // Buffers: a mesh with more than 1024 vertices gets its own; smaller ones share a batch
  // with meshes whose two layouts both have the same format, so that a skinned mesh's
  // streams start at the same vertex.
  std::map<BatchKey, std::array<int32_t, 2>> batches;
  // Each mesh's place in its buffers is fixed first, so that every buffer is sized once and
  // then filled.
  auto lastBatch = batches.end();
  std::vector<std::array<uint32_t, 2>> firsts(meshCount, {0, 0});
  for (size_t i = 0; i < meshCount; ++i) {
    ModelMesh& mesh = meshes[i];
    const Layout* layouts[2] = {&layoutA[i], &layoutB[i]};
    const uint32_t count = vertexCount[i];
    // Skinning rewrites a CPU-skinned mesh's whole buffer: it shares with no other mesh.
    const bool own = count > kMaxSharedVertices || mesh.cpuSkinned;
    std::array<int32_t, 2> target = {-1, -1};
    if (!own) {
      auto key = std::make_pair(layoutA[i].Signature(), layoutB[i].Signature());
      // Meshes in a row mostly share their format: the last batch is tried first.
      if (lastBatch != batches.end() && lastBatch->first == key) {
        target = lastBatch->second;
      } else {
        auto [it, added] = batches.try_emplace(key, std::array<int32_t, 2>{-1, -1});
        lastBatch = it;
        if (added) {
          for (int s = 0; s < 2; ++s) {
            if (layouts[s]->Empty()) continue;
            it->second[s] = static_cast<int32_t>(vertexBuffers.size());
            ModelVertexBuffer buffer;
            buffer.vertexSize = layouts[s]->vertexSize;
            buffer.dynamic = s == 1;
            buffer.batch = 1;
            vertexBuffers.push_back(std::move(buffer));
          }
        }
        target = it->second;
      }
    } else {
      for (int s = 0; s < 2; ++s) {
        if (layouts[s]->Empty()) continue;
        target[s] = static_cast<int32_t>(vertexBuffers.size());
        ModelVertexBuffer buffer;
        buffer.vertexSize = layouts[s]->vertexSize;
        buffer.dynamic = s == 1;
        vertexBuffers.push_back(std::move(buffer));
      }
    }
    mesh.firstVertex = 0;
    mesh.streams.reserve(layouts[0]->elements.size() + layouts[1]->elements.size());
    mesh.elementStream.reserve(mesh.streams.capacity());
    for (int s = 0; s < 2; ++s) {
      if (target[s] < 0) continue;
      ModelVertexBuffer& buffer = vertexBuffers[target[s]];
      uint32_t first = buffer.vertexCount;
      buffer.vertexCount += count;
      firsts[i][s] = first;
      mesh.firstVertex = static_cast<int32_t>(first);
      mesh.buffer[s] = target[s];
      for (const VertexElement& e : layouts[s]->elements) {
        mesh.streams.push_back(e);
        mesh.elementStream.push_back(static_cast<uint8_t>(s));
      }
    }
    mesh.lastVertex = mesh.firstVertex + static_cast<int32_t>(count) - 1;
  }
  for (ModelVertexBuffer& buffer : vertexBuffers) buffer.bytes.assign(size_t{buffer.vertexCount} * buffer.vertexSize, 0);
  for (size_t i = 0; i < meshCount; ++i) {
    const ModelMesh& mesh = meshes[i];
    const Layout* layouts[2] = {&layoutA[i], &layoutB[i]};
    for (int s = 0; s < 2; ++s)
      if (mesh.buffer[s] >= 0) layouts[s]->Interleave(vertexBuffers[mesh.buffer[s]].bytes, firsts[i][s], vertexCount[i]);
    progress = 300 + static_cast<int>(100 * (i + 1) / meshCount);
  }
  progress = 400;
  std::fputs("V", stdout);
  std::fflush(stdout);

  for (size_t i = 0; i < meshCount; ++i) {
    SceneMesh& s = scene.meshes[i];
    const SceneTriangleBuffer& tb = *triangles[i];
    ModelMesh& mesh = meshes[i];
    mesh.skinned = s.is_skined != 0;
    mesh.hasColours = 0;
    for (const VertexElement& e : mesh.streams)
      if (e.semantic == VertexElement::kColour) mesh.hasColours = 1;
    mesh.visibility.assign(s.visibility.begin(), s.visibility.end());
    mesh.noFog = s.name.find("!nofog") != std::string::npos;
    mesh.billboard = BillboardMode(s.name);
    const uint32_t count = vertexCount[i];
    mesh.parts.reserve(tb.parts.size());
    for (size_t p = 0; p < tb.parts.size(); ++p) {
      MeshPart& part = mesh.parts.emplace_back(lists);
      uint32_t largest = 0;
      uint32_t smallest = UINT32_MAX;
      const uint32_t first = static_cast<uint32_t>(mesh.firstVertex);
      // Every mesh drawing a triangle buffer has the buffer's indices of its own, in the
      // arena, whose blocks are held as it takes them.
      budget.Count(uint64_t{tb.parts[p].size()} * sizeof(SceneTriangle));
      part.indices.resize(3 * tb.parts[p].size());
      uint32_t* out = part.indices.data();
      for (const SceneTriangle& t : tb.parts[p]) {
        // A triangle that names a vertex the mesh does not have is dropped.
        if (t[0] >= count || t[1] >= count || t[2] >= count) continue;
        for (uint32_t v : t) {
          uint32_t index = v + first;
          *out++ = index;
          largest = std::max(largest, index);
          smallest = std::min(smallest, index);
        }
      }
      part.indices.resize(static_cast<size_t>(out - part.indices.data()));
      part.indexCount = static_cast<int32_t>(part.indices.size());
      part.indexBits = largest < 255 ? 8 : largest < 65530 ? 16 : 32;
      part.minIndex = part.indices.empty() ? 0 : static_cast<int32_t>(smallest);
      part.maxIndex = static_cast<int32_t>(largest);
      int32_t material = p < tb.material.size() ? tb.material[p] : -1;
      part.material = Refers(material, scene.materials.size()) ? material : -1;
    }
    ComputeBounds(mesh, *positions[i]);
    progress = 400 + static_cast<int>(100 * (i + 1) / meshCount);
  }
  std::fputs("m", stdout);
  std::fflush(stdout);
  return true;
}
