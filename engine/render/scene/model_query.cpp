// Sampling the model core's tracks and answering questions about its nodes: information,
// triangles, vertices, transforms, cameras, node names, bone palettes, texture matrices.
#include "engine/render/scene/model_query.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/scene/model.h"

// Samples a model's animation tracks and answers questions about its nodes. The queries for node
// information, triangles, names, vertices and cameras first call IsReady, which polls the loader
// for textures still pending, and they fail while there are some. Node transforms come from each
// node's keys, multiplied up the parent chain; float tracks drive the field of view and the
// texture matrices. The bone palette is built from node transforms the caller hands in. The
// counter adds up the key samples GetNodeTransform takes.
std::atomic<uint32_t> gNodeSampleCount{0};

void SplitFrameTime(float time, int& frame, float& fraction) {
  frame = 0;
  fraction = 0;
  // The limit is the largest float below 2^31, so the cast to int cannot overflow.
  if (!std::isfinite(time) || std::fabs(time) >= 2147483520.0f) return;
  frame = static_cast<int>(time);
  // 7.25 gives frame 7 and 0.25; for -1.25 the cast gives -1 but floor gives -2, so the fraction
  // is 0.75.
  fraction = time - std::floor(time);
}

namespace {

// Entry i and the fraction towards entry i + 1 for a track of n >= 2 entries.
void TrackPosition(size_t n, float time, size_t& i, float& f) {
  if (!(time > 0) || !std::isfinite(time)) time = 0;
  double whole = std::floor(static_cast<double>(time));
  f = time - static_cast<float>(whole);
  // The remainder is at most n - 2, so entry i + 1 exists. With 5 entries, time 9.5 gives 9 mod 4
  // = 1 and blends entries 1 and 2 evenly; time 4 is back at entry 0.
  i = static_cast<size_t>(std::fmod(whole, static_cast<double>(n - 1)));
}

}  // namespace

float SampleFloatTrack(std::span<const float> track, float time) {
  if (track.empty()) return 0;
  if (track.size() == 1) return track[0];
  size_t i;
  float f;
  TrackPosition(track.size(), time, i, f);
  return f * track[i + 1] + (1 - f) * track[i];
}

Float3 SampleVec3Track(std::span<const Float3> track, float time) {
  if (track.empty()) return {0, 0, 0};
  if (track.size() == 1) return track[0];
  size_t i;
  float f;
  TrackPosition(track.size(), time, i, f);
  Float3 r;
  for (int c = 0; c < 3; ++c) r[c] = f * track[i + 1][c] + (1 - f) * track[i][c];
  return r;
}

Matrix34 SampleNodeKeys(std::span<const Matrix34> keys, std::span<const uint16_t> ends,
                        int frame, float fraction) {
  if (keys.empty() || ends.size() != keys.size()) return Matrix34::Identity();
  int last = ends.back();
  if (last <= 1) return keys[0];
  int k = std::max(frame, 0) % (last - 1);
  // Key j covers the frames from ends[j - 1] up to but not including ends[j], so the ends must
  // ascend. With ends 3, 4, 6 the period is 5: frame 7 becomes k = 2, j = 0, and as 3 == k + 1
  // keys 0 and 1 are blended. Since k + 1 < last, the last key never blends and keys[j + 1]
  // exists.
  size_t j = std::upper_bound(ends.begin(), ends.end(), k) - ends.begin();
  if (ends[j] == k + 1)
    return AddMatrix34(ScaleMatrix34(keys[j], 1 - fraction), ScaleMatrix34(keys[j + 1], fraction));
  return keys[j];
}

void ModelTextureMap::GetMatrix(float time, float out[16]) const {
  float su = SampleFloatTrack(uscl, time), sv = SampleFloatTrack(vscl, time);
  float ou = SampleFloatTrack(uoff, time), ov = SampleFloatTrack(voff, time);
  // Scales about the texture's centre: u becomes su * (u - ou - 0.5) + 0.5. With su = 2 and ou = 0
  // the translation is -0.5, so u = 0.5 stays put.
  const float m[16] = {su, 0, 0, 0,  //
                       0, sv, 0, 0,  //
                       0, 0, 1, 0,   //
                       0.5f - su * ou - 0.5f * su, 0.5f - sv * ov - 0.5f * sv, 0, 1};
  std::memcpy(out, m, sizeof m);
}

bool CRender::Object::IsReady() {
  // RefreshTextures locks the same mutex again, so it has to be one a thread can take twice.
  Oz3::MutexLock lock(mutex);
  if (!loaded) return false;
  if (pendingTextures > 0) RefreshTextures();
  return pendingTextures == 0;
}

void CRender::Object::RefreshTextures() {
  Oz3::MutexLock lock(mutex);
  int pending = 0;
  for (TextureRef& ref : textureRefs) {
    if (!ref.image) continue;
    DeviceTexture* texture = nullptr;
    if (loader.probe && loader.probe(ref.image, &texture))
      ref.texture = texture;
    else
      ++pending;
  }
  for (ModelTextureMap& map : textureMaps)
    if (map.file >= 0) map.texture = textureRefs[map.file].texture;
  pendingTextures = pending;
}

bool CRender::Object::GetNodeInfo(int node, ModelNodeInfo& out) {
  if (!IsReady() || node < 0 || static_cast<size_t>(node) >= nodes.size()) return false;
  const ModelNode& n = nodes[node];
  out.name = nodeData[node].name.c_str();
  out.userText = nodeData[node].userText.c_str();
  switch (n.kind) {
    case ModelNode::kMesh: out.kindBits = kNodeBitMesh; break;
    case ModelNode::kCamera: out.kindBits = kNodeBitCamera; break;
    case ModelNode::kBone: out.kindBits = kNodeBitBone; break;
    case ModelNode::kLight: out.kindBits = kNodeBitLight; break;
    default: out.kindBits = 0;
  }
  out.parent = n.parent;
  out.layer = n.layer;
  out.partCount = n.kind == ModelNode::kMesh ? static_cast<int32_t>(meshes[n.index].parts.size()) : -1;
  return true;
}

namespace {

// The mesh of a mesh node, or null.
const ModelMesh* MeshOf(const CRender::Object& model, int node) {
  if (model.meshes.empty() || node < 0 || static_cast<size_t>(node) >= model.nodes.size()) return nullptr;
  const ModelNode& n = model.nodes[node];
  if (n.kind != ModelNode::kMesh) return nullptr;
  return &model.meshes[n.index];
}

uint32_t* CopyPart(const MeshPart& part, const ModelMesh& mesh, int base, uint32_t* out) {
  if (!out) return nullptr;
  // The subtraction may wrap, and adding the index wraps it back: with firstVertex 100 and base 0,
  // index 103 becomes 3.
  uint32_t shift = static_cast<uint32_t>(base) - static_cast<uint32_t>(mesh.firstVertex);
  for (uint32_t index : part.indices) *out++ = index + shift;
  return out;
}

}  // namespace

int CRender::Object::GetPartTriangles(int node, int part, int base, uint32_t* indices, int* material) {
  if (!IsReady()) return 0;
  const ModelMesh* mesh = MeshOf(*this, node);
  if (!mesh) return 0;
  if (part >= 0) {
    if (static_cast<size_t>(part) >= mesh->parts.size()) return 0;
    const MeshPart& p = mesh->parts[part];
    if (material) *material = p.material;
    CopyPart(p, *mesh, base, indices);
    return p.indexCount / 3;
  }
  if (material) *material = -1;
  int triangles = 0;
  for (const MeshPart& p : mesh->parts) {
    // CopyPart returns the next free position, so the parts follow one another; a null buffer
    // stays null and the triangles are only counted.
    indices = CopyPart(p, *mesh, base, indices);
    triangles += p.indexCount / 3;
  }
  return triangles;
}

int CRender::Object::FindNode(const char* name) {
  if (!IsReady()) return -1;
  if (!name) return static_cast<int>(nodes.size());
  // The binary search needs nameIndex sorted by node name. It stops at the first name not below
  // the key, hence the equality test after it.
  auto it = std::lower_bound(nameIndex.begin(), nameIndex.end(), name,
                             [this](int16_t n, const char* key) { return nodeData[n].name < key; });
  if (it == nameIndex.end() || nodeData[*it].name != name) return -1;
  return *it;
}

int CRender::Object::GetMeshVertices(int node, float* out, bool inModelSpace) {
  if (!IsReady()) return 0;
  const ModelMesh* mesh = MeshOf(*this, node);
  if (!mesh) return 0;
  const int count = mesh->cpuSkinned ? static_cast<int>(mesh->skinVertices.size()) : mesh->VertexCount();
  if (!out) return count;
  Matrix34 m = Matrix34::Identity();
  if (inModelSpace) GetNodeTransform(node, 0, m);
  if (mesh->cpuSkinned) {
    for (const SkinVertex& v : mesh->skinVertices) {
      TransformPoint34(m, v.position, out);
      out += 3;
    }
    return count;
  }
  const VertexElement* position = nullptr;
  size_t stream = 0;
  for (size_t i = 0; i < mesh->streams.size(); ++i) {
    if (mesh->streams[i].semantic == VertexElement::kPosition) {
      position = &mesh->streams[i];
      stream = mesh->elementStream[i];
    }
  }
  if (!position || position->stride < 1 || mesh->buffer[stream] < 0) return count;
  const ModelVertexBuffer& buffer = vertexBuffers[mesh->buffer[stream]];
  for (int v = mesh->firstVertex; v <= mesh->lastVertex; ++v) {
    float p[3];
    std::memcpy(p, &buffer.bytes[size_t(v) * position->stride + position->offset], sizeof p);
    TransformPoint34(m, p, out);
    out += 3;
  }
  return count;
}

void CRender::Object::GetNodeTransform(int node, float time, Matrix34& out) const {
  out = Matrix34::Identity();
  if (node <= 0 || static_cast<size_t>(node) >= nodes.size()) return;
  int frame;
  float fraction;
  SplitFrameTime(time, frame, fraction);
  const ModelNodeData* data = &nodeData[node];
  out = SampleNodeKeys(data->keys, data->keyEnds, frame, fraction);
  uint32_t samples = 1;
  // The walk stops at node 0 without sampling it, so every parent chain has to end there. Parents
  // multiply on the left: for node 5 under 2 under 0 the result is K2 * K5, counted as 2 samples.
  for (int p = nodes[node].parent; p != 0; p = nodes[p].parent) {
    data = &nodeData[p];
    out = MultiplyMatrix34(SampleNodeKeys(data->keys, data->keyEnds, frame, fraction), out);
    ++samples;
  }
  gNodeSampleCount.fetch_add(samples, std::memory_order_relaxed);
}

bool CRender::Object::GetCamera(int node, float time, float out[16], float* fovDegrees) {
  if (!IsReady() || node < 0 || static_cast<size_t>(node) >= nodes.size()) return false;
  const ModelNode& n = nodes[node];
  if (n.kind != ModelNode::kCamera || n.index < 0 || static_cast<size_t>(n.index) >= cameras.size())
    return false;
  Matrix34 w;
  GetNodeTransform(node, time, w);
  for (int r = 0; r < 3; ++r) {
    // Reorders the node's axes: the first output column is its negated z axis, the second its x
    // axis and the third its y axis. The translation keeps its place.
    out[4 * r + 0] = -w.at(r, 2);
    out[4 * r + 1] = w.at(r, 0);
    out[4 * r + 2] = w.at(r, 1);
    out[4 * r + 3] = w.at(r, 3);
  }
  out[12] = out[13] = out[14] = 0;
  out[15] = 1;
  if (fovDegrees) *fovDegrees = SampleFloatTrack(cameras[n.index], time);
  return true;
}

void CRender::Object::GetBonePalette(Matrix34* out, const Matrix34* transforms) const {
  if (boneNodes.empty()) return;
  // Entry 0 is a zero matrix, so a weight on bone 0 adds nothing to a blended vertex.
  std::memset(out[0].m, 0, sizeof out[0].m);
  for (size_t b = 1; b < boneNodes.size(); ++b) {
    int n = boneNodes[b];
    // The inverse bind matrix applies first, then the node's transform. transforms is indexed by
    // node, out by bone.
    out[b] = MultiplyMatrix34(transforms[n], nodeData[n].inverseBind);
  }
}
