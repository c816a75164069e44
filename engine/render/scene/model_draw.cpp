// Drawing a model core into the render core's lists by layer mask, with animation blended
// in from other models, and unloading it safely while draws of it may still be queued.
#include <cstring>

#include "engine/core/clock.h"
#include "engine/render/gl/device.h"
#include "engine/render/scene/model.h"
#include "engine/render/scene/model_query.h"
#include "engine/render/core/render_records.h"

namespace {

// Work areas shared by every draw; draws run on the thread that builds the frame only.
// Transforms: the first half for the model's pose, the second for a blend entry's.
struct DrawScratch {
  std::vector<Matrix34> transforms;
  std::vector<int16_t> visible;  // node positions, in node order
  LayerMask set;
};

DrawScratch& Scratch() {
  static DrawScratch scratch;
  return scratch;
}

// Whether the mask shows layer `layer`: "1" at its place, or the mask ended before it.
// Hidden (negative) layers are never shown.
bool Shows(const char* mask, size_t maskLength, int layer) {
  if (layer < 0) return false;
  if (!mask || static_cast<size_t>(layer) >= maskLength) return true;
  return mask[layer] == '1';
}

// Node n's transform from keys at (frame, fraction): the single key of a static node below
// the root, else the sample, placed on its parent's transform.
void PoseNode(const CRender::Object& keysOf, const CRender::Object& tableOf, int n, int frame,
              float fraction, Matrix34* pose) {
  const ModelNodeData& data = keysOf.nodeData[n];
  const ModelNode& node = keysOf.nodes[n];
  const int parent = tableOf.nodes[n].parent;
  if (parent == 0) {
    pose[n] = node.animated ? SampleNodeKeys(data.keys, data.keyEnds, frame, fraction) : data.keys[0];
    return;
  }
  pose[n] = MultiplyMatrix34(pose[parent], SampleNodeKeys(data.keys, data.keyEnds, frame, fraction));
  gNodeSampleCount.fetch_add(1, std::memory_order_relaxed);
}

// The 3x4 matrix padded to 4x4 and inverted; the identity when singular.
Matrix34 Inverse(const Matrix34& m) {
  Matrix34 inverse = m;
  if (!InvertMatrix34(inverse)) return Matrix34::Identity();
  return inverse;
}

}  // namespace

void CRender::Object::Draw(const Matrix34& modelMatrix, float time, const BlendEntry* blends,
                           int blendCount, const char* layerMask,
                           const MaterialTextureOverride* overrides, int overrideCount,
                           const float colour[4]) {
  CRender* core = CRender::Current();
  if (!core) return;
  bool pending;
  {
    Oz3::MutexLock lock(mutex);
    if (!device) return;
    ++users;
    drawThread = std::this_thread::get_id();
    pending = pendingTextures > 0;
  }
  if (pending) RefreshTextures();
  core->AddModelInUse(this);

  const int count = static_cast<int>(nodes.size());
  DrawScratch& scratch = Scratch();
  if (scratch.transforms.size() < 2 * static_cast<size_t>(count))
    scratch.transforms.resize(2 * static_cast<size_t>(count), Matrix34::Identity());
  Matrix34* pose = scratch.transforms.data();
  Matrix34* other = pose + count;

  // The nodes the shown layers need.
  const size_t maskLength = layerMask ? std::strlen(layerMask) : 0;
  LayerMask& set = scratch.set;
  set.reset();
  for (int layer = 0; layer < layerCount; ++layer)
    if (Shows(layerMask, maskLength, layer)) set |= layerMasks[layer];
  if (set.none()) return;

  int frame;
  float fraction;
  SplitFrameTime(time, frame, fraction);
  scratch.visible.clear();
  for (int n = 1; n < count; ++n) {
    if (!set.test(n)) continue;
    scratch.visible.push_back(static_cast<int16_t>(n));
    PoseNode(*this, *this, n, frame, fraction, pose);
  }

  for (int b = 0; b < blendCount; ++b) {
    const BlendEntry& entry = blends[b];
    const Object* source = entry.model;
    if (!source || !source->loaded || static_cast<int>(source->nodes.size()) != count) continue;
    int blendFrame;
    float blendFraction;
    SplitFrameTime(entry.time, blendFrame, blendFraction);
    for (int16_t n : scratch.visible) PoseNode(*source, *this, n, blendFrame, blendFraction, other);

    Matrix34 correction = Matrix34::Identity();
    int first = 0, end = count;
    if (entry.node && entry.node[0]) {
      const int root = FindNode(entry.node);
      if (root > 0) {
        // Only the named subtree takes the blend, re-based on the named node's parent: its
        // pose here, the other model's undone. Right below the root nothing is undone.
        const int parent = nodes[root].parent;
        if (parent != 0) correction = MultiplyMatrix34(pose[parent], Inverse(other[parent]));
        first = root;
        end = root + nodeData[root].subtreeSize;
      }
    }
    const float w = entry.weight;
    for (int16_t n : scratch.visible) {
      if (n < first || n >= end) continue;
      const Matrix34 target = MultiplyMatrix34(correction, other[n]);
      pose[n] = AddMatrix34(ScaleMatrix34(pose[n], 1 - w), ScaleMatrix34(target, w));
    }
  }

  const Matrix34* palette = nullptr;
  bool paletteMade = false;
  for (int16_t n : scratch.visible) {
    const ModelNode& node = nodes[n];
    if (!Shows(layerMask, maskLength, node.layer)) continue;
    if (node.kind == ModelNode::kLight) {
      const ModelLight& light = lights[node.index];
      const Float3 c = SampleVec3Track(light.colour, time);
      if (light.IsFog())
        core->SetFog(light.fog, c.data());
      else
        core->AddLight(this, MultiplyMatrix34(modelMatrix, pose[n]), c.data(), light);
    } else if (node.kind == ModelNode::kMesh) {
      const ModelMesh& mesh = meshes[node.index];
      const float visibility = SampleFloatTrack(mesh.visibility, time);
      if (visibility == 0) continue;
      if (mesh.skinned && !paletteMade) {
        paletteMade = true;
        const int bones = BonePaletteSize();
        if (bones > 0) {
          auto* memory = static_cast<Matrix34*>(
              core->GetFrameArena().Alloc(sizeof(Matrix34) * bones, 16));
          GetBonePalette(memory, pose);
          palette = memory;
        }
      }
      RenderItem item;
      item.model = this;
      item.colour[0] = colour[0];
      item.colour[1] = colour[1];
      item.colour[2] = colour[2];
      item.colour[3] = colour[3] * visibility;
      item.bonePalette = mesh.skinned ? palette : nullptr;
      item.mesh = node.index;
      item.time = time;
      core->AddModelNode(item, modelMatrix, pose[n], overrides, overrideCount);
    }
  }
}

CRender::Object::~Object() {
  if (device) Unload();
}

bool CRender::Object::Unload() {
  Oz3::MutexLock lock(mutex);
  if (!device) {
    // Built in memory only: nothing of the device to give back.
    ClearModel();
    return true;
  }
  // Textures still pending are abandoned: the loader gets them back all the same.
  if (pendingTextures > 0) RefreshTextures();
  while (users > 0) {
    // The frame that lowers the count runs on the thread that queued the draws.
    if (drawThread == std::this_thread::get_id()) return false;
    mutex.Unlock();
    Oz3::Sleep(10);
    mutex.Lock();
  }
  ReleaseDeviceObjects(*device);
  ClearModel();
  return true;
}

namespace {

// A model core whose draws are still queued in this thread's frame; freed from the render
// core's release list once that frame has ended. The list is flushed before the frame
// lowers the user counts, so the first flush puts it back for the next frame's.
class RetiredModel final : public CRender::Releasable {
 public:
  explicit RetiredModel(std::unique_ptr<CRender::Object> model) : model_(std::move(model)) {}

  void Release() override {
    if (model_->Unload()) {
      delete this;
      return;
    }
    CRender::Current()->AddRelease(this);
  }

 private:
  ~RetiredModel() = default;
  std::unique_ptr<CRender::Object> model_;
};

}  // namespace

void CRender::Object::Retire(std::unique_ptr<Object> model) {
  if (!model || model->Unload()) return;
  // Unload refused because this thread queued draws in its frame.
  if (CRender* core = CRender::Current()) {
    core->AddRelease(new RetiredModel(std::move(model)));
    return;
  }
  // Without a core no frame will ever draw them.
  {
    Oz3::MutexLock lock(model->mutex);
    model->users = 0;
  }
  model->Unload();
}
