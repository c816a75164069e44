// The render core's frame: sorting, culling and drawing the scene's items in the fixed
// order of passes, then releasing what the frame held and preparing the next.
#include "engine/render/core/crender.h"
#include "engine/render/core/core_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/render/gl/device.h"
#include "engine/render/core/image.h"
#include "engine/render/core/item_math.h"
#include "engine/render/core/render_records.h"
#include "engine/render/gl/frame_stats.h"
#include "engine/render/scene/model.h"

namespace {

constexpr float kIdentity44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kWhite[4] = {1, 1, 1, 1};

// Back to front; equal distances in submission order. A squared distance is never
// negative, so its bits order like the number; NaN was made 0 before.
uint64_t BackToFrontOrder(float distance, int sequence) {
  uint32_t bits;
  std::memcpy(&bits, &distance, sizeof bits);
  return static_cast<uint64_t>(~bits) << 32 | static_cast<uint32_t>(sequence);
}

// Orders keys by material and then model, keeping equal keys as they are: a stable radix
// sort over the bytes of the two pointers, from the model's lowest to the material's
// highest, passing over the bytes in which no two keys differ (most of them: a frame's
// materials lie close together). No comparison, so no guessing at branches.
template <class Key>
void SortByMaterialAndModel(std::vector<Key>& keys, std::vector<Key>& scratch) {
  const size_t n = keys.size();
  if (n < 2) return;
  uint64_t varies[2] = {0, 0};  // model, material
  for (const Key& k : keys) {
    varies[0] |= k.model ^ keys[0].model;
    varies[1] |= k.material ^ keys[0].material;
  }
  scratch.resize(n);
  Key* from = keys.data();
  Key* to = scratch.data();
  for (int word = 0; word < 2; ++word) {
    for (int shift = 0; shift < 64; shift += 8) {
      if (((varies[word] >> shift) & 0xff) == 0) continue;
      size_t start[257] = {};
      for (size_t i = 0; i < n; ++i) {
        const uint64_t v = word == 0 ? from[i].model : from[i].material;
        ++start[((v >> shift) & 0xff) + 1];
      }
      for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
      for (size_t i = 0; i < n; ++i) {
        const uint64_t v = word == 0 ? from[i].model : from[i].material;
        to[start[(v >> shift) & 0xff]++] = from[i];
      }
      std::swap(from, to);
    }
  }
  if (from != keys.data()) std::copy(from, from + n, keys.data());
}

// Frustum::TestSphere for many spheres: the planes transposed once, then the same sums in
// the same order for each sphere.
class SphereCull {
 public:
  explicit SphereCull(const CRender::Frustum& frustum) : frustum_(frustum) {
#if defined(__SSE2__)
    a_[0] = _mm_loadu_ps(frustum.planes[0]), a_[1] = _mm_loadu_ps(frustum.planes[1]);
    a_[2] = _mm_loadu_ps(frustum.planes[2]), a_[3] = _mm_loadu_ps(frustum.planes[3]);
    b_[0] = _mm_loadu_ps(frustum.planes[4]), b_[1] = _mm_loadu_ps(frustum.planes[5]);
    b_[2] = b_[1], b_[3] = b_[1];
    _MM_TRANSPOSE4_PS(a_[0], a_[1], a_[2], a_[3]);
    _MM_TRANSPOSE4_PS(b_[0], b_[1], b_[2], b_[3]);
#endif
  }
  bool Inside(const RenderItem& item) const {
    const float radiusSquared = item.radius * item.radius;
#if defined(__SSE2__)
    const __m128 vx = _mm_set1_ps(item.centre[0]), vy = _mm_set1_ps(item.centre[1]);
    const __m128 vz = _mm_set1_ps(item.centre[2]);
    const __m128 r = _mm_set1_ps(radiusSquared), zero = _mm_setzero_ps();
    auto outside = [&](const __m128* p) {
      const __m128 d = _mm_add_ps(
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(p[0], vx), _mm_mul_ps(p[1], vy)), _mm_mul_ps(p[2], vz)),
          p[3]);
      return _mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(d, zero), _mm_cmpgt_ps(_mm_mul_ps(d, d), r)));
    };
    return (outside(a_) | outside(b_)) == 0;
#else
    return frustum_.TestSphere(item.centre[0], item.centre[1], item.centre[2], radiusSquared);
#endif
  }

 private:
  const CRender::Frustum& frustum_;
#if defined(__SSE2__)
  __m128 a_[4], b_[4];
#endif
};

void Prefetch(const RenderItem& item) {
  const char* at = reinterpret_cast<const char*>(&item);
  for (size_t line = 0; line < sizeof(RenderItem); line += 64) __builtin_prefetch(at + line);
}

void PrefetchMesh(const RenderItem& item) {
  const char* mesh = reinterpret_cast<const char*>(item.model->meshes.data() + item.mesh);
  for (size_t line = 0; line < sizeof(ModelMesh); line += 64) __builtin_prefetch(mesh + line);
}

// The mesh's centre of vertices, which places a translucent item for its distance.
void PrefetchCentre(const RenderItem& item) {
  __builtin_prefetch(item.model->meshes[item.mesh].vertexCentre);
}

// The part lies in its mesh's own array: fetched once the mesh has arrived.
void PrefetchPart(const RenderItem& item) {
  const char* part = reinterpret_cast<const char*>(
      item.model->meshes[item.mesh].parts.data() + item.part);
  __builtin_prefetch(part);
  __builtin_prefetch(part + sizeof(MeshPart) - 1);
}

}  // namespace

void CRender::RenderFrame(bool clearColour, bool clearDepth, bool present) {
  if (!device_) return;
  const bool drawn = targetKind_ != TargetKind::kNone;
  if (drawn) {
    // Bias x projection x view: world points to projective screen texture coordinates.
    Oz3::Matrix4 bias;
    bias.m[0] = 0.5f, bias.m[3] = 0.5f;
    bias.m[5] = 0.5f, bias.m[7] = 0.5f;
    bias.m[10] = 1.0f;
    bias.m[15] = 1.0f;
    Oz3::Matrix4 projectionView;
    projection_.Multiply(projectionView, view_);
    bias.Multiply(screenSpace_, projectionView);
    item_math::PrepareAffineLeft(screenSpace_.m, screenSpaceLanes_);
    frustum_.Extract(projection_, view_);

    // The lights first: the items' choices of them are made as they are sorted.
    PrepareLights();
    SortItems();
    device_->SetRenderTarget(target_);
    BeginScenePass();
    DrawScene();
  }
  FlushReleaseList();
  if (drawn) Draw2D();
  Release2D();
  ReleaseImages();
  ReleaseModels();
  opaque_.clear();
  translucent_.clear();
  opaqueOrder_.clear();
  translucentOrder_.clear();
  lines_.clear();
  ReleaseParticles();
  // The model layer's samples since the last frame reach the statistics the device shows.
  Oz3::GetFrameStats().modelEvaluations += static_cast<int>(gNodeSampleCount.exchange(0));
  if (drawn) {
    SetParameter(parameters_.color, kWhite, 4);
    if (present && targetKind_ == TargetKind::kWindow) {
      device_->Present();
      itemSequence_ = 0;
    }
    device_->Clear(0, 0, 0, clearColour, clearDepth);
  }
  arena_.Reset();
  lights_.clear();
  targetKind_ = TargetKind::kNone;
  target_ = nullptr;
}

void CRender::SortItems() {
  // An item outside the view is never drawn: culled here, it is not sorted either. The
  // order of the rest is the one the whole list would give them.
  const SphereCull cull(frustum_);
  auto visible = [&cull](const RenderItem& item) { return cull.Inside(item); };
  // Each drawn item's lights, chosen here in the order of the records in memory and away
  // from the binding's branches, so that one item's weighing overlaps the next one's.
  if (translucentLights_.size() < translucent_.size()) translucentLights_.resize(translucent_.size());
  if (opaqueLights_.size() < opaque_.size()) opaqueLights_.resize(opaque_.size());
  weighings_.clear();
  translucentOrder_.clear();
  translucentOrder_.reserve(translucent_.size());
  constexpr size_t kCentreAhead = 8;
  for (size_t i = 0; i < translucent_.size(); ++i) {
    if (i + kCentreAhead < translucent_.size()) PrefetchCentre(translucent_[i + kCentreAhead]);
    RenderItem& item = translucent_[i];
    const ModelMesh& mesh = item.model->meshes[item.mesh];
    float p[3];
    item_math::TransformPoint(item.world, mesh.vertexCentre, p);
    const float dx = p[0] - eye_[0], dy = p[1] - eye_[1], dz = p[2] - eye_[2];
    const float d = dx * dx + dy * dy + dz * dz;
    item.distance = std::isnan(d) ? 0.0f : d;
    if (!visible(item)) continue;
    translucentOrder_.push_back(
        {BackToFrontOrder(item.distance, item.sequence), static_cast<uint32_t>(i)});
    weighings_.push_back({&item, {p[0], p[1], p[2]}, item.radius, &translucentLights_[i],
                          item.material->unlit != 0});
  }
  opaqueOrder_.clear();
  opaqueOrder_.reserve(opaque_.size());
  for (size_t i = 0; i < opaque_.size(); ++i) {
    const RenderItem& item = opaque_[i];
    if (!visible(item)) continue;
    opaqueOrder_.push_back({reinterpret_cast<uintptr_t>(item.material),
                            reinterpret_cast<uintptr_t>(item.model), static_cast<uint32_t>(i)});
    float p[3];
    item_math::TransformPoint(item.world, item.model->meshes[item.mesh].vertexCentre, p);
    weighings_.push_back({&item, {p[0], p[1], p[2]}, item.radius, &opaqueLights_[i],
                          item.material->unlit != 0});
  }
  ChooseQueuedLights();
  // Items of one material, and within it of one model, lie together; the rest in
  // submission order.
  SortByMaterialAndModel(opaqueOrder_, opaqueScratch_);
  std::sort(translucentOrder_.begin(), translucentOrder_.end(),
            [](const TranslucentKey& a, const TranslucentKey& b) { return a.order < b.order; });
}

void CRender::DrawScene() {
  grabsThisFrame_ = 0;
  // The records are visited out of their order in memory, and each reaches into its mesh
  // and the mesh's part: all are fetched ahead.
  // Each a few items ahead, and each once what leads to it has had two items to arrive:
  // the record, then its mesh, then the mesh's part.
  constexpr size_t kRecordAhead = 6, kMeshAhead = 4, kPartAhead = 2;
  const RenderItem* last = nullptr;
  auto draw = [this, &last](const std::vector<RenderItem>& items, const auto& order,
                            const std::vector<LightChoice>& lights) {
    const size_t n = order.size();
    for (size_t k = 0; k < n; ++k) {
      if (k + kRecordAhead < n) Prefetch(items[order[k + kRecordAhead].index]);
      if (k + kMeshAhead < n) PrefetchMesh(items[order[k + kMeshAhead].index]);
      if (k + kPartAhead < n) PrefetchPart(items[order[k + kPartAhead].index]);
      const RenderItem& item = items[order[k].index];
      DrawItem(item.technique, item, lights[order[k].index]);
      last = &item;
    }
  };
  draw(opaque_, opaqueOrder_, opaqueLights_);
  draw(translucent_, translucentOrder_, translucentLights_);
  if (last) KeepLightWeights(*last);
  if (!lines_.empty())
    device_->DrawLines(reinterpret_cast<const float*>(lines_.data()),
                       static_cast<int>(lines_.size()));
  SetParameter(parameters_.textureMatrixDif, kIdentity44, 16);
  SetParameter(parameters_.textureMatrixLight, kIdentity44, 16);
  SetParameter(parameters_.textureMatrixSelf, kIdentity44, 16);
  DrawParticles();
}

void CRender::DrawItem(const char* technique, const RenderItem& item, const LightChoice& lights) {
  // Items outside the view were left out of the draw order (SortItems).
  Object& model = *item.model;
  ModelMesh& mesh = model.meshes[item.mesh];
  const MeshPart& part = mesh.parts[item.part];
  const ModelMaterial& material = *item.material;

  // Bound again only when the fog the mesh wants is not the one bound.
  const bool wantsSceneFog = !mesh.noFog;
  if (wantsSceneFog != sceneFogBound_) {
    static constexpr float kNoFog[4] = {-1, 0, 0, 0};
    SetParameter(parameters_.fog, wantsSceneFog ? fog_ : kNoFog, 4);
    sceneFogBound_ = wantsSceneFog;
  }

  BindLights(lights, material);
  if (parameters_.boundingSphere) {
    const float sphere[4] = {mesh.boundsCentre[0], mesh.boundsCentre[1], mesh.boundsCentre[2],
                             mesh.radius};
    SetParameter(parameters_.boundingSphere, sphere, 4);
    SetParameter(parameters_.boundingBox0, mesh.boxMin, 3);
    SetParameter(parameters_.boundingBox1, mesh.boxMax, 3);
  }
  BindMaterial(item, material);
  // CPU-skinned meshes are skinned once per frame and palette, whichever of their items
  // comes first; the bone upload itself does nothing on either OpenGL device.
  // (Skin does nothing for the others: not even called for them.)
  if (mesh.cpuSkinned)
    mesh.Skin(device_, item.bonePalette, model.BonePaletteSize(), item.bonePalette);
  if (mesh.skinned && item.bonePalette)
    device_->ReservedE("bones", item.bonePalette->m, 12, model.BonePaletteSize());
  SetParameter(parameters_.modelMatrix, item.world.m, 12);
  SetParameter(parameters_.color, item.colour, 4);
  if (parameters_.textureMatrixScreenspace) {
    float sw[16];
    item_math::MultiplyByPreparedAffine(screenSpaceLanes_, item.world, sw);
    SetParameter(parameters_.textureMatrixScreenspace, sw, 16);
  }

  const uint32_t effect =
      SelectEffect3D(material, mesh.skinned != 0, mesh.hasColours != 0, material.twoSided != 0);
  TechniqueMemo& memo = techniqueMemo_;
  if (!memo.technique || memo.effect != effect || memo.name != technique)
    memo = {effect, technique, device_->GetTechnique(effect, technique)};
  const uint32_t techniqueHandle = memo.technique;
  if (!techniqueHandle) return;
  for (uint32_t pass = device_->GetPass(techniqueHandle); pass; pass = device_->NextPass(pass)) {
    device_->BeginPass(pass);
    device_->DrawBuffers(part.primitive, part.indexBuffer, part.indexBits, part.firstIndex,
                         part.indexCount, mesh.streams.data(),
                         static_cast<int>(mesh.streams.size()), part.minIndex, part.maxIndex);
    device_->EndPass(pass);
  }
}

void CRender::FlushReleaseList() {
  std::vector<Releasable*> list;
  list.swap(releaseList_);
  for (Releasable* object : list) object->Release();
}

void CRender::Release2D() {
  // Consecutive records of one image are released under one lock.
  for (size_t i = 0; i < quads2D_.size();) {
    Image* image = quads2D_[i].image;
    size_t end = i + 1;
    while (end < quads2D_.size() && quads2D_[end].image == image) ++end;
    if (image) {
      Oz3::MutexLock lock(image->mutex);
      image->users -= static_cast<int>(end - i);
    }
    i = end;
  }
  quads2D_.clear();
  last2DImage_ = nullptr;
}

DeviceTexture* CRender::HoldImage(Image* image) {
  Oz3::MutexLock lock(image->mutex);
  // Without a device nothing of it can be freed under the frame: nothing to hold.
  if (!image->device || (!image->texture && !image->renderTarget)) return image->texture;
  ++image->users;
  imagesInUse_.push_back(image);
  return image->texture;
}

void CRender::ReleaseImages() {
  for (Image* image : imagesInUse_) {
    Oz3::MutexLock lock(image->mutex);
    --image->users;
  }
  imagesInUse_.clear();
}

void CRender::ReleaseModels() {
  for (Object* model : modelsInUse_) {
    Oz3::MutexLock lock(model->mutex);
    --model->users;
  }
  modelsInUse_.clear();
}
