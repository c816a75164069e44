// The node table of a load: nodes in depth-first order, local keys from the world tracks,
// children, the name index, and the layer sets.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/log.h"
#include "engine/math/matrix.h"
#include "engine/render/scene/model.h"
#include "engine/render/scene/scene_load_steps.h"
#include "engine/render/scene/scene_records.h"

using scene_load::Print;
using scene_load::Refers;

namespace {

// The children of every node by its "subnode" list, the root's being the nodes whose
// parent is 0 in scene order. False when the lists disagree with the parent fields: an
// entry outside the scene, a node listed twice or under another node than its parent, or
// a node left out.
bool ChildrenFromLists(const SceneModel& scene, std::vector<std::vector<int>>& children) {
  const int count = static_cast<int>(scene.nodes.size());
  children.assign(count, {});
  // Each list sized once: the root's children are the nodes under 0, the others' at most
  // their list.
  size_t rootChildren = 0;
  for (int k = 1; k < count; ++k) {
    if (scene.nodes[k].parent == 0) ++rootChildren;
    children[k].reserve(scene.nodes[k].subnode.size());
  }
  children[0].reserve(rootChildren);
  std::vector<bool> listed(count, false);
  int listedCount = 0;
  for (int k = 1; k < count; ++k) {
    if (scene.nodes[k].parent == 0) {
      children[0].push_back(k);
      listed[k] = true;
      ++listedCount;
    }
    for (int32_t entry : scene.nodes[k].subnode) {
      if (entry == 0) continue;
      if (entry < 0 || entry >= count || listed[entry] || scene.nodes[entry].parent != k)
        return false;
      children[k].push_back(entry);
      listed[entry] = true;
      ++listedCount;
    }
  }
  return listedCount == count - 1;
}

// The children of every node by the parent fields, in scene order. False for a parent
// outside the scene or a node that is its own parent.
bool ChildrenFromParents(const SceneModel& scene, std::vector<std::vector<int>>& children) {
  const int count = static_cast<int>(scene.nodes.size());
  children.assign(count, {});
  // Counted first, so that each list is sized once.
  std::vector<uint32_t> counts(count, 0);
  for (int k = 1; k < count; ++k) {
    int32_t parent = scene.nodes[k].parent;
    if (parent < 0 || parent >= count || parent == k) return false;
    ++counts[parent];
  }
  for (int k = 0; k < count; ++k) children[k].reserve(counts[k]);
  for (int k = 1; k < count; ++k) children[scene.nodes[k].parent].push_back(k);
  return true;
}

}  // namespace

// Children as the "subnode" lists give them. Lists that disagree with the parent fields are
// mended from those fields (a scene without any list uses them as they are). Every node is
// visited once.
bool scene_load::BuildNodeOrder(const SceneModel& scene, const std::string& path, NodeOrder& out) {
  std::vector<int>& order = out.order;
  std::vector<int>& newPos = out.newPos;
  std::vector<uint16_t>& subtree = out.subtree;
  std::vector<uint32_t>& childCount = out.childCount;
  const int count = static_cast<int>(scene.nodes.size());
  std::vector<std::vector<int>> children;
  const bool anyList = std::any_of(scene.nodes.begin(), scene.nodes.end(),
                                   [](const SceneNode& n) { return !n.subnode.empty(); });
  if (!anyList || !ChildrenFromLists(scene, children)) {
    if (anyList)
      Oz3::Log(0, "Load(%s): the node lists disagree with the parents; the parents are used",
               path.c_str());
    if (!ChildrenFromParents(scene, children)) return false;
  }
  order.assign(1, 0);
  order.reserve(count);
  newPos.assign(count, -1);
  newPos[0] = 0;
  subtree.assign(count, 1);
  // Explicit stack of (scene node, next child) so deep chains cannot overflow the stack.
  std::vector<std::pair<int, size_t>> stack{{0, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next < children[node].size()) {
      int child = children[node][next++];
      newPos[child] = static_cast<int>(order.size());
      order.push_back(child);
      stack.push_back({child, 0});
    } else {
      int done = node;
      stack.pop_back();
      subtree[newPos[done]] = static_cast<uint16_t>(order.size() - newPos[done]);
    }
  }
  if (static_cast<int>(order.size()) != count) return false;
  // Per node in the new order, how many children the walk gave it.
  childCount.resize(count);
  for (int k = 0; k < count; ++k) childCount[k] = static_cast<uint32_t>(children[order[k]].size());
  return true;
}

namespace {

Oz3::Matrix4 FileToMatrix4(const Matrix44& file) {
  Oz3::Matrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[4 * r + c] = file.m[4 * c + r];
  return m;
}

// The engine-form inverse of a world matrix; the identity when it has none.
Oz3::Matrix4 InverseOf(const Matrix44& file) {
  Oz3::Matrix4 inverse;
  if (!Oz3::InvertMatrix4(inverse, FileToMatrix4(file))) inverse.SetIdentity();
  return inverse;
}

// A parent's inverse as the local keys use it: the first three rows, each element spread
// over a vector of its own (made once per parent frame, used by every child).
struct ParentInverse {
#if defined(__SSE2__)
  __m128 element[12];
#else
  Oz3::Matrix4 m;
#endif
  explicit ParentInverse(const Oz3::Matrix4& inverse) {
#if defined(__SSE2__)
    for (int e = 0; e < 12; ++e) element[e] = _mm_set1_ps(inverse.m[e]);
#else
    m = inverse;
#endif
  }
};

// Local key N P^-1 (row-vector form), as an engine 3x4 matrix: the first three rows of
// parentInverse.Multiply(FileToMatrix4(world)).
Matrix34 LocalKey(const Matrix44& world, const ParentInverse& parentInverse) {
  Matrix34 key;
#if defined(__SSE2__)
  // The rows of the engine-form world matrix are the file matrix's columns; each row of the
  // key sums them weighted by a row of the inverse, in the order of the product's sums.
  __m128 t0 = _mm_loadu_ps(world.m), t1 = _mm_loadu_ps(world.m + 4);
  __m128 t2 = _mm_loadu_ps(world.m + 8), t3 = _mm_loadu_ps(world.m + 12);
  _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
  const __m128* p = parentInverse.element;
  for (int i = 0; i < 3; ++i, p += 4) {
    __m128 sum = _mm_mul_ps(p[0], t0);
    sum = _mm_add_ps(sum, _mm_mul_ps(p[1], t1));
    sum = _mm_add_ps(sum, _mm_mul_ps(p[2], t2));
    sum = _mm_add_ps(sum, _mm_mul_ps(p[3], t3));
    _mm_storeu_ps(key.m + 4 * i, sum);
  }
#else
  Oz3::Matrix4 local;
  parentInverse.m.Multiply(local, FileToMatrix4(world));
  std::memcpy(key.m, local.m, sizeof key.m);
#endif
  return key;
}

// Matrix34::SameBytes in line: every key of a track is compared with the next.
inline bool SameKeyBytes(const Matrix34& a, const Matrix34& b) {
#if defined(__SSE2__)
  const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.m));
  const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.m + 4));
  const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.m + 8));
  const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.m));
  const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.m + 4));
  const __m128i y2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.m + 8));
  const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(x0, y0), _mm_cmpeq_epi8(x1, y1)),
                                     _mm_cmpeq_epi8(x2, y2));
  return _mm_movemask_epi8(same) == 0xFFFF;
#else
  return a.SameBytes(b);
#endif
}

// What one key of a node's track takes.
constexpr size_t kKeyBytes = sizeof(Matrix34) + sizeof(uint16_t);

// A node's keys as they are made, frame by frame, into room for every frame: a key equal
// byte for byte to the one before it is not kept again, the kept one's end moves past it
// instead. Each kept key ends one past the last frame it covers.
class KeyWriter {
 public:
  KeyWriter(ModelNodeData& data, size_t frames) : data_(data) {
    data.keys.resize(frames);
    data.keyEnds.resize(frames);
    keys_ = data.keys.data();
    ends_ = data.keyEnds.data();
  }
  // In line: it runs once per frame of every track.
  [[gnu::always_inline]] void Add(const Matrix34& key) {
    ++frame_;
    if (kept_ && SameKeyBytes(keys_[kept_ - 1], key)) {
      ends_[kept_ - 1] = frame_;
      return;
    }
    keys_[kept_] = key;
    ends_[kept_++] = frame_;
  }
  // The node is animated when more than one key is left.
  void Finish(ModelNode& node) {
    data_.keys.resize(kept_);
    data_.keyEnds.resize(kept_);
    node.animated = kept_ > 1 ? 1 : 0;
  }

 private:
  ModelNodeData& data_;
  Matrix34* keys_;
  uint16_t* ends_;
  size_t kept_ = 0;
  uint16_t frame_ = 0;
};

// One identity key for frame 0.
void IdentityKey(ModelNodeData& data) {
  data.keys.assign(1, Matrix34::Identity());
  data.keyEnds.assign(1, 1);
}

// A name's first eight bytes, zeros past its end, as a number whose order is the order of
// the names where the two numbers differ.
uint64_t NamePrefix(const std::string& name) {
  uint64_t prefix = 0;
  const size_t n = std::min<size_t>(name.size(), 8);
  for (size_t i = 0; i < n; ++i) prefix |= uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
  return prefix;
}

struct NameKey {
  uint64_t prefix;
  int16_t node;
};

}  // namespace

// Inverse bind matrices, animation sources, the node table with names, children and local
// keys, and the name index. False fails the load; with the budget exceeded, it refuses it.
bool CRender::Object::BuildNodeTable(SceneModel& scene, const std::string& path,
                                     const scene_load::NodeOrder& nodeOrder, SceneBuildBudget& budget) {
  const int count = static_cast<int>(scene.nodes.size());
  const std::vector<int>& order = nodeOrder.order;
  const std::vector<int>& newPos = nodeOrder.newPos;
  const std::vector<uint16_t>& subtree = nodeOrder.subtree;
  const std::vector<uint32_t>& childCount = nodeOrder.childCount;
  ModelArena* const lists = &*arena;
  nodes.assign(count, ModelNode{});
  nodeData.reserve(count);
  for (int k = 0; k < count; ++k) nodeData.emplace_back(lists).children.reserve(childCount[k]);
  std::vector<const std::vector<Matrix44>*> source(count, nullptr);
  static const std::vector<Matrix44> kIdentitySource{Matrix44::Identity()};
  for (int k = 0; k < count; ++k) {
    const SceneNode& s = scene.nodes[order[k]];
    const Matrix44* inverseBind = &s.inv0_matrix;
    const std::vector<Matrix44>* src = &s.matrix;
    if (Refers(s.mesh, scene.meshes.size())) {
      inverseBind = &scene.meshes[s.mesh].inv0_matrix;
      src = &scene.meshes[s.mesh].matrix;
    }
    if (Refers(s.bone, scene.bones.size())) {
      inverseBind = &scene.bones[s.bone].inv0_matrix;
      src = &scene.bones[s.bone].matrix;
    }
    if (Refers(s.camera, scene.cameras.size())) src = &scene.cameras[s.camera].matrix;
    static const Matrix44 kIdentity = Matrix44::Identity();
    if (Refers(s.light, scene.lights.size())) {
      inverseBind = &kIdentity;
      src = &scene.lights[s.light].matrix;
    }
    if (src->size() > static_cast<size_t>(kMaxModelFrames)) return false;
    nodeData[k].inverseBind = FileToMatrix34(*inverseBind);
    source[k] = src;
  }
  Print("M");
  progress += 1;

  // Node table, names, children and local keys. A node without matrices sits on its
  // parent: one identity key, and its children see the parent's matrices through it.
  // The inverses of each parent's track, made once for all its children: node k's start
  // in `inverses`, or -1.
  // Kept by the thread, as it grows in steps of large entries; a large one goes back.
  thread_local std::vector<ParentInverse> keptInverses;
  std::vector<ParentInverse>& inverses = keptInverses;
  inverses.clear();
  struct GiveBackInverses {
    std::vector<ParentInverse>& inverses;
    ~GiveBackInverses() {
      if (inverses.capacity() * sizeof(ParentInverse) > SceneLimits::kKeptFileBytes / 4 ||
          std::uncaught_exceptions())
        inverses = {};
    }
  } giveBackInverses{inverses};
  // Grown by doubling from nothing, each new block held first: as much as it would take
  // on a thread that kept none, so that every thread refuses the same scenes.
  size_t inverseRoom = 0;
  auto roomForInverses = [&](size_t more) {
    if (inverses.size() + more <= inverseRoom) return true;
    inverseRoom = std::max(inverses.size() + more, 2 * inverseRoom);
    if (!budget.Hold(uint64_t{inverseRoom} * sizeof(ParentInverse))) return false;
    inverses.reserve(inverseRoom);
    return true;
  };
  std::vector<int32_t> inverseAt(count, -1);
  source[0] = &kIdentitySource;
  nodeData[0].name = std::move(scene.nodes[0].name);
  nodeData[0].userText = std::move(scene.nodes[0].user_text);
  for (int k = 1; k < count; ++k) {
    SceneNode& s = scene.nodes[order[k]];
    ModelNode& node = nodes[k];
    ModelNodeData& data = nodeData[k];
    node.layer = s.layer_number >= 0 && s.layer_number <= kMaxModelLayer
                     ? static_cast<int16_t>(s.layer_number) : int16_t{-1};
    layerCount = std::max<int>(layerCount, node.layer);
    data.name = std::move(s.name);
    data.userText = std::move(s.user_text);
    node.parent = static_cast<int16_t>(newPos[s.parent]);
    if (Refers(s.mesh, scene.meshes.size())) {
      node.kind = ModelNode::kMesh;
      node.index = static_cast<int16_t>(s.mesh);
    } else if (Refers(s.bone, scene.bones.size())) {
      node.kind = ModelNode::kBone;
      node.index = static_cast<int16_t>(s.bone);
    } else if (Refers(s.camera, scene.cameras.size())) {
      node.kind = ModelNode::kCamera;
      node.index = static_cast<int16_t>(s.camera);
    } else if (Refers(s.light, scene.lights.size())) {
      node.kind = ModelNode::kLight;
      node.index = static_cast<int16_t>(s.light);
    }
    nodeData[node.parent].children.push_back(static_cast<int16_t>(k));
    data.subtreeSize = subtree[k];

    const std::vector<Matrix44>& world = *source[k];
    // The keys' room comes from the arena, whose blocks are held as it takes them.
    budget.Count(uint64_t{std::max<size_t>(world.size(), 1)} * kKeyBytes);
    if (world.empty()) {
      source[k] = source[node.parent];
      IdentityKey(data);
      continue;
    }
    KeyWriter keys(data, world.size());
    if (node.parent == 0) {
      for (const Matrix44& m : world) keys.Add(FileToMatrix34(m));
      keys.Finish(node);
      continue;
    }
    // A parent track shorter than the child's holds its last matrix.
    const std::vector<Matrix44>& parentWorld = *source[node.parent];
    if (inverseAt[node.parent] < 0) {
      if (!roomForInverses(parentWorld.size())) return false;
      inverseAt[node.parent] = static_cast<int32_t>(inverses.size());
      // Four or two frames at a time where all invert; a singular one (which prints) alone.
      for (size_t f = 0; f < parentWorld.size();) {
        if (f + 3 < parentWorld.size()) {
          const Oz3::Matrix4 in[4] = {FileToMatrix4(parentWorld[f]), FileToMatrix4(parentWorld[f + 1]),
                                      FileToMatrix4(parentWorld[f + 2]), FileToMatrix4(parentWorld[f + 3])};
          Oz3::Matrix4 out[4];
          if (Oz3::InvertMatrix4Quad(out, in)) {
            for (const Oz3::Matrix4& inverse : out) inverses.emplace_back(inverse);
            f += 4;
            continue;
          }
        }
        if (f + 1 < parentWorld.size()) {
          const Oz3::Matrix4 in[2] = {FileToMatrix4(parentWorld[f]), FileToMatrix4(parentWorld[f + 1])};
          Oz3::Matrix4 out[2];
          if (Oz3::InvertMatrix4Pair(out, in)) {
            inverses.emplace_back(out[0]);
            inverses.emplace_back(out[1]);
            f += 2;
            continue;
          }
        }
        inverses.emplace_back(InverseOf(parentWorld[f++]));
      }
    }
    const ParentInverse* parentInverse = inverses.data() + inverseAt[node.parent];
    const size_t last = parentWorld.size() - 1;
    for (size_t f = 0; f < world.size(); ++f) keys.Add(LocalKey(world[f], parentInverse[std::min(f, last)]));
    keys.Finish(node);
  }
  // Name index: a name held by several nodes names the last of them, and each later one is
  // reported in node order.
  // Sorted by name and then node, most pairs told apart by their first bytes alone.
  std::vector<NameKey> names(static_cast<size_t>(count - 1));
  for (int k = 1; k < count; ++k) names[k - 1] = {NamePrefix(nodeData[k].name), static_cast<int16_t>(k)};
  std::sort(names.begin(), names.end(), [this](const NameKey& a, const NameKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (const int c = nodeData[a.node].name.compare(nodeData[b.node].name)) return c < 0;
    return a.node < b.node;
  });
  std::vector<int16_t> byName(names.size());
  for (size_t i = 0; i < names.size(); ++i) byName[i] = names[i].node;
  std::vector<uint8_t> repeated(static_cast<size_t>(count), 0);
  for (size_t i = 1; i < byName.size(); ++i)
    if (nodeData[byName[i]].name == nodeData[byName[i - 1]].name) repeated[byName[i]] = 1;
  for (int k = 1; k < count; ++k)
    if (repeated[k])
      std::printf("ERROR: DUPLICATE NODE %s in file %s\n", nodeData[k].name.c_str(), path.c_str());
  Print("R");
  progress += 1;

  for (size_t i = 0; i < byName.size(); ++i)
    if (i + 1 == byName.size() || nodeData[byName[i]].name != nodeData[byName[i + 1]].name)
      nameIndex.push_back(byName[i]);
  nodeData[0].subtreeSize = static_cast<uint16_t>(count);
  IdentityKey(nodeData[0]);

  Print("I");
  progress += 1;
  return true;
}

// Layer sets: the lights and meshes of a layer (and every bone when one of those meshes
// is skinned), with all their ancestors.
void CRender::Object::BuildLayerMasks() {
  const int count = static_cast<int>(nodes.size());
  layerMasks.assign(static_cast<size_t>(layerCount), LayerMask{});
  // The lights and meshes by layer, in node order, so each layer sees only its own.
  std::vector<int> start(static_cast<size_t>(layerCount) + 1, 0);
  for (int k = 1; k < count; ++k) {
    const ModelNode& node = nodes[k];
    if (node.layer >= 0 && node.layer < layerCount &&
        (node.kind == ModelNode::kLight || node.kind == ModelNode::kMesh))
      ++start[node.layer + 1];
  }
  for (int layer = 0; layer < layerCount; ++layer) start[layer + 1] += start[layer];
  std::vector<int> members(static_cast<size_t>(start[layerCount]));
  std::vector<int> next(start.begin(), start.end() - 1);
  for (int k = 1; k < count; ++k) {
    const ModelNode& node = nodes[k];
    if (node.layer >= 0 && node.layer < layerCount &&
        (node.kind == ModelNode::kLight || node.kind == ModelNode::kMesh))
      members[next[node.layer]++] = k;
  }
  LayerMask climbed;
  for (int layer = 0; layer < layerCount; ++layer) {
    LayerMask& mask = layerMasks[layer];
    bool skinned = false;
    for (int i = start[layer]; i < start[layer + 1]; ++i) {
      const int k = members[i];
      mask.set(k);
      if (nodes[k].kind == ModelNode::kMesh && meshes[nodes[k].index].skinned) skinned = true;
    }
    if (skinned)
      for (int16_t bone : boneNodes) mask.set(bone);
    // Ancestors: a parent always sits before its children, and each chain is climbed
    // once, up to a node an earlier climb passed.
    climbed.reset();
    auto climb = [&](int k) {
      while (k > 0 && !climbed.test(k)) {
        climbed.set(k);
        k = nodes[k].parent;
        mask.set(k);
      }
    };
    for (int i = start[layer]; i < start[layer + 1]; ++i) climb(members[i]);
    if (skinned)
      for (int16_t bone : boneNodes) climb(bone);
  }
}
