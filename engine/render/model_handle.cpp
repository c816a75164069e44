// Oz3::IObject_low's twin conversions, Oz3::Object_low over the model core, and the
// Oz3::Model handle.
#include "engine/render/model_handle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/matrix.h"
#include "engine/render/bitmap.h"
#include "engine/render/irender.h"
#include "engine/render/lower_layer.h"
#include "engine/render/scene/model.h"
#include "engine/render/texture_cache.h"

namespace Oz3 {
namespace {

CRender::Image* ActiveBitmapTexture(Bitmap* bitmap) { return bitmap->GetTextureObject(); }

BitmapTextureSource gBitmapTextures = &ActiveBitmapTexture;

// Truncates towards zero, so 1.5 becomes 6144 and -0.0001 becomes 0. The scaled value must fit an
// int32_t, which limits v to magnitudes below 524288.
int32_t ToFixed(float v) { return static_cast<int32_t>(std::trunc(v * 4096.0f)); }
float FromFixed(int32_t v) { return static_cast<float>(v) / 4096.0f; }

// Components must lie in 0 to 1: the product is truncated, so 0.5 packs as 127, and the mask keeps
// just the low byte of whatever results.
uint32_t PackColour(const float c[4]) {
  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i)
    packed |= (static_cast<uint32_t>(static_cast<int32_t>(c[i] * 255.0f)) & 0xff) << (8 * i);
  return packed;
}

void UnpackColour(uint32_t packed, float c[4]) {
  for (int i = 0; i < 4; ++i) c[i] = static_cast<float>((packed >> (8 * i)) & 0xff) / 255.0f;
}

// The render core's override records for a draw; an override without a ready bitmap keeps
// the material's own texture.
int OverrideTable(const TextureOverride* overrides, int count,
                  CRender::MaterialTextureOverride table[kMaxDrawOverrides]) {
  // A null list counts as empty whatever count says. A negative count becomes 0 and one of 20
  // becomes 16, so entries past the table's size are dropped.
  const int n = overrides ? std::clamp(count, 0, kMaxDrawOverrides) : 0;
  for (int i = 0; i < n; ++i) {
    table[i].material = overrides[i].material;
    table[i].slot = overrides[i].slot;
    table[i].image =
        overrides[i].bitmap ? gBitmapTextures(overrides[i].bitmap) : nullptr;
  }
  return n;
}

// Copies as many bytes as out.m occupies, so that array has to match the twelve floats of the
// argument in size and order.
Matrix34 ToMatrix34(const float m[12]) {
  Matrix34 out;
  std::memcpy(out.m, m, sizeof out.m);
  return out;
}

}  // namespace

// The pointer is kept non-null here, which is why OverrideTable calls through it without a test.
void SetBitmapTextureSource(BitmapTextureSource source) {
  gBitmapTextures = source ? source : &ActiveBitmapTexture;
}

// ---- IObject_low twins -----------------------------------------------------------------

bool IObject_low::QueryNodeFixed(int node, int kind, int32_t* out) {
  // The base versions of a twin pair call each other, so a class that overrides neither would
  // recurse without end. Object_low supplies the float side, and its fixed-point calls arrive
  // here.
  ObjectNodeInfo info;
  if (!GetNodeInfo(node, info)) return false;
  // The low four bits of kind give the values per vertex: 19 & 15 is 3, so 100 vertices need 300
  // values. The caller's array must hold as many, and a negative vertex count is taken as 0.
  std::vector<float> values(static_cast<size_t>(kind & 15) * std::max(info.vertexCount, 0));
  // The query fills a local buffer first, so out stays untouched when it fails.
  if (!QueryNode(node, kind, values.data())) return false;
  for (size_t i = 0; i < values.size(); ++i) out[i] = ToFixed(values[i]);
  return true;
}

bool IObject_low::QueryNode(int node, int kind, float* out) {
  ObjectNodeInfo info;
  if (!GetNodeInfo(node, info)) return false;
  std::vector<int32_t> values(static_cast<size_t>(kind & 15) * std::max(info.vertexCount, 0));
  if (!QueryNodeFixed(node, kind, values.data())) return false;
  for (size_t i = 0; i < values.size(); ++i) out[i] = FromFixed(values[i]);
  return true;
}

void IObject_low::GetNodeTransform(float out[12], int node, float time) {
  int32_t fixed[12];
  // The time passes through fixed point too, so it is cut to steps of 1/4096 of a frame.
  GetNodeTransformFixed(node, ToFixed(time), fixed);
  for (int i = 0; i < 12; ++i) out[i] = FromFixed(fixed[i]);
}

void IObject_low::GetNodeTransformFixed(int node, int32_t time, int32_t out[12]) {
  float m[12];
  GetNodeTransform(m, node, FromFixed(time));
  for (int i = 0; i < 12; ++i) out[i] = ToFixed(m[i]);
}

void IObject_low::DrawFixed(const int32_t matrix[12], int32_t frame, const char* layerMask,
                            uint32_t colour, const TextureOverride* overrides, int overrideCount) {
  float m[12], c[4];
  for (int i = 0; i < 12; ++i) m[i] = FromFixed(matrix[i]);
  // The colour comes back in steps of 1/255: a component packed from 0.5 arrives as 127 / 255,
  // about 0.498.
  UnpackColour(colour, c);
  Draw(m, FromFixed(frame), layerMask, c, overrides, overrideCount);
}

void IObject_low::Draw(const float matrix[12], float frame, const char* layerMask,
                       const float colour[4], const TextureOverride* overrides,
                       int overrideCount) {
  int32_t m[12];
  for (int i = 0; i < 12; ++i) m[i] = ToFixed(matrix[i]);
  DrawFixed(m, ToFixed(frame), layerMask, PackColour(colour), overrides, overrideCount);
}

// ---- Object_low ------------------------------------------------------------------------

Object_low::Object_low() : core_(Lower::ConstructObject()) {}

// DestroyObject decides when the core is freed, so the pointer must be released to it. Left in the
// unique_ptr, the core would be deleted a second time, possibly with draws of it still queued.
Object_low::~Object_low() { Lower::DestroyObject(core_.release()); }

std::unique_ptr<Object_low> Object_low::CreateFromFile(IFile& file, int) {
  // The constructor is private, which rules out std::make_unique. From here on a failed load also
  // returns the core through the destructor.
  std::unique_ptr<Object_low> object(new Object_low());
  CRender::Object::LoaderTriple triple;
  TextureCache* cache = GetTextureCache();
  if (cache) triple = cache->GetLoaderTriple();
  // With no texture cache the loader argument is null rather than a pointer to an empty triple.
  if (!Lower::LoadObject(object->core_.get(), file.GetPath().c_str(), cache ? &triple : nullptr))
    return nullptr;
  return object;
}

void Object_low::GetInfo(float& fps, int& frameCount, int& nodeCount) {
  Lower::GetObjectInfo(core_.get(), fps, frameCount, nodeCount);
}

bool Object_low::GetNodeInfo(int node, ObjectNodeInfo& out) {
  // Filled before out is touched, so an unknown node leaves the caller's record as it was.
  ModelNodeInfo record;
  if (!Lower::GetObjectNodeInfo(core_.get(), node, record)) return false;
  out.name = record.name;
  out.kindBits = record.kindBits;
  out.parent = record.parent;
  out.layer = record.layer;
  out.partCount = record.partCount;
  // A null output asks for the count alone. QueryNodeFixed sizes its buffer from this number, so
  // it must agree with what QueryNode writes for the same node.
  out.vertexCount = Lower::GetObjectMeshVertices(core_.get(), node, nullptr, false);
  return true;
}

void Object_low::GetMeshPartInfo(int node, int part, const char** materialName, int* triangles) {
  // Starts as -1, no material, in case the call below does not set it.
  int material = -1;
  const int count = Lower::GetObjectPartTriangles(core_.get(), node, part, 0, nullptr, &material);
  if (triangles) *triangles = count;
  if (materialName) *materialName = Lower::GetObjectMaterialName(core_.get(), material);
}

bool Object_low::QueryNode(int node, int kind, float* out) {
  if (kind != 19) return false;
  // Positions in model space, as the node stands at frame 0.
  return Lower::GetObjectMeshVertices(core_.get(), node, out, true) > 0;
}

// The material index is required by the call but dropped here; GetMeshPartInfo is the method that
// reports it.
int Object_low::GetMeshTriangles(int node, int part, uint32_t* out) {
  int material;
  return Lower::GetObjectPartTriangles(core_.get(), node, part, 0, out, &material);
}

void Object_low::GetNodeTransform(float out[12], int node, float time) {
  Matrix34 m;
  Lower::GetObjectNodeTransform(core_.get(), node, time, m);
  std::memcpy(out, m.m, sizeof m.m);
}

bool Object_low::GetCameraFov(int node, float time, float* fovDegrees) {
  float matrix[16];
  float fov = 0;
  if (!Lower::GetObjectCamera(core_.get(), node, time, matrix, &fov)) return false;
  // A null fovDegrees turns the call into a plain test for a camera node.
  if (fovDegrees) *fovDegrees = fov;
  return true;
}

void Object_low::Draw(const float matrix[12], float frame, const char* layerMask,
                      const float colour[4], const TextureOverride* overrides, int overrideCount) {
  CRender::MaterialTextureOverride table[kMaxDrawOverrides] = {};
  const int count = OverrideTable(overrides, overrideCount, table);
  Lower::DrawObject(core_.get(), ToMatrix34(matrix), frame, nullptr, 0, layerMask, table, count,
                    colour);
}

void Object_low::DrawAttached(const float matrix[12], float frame, const char* layerMask,
                              float alpha, int32_t, int32_t, int32_t, int32_t,
                              const TextureOverride* overrides, int overrideCount,
                              const BlendEntry* blends, int blendCount) {
  CRender::Object::BlendEntry entries[kMaxBlendEntries];
  const int n = blends ? std::clamp(blendCount, 0, kMaxBlendEntries) : 0;
  for (int i = 0; i < n; ++i) {
    Model* model = blends[i].model;
    // One entry that is not ready cancels the whole draw, before anything reaches the core.
    // IsReady may also take up that model's pending object here, which makes the GetObject call
    // below valid.
    if (!model || !model->IsReady()) return;
    entries[i] = {&model->GetObject()->Core(), blends[i].time, blends[i].weight, blends[i].node};
  }
  CRender::MaterialTextureOverride table[kMaxDrawOverrides] = {};
  const int count = OverrideTable(overrides, overrideCount, table);
  const float colour[4] = {1, 1, 1, alpha};
  Lower::DrawObject(core_.get(), ToMatrix34(matrix), frame, entries, n, layerMask, table, count,
                    colour);
}

// ---- Model -------------------------------------------------------------------------------

Model::~Model() { Unload(); }

void Model::Unload() {
  // Waits for the mutex, unlike IsReady, so both objects and the values derived from them go
  // together.
  MutexLock lock(mutex_);
  pending_.reset();
  active_.reset();
  fps_ = 0;
  frameCount_ = nodeCount_ = 0;
  index_.clear();
}

bool Model::Load(const char* path, int flags) {
  // Runs before the path is checked, so Load with a null path still empties the handle and returns
  // false.
  Unload();
  if (!path) return false;
  std::unique_ptr<IFile> file = GetFileSystem().Open(path, "r");
  if (!file) return false;
  // Built without holding the mutex, since loading can be slow. Just the hand-over below is
  // locked, so IsReady finds the mutex free for nearly the whole load.
  std::unique_ptr<Object_low> object = Object_low::CreateFromFile(*file, flags);
  if (!object) return false;
  MutexLock lock(mutex_);
  pending_ = std::move(object);
  return true;
}

bool Model::IsReady() {
  if (active_) return true;
  // A zero wait means a busy mutex reads as not ready. The caller skips its draw and can ask again
  // next frame. Every return after this point has to unlock by hand.
  if (!mutex_.TryLock(0)) return false;
  if (!pending_) {
    mutex_.Unlock();
    return false;
  }
  // Must come before the sort, because NodeName reads names through active_.
  active_ = std::move(pending_);
  active_->GetInfo(fps_, frameCount_, nodeCount_);
  index_.resize(static_cast<size_t>(nodeCount_));
  for (int n = 0; n < nodeCount_; ++n) index_[n] = n;
  // Stable, so that of two nodes of one name the later is found, as in the core.
  std::stable_sort(index_.begin(), index_.end(), [this](int a, int b) {
    return std::strcmp(NodeName(a), NodeName(b)) < 0;
  });
  mutex_.Unlock();
  return true;
}

// Dereferences active_, so it may be called just while an object is active; FindNode tests IsReady
// first.
const char* Model::NodeName(int node) {
  return Lower::GetObjectNodeName(&active_->Core(), node);
}

int Model::FindNode(const char* name) {
  if (!IsReady() || index_.empty() || !name) return -1;
  // Finds the first entry sorting after the name, then steps back to the last one not after it.
  // With nodes 0 "arm", 1 "leg" and 2 "arm" the index is 0, 2, 1; a search for "arm" stops at node
  // 1 and steps back to 2.
  auto it = std::upper_bound(index_.begin(), index_.end(), name, [this](const char* key, int n) {
    return std::strcmp(key, NodeName(n)) < 0;
  });
  // Every name sorts after the one sought, and there is no entry to step back to.
  if (it == index_.begin()) return -1;
  --it;
  return std::strcmp(NodeName(*it), name) == 0 ? *it : -1;
}

void Model::Draw(const float matrix[12], float frame, const char* layerMask, float alpha, float r,
                 float g, float b, float a, const TextureOverride* overrides, int overrideCount,
                 int) {
  if (!IsReady()) return;
  // The two alphas multiply: 0.5 and 0.5 draw at 0.25.
  const float colour[4] = {r, g, b, a * alpha};
  active_->Draw(matrix, frame, layerMask, colour, overrides, overrideCount);
}

void Model::DrawAt(float x, float y, float z, float angleX, float angleY, float angleZ,
                   float frame, const char* layerMask, float alpha, float r, float g, float b,
                   float a, const TextureOverride* overrides, int overrideCount, int ignored) {
  constexpr float kRadians = static_cast<float>(3.1415927410125732 / 180.0);
  const float angles[3] = {angleX * kRadians, angleY * kRadians, angleZ * kRadians};
  float rotation[9];
  EulerToMatrix3(rotation, angles);
  const float translation[3] = {x, y, z};
  Matrix4 m;
  m.SetRotationTranslation(rotation, translation);
  // Draw takes twelve floats, so the matrix's last row is left out.
  Draw(m.m, frame, layerMask, alpha, r, g, b, a, overrides, overrideCount, ignored);
}

void Model::GetCamera(float frame, const char* nodeName, float out[16], float* fovDegrees,
                      float aspect) {
  // Written first so that each early return below leaves a usable camera. The last row of out also
  // keeps these values, as the loop fills three rows.
  Matrix4 identity;
  identity.SetIdentity();
  std::memcpy(out, identity.m, sizeof identity.m);
  if (fovDegrees) *fovDegrees = 90.0f;
  if (!IsReady()) return;
  const int node = FindNode(nodeName);
  if (node < 0) return;
  // An aspect of 0 asks for the renderer's, or 1 when there is no renderer; this also keeps the
  // division below away from zero.
  if (aspect == 0) aspect = gRender ? gRender->GetAspect() : 1.0f;
  float t[12];
  active_->GetNodeTransform(t, node, frame);
  // Reorders the columns of each row and negates the third. An identity transform gives the rows
  // (0, 1, 0), (0, 0, 1) and (-1, 0, 0), with the position left in the fourth column.
  for (int i = 0; i < 3; ++i) {
    out[4 * i + 0] = -t[4 * i + 2];
    out[4 * i + 1] = t[4 * i + 0];
    out[4 * i + 2] = t[4 * i + 1];
    out[4 * i + 3] = t[4 * i + 3];
  }
  float horizontal;
  if (fovDegrees && active_->GetCameraFov(node, frame, &horizontal)) {
    // Dividing by 360 instead of 180 gives half the angle in radians. The tangent of the half
    // angle scales with the aspect, the angle itself does not: 90 degrees at 16:9 gives atan(1 /
    // 1.778) x 2, about 58.7 degrees.
    const double h = horizontal * 3.14159265358979323846 / 360.0;
    *fovDegrees = static_cast<float>(2.0 * std::atan(std::tan(h) / aspect) * 180.0 /
                                     3.14159265358979323846);
  }
}

}  // namespace Oz3
