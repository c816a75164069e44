// The render core's frame: sorting, culling and drawing the scene's items in the fixed
// order of passes, then releasing what the frame held and preparing the next.
#include "engine/render/core/crender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/gl/device.h"
#include "engine/render/core/image.h"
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
    frustum_.Extract(projection_, view_);

    SortItems();
    PrepareLights();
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
  translucentOrder_.resize(translucent_.size());
  for (size_t i = 0; i < translucent_.size(); ++i) {
    RenderItem& item = translucent_[i];
    const ModelMesh& mesh = item.model->meshes[item.mesh];
    float p[3];
    TransformPoint34(item.world, mesh.vertexCentre, p);
    const float dx = p[0] - eye_[0], dy = p[1] - eye_[1], dz = p[2] - eye_[2];
    const float d = dx * dx + dy * dy + dz * dz;
    item.distance = std::isnan(d) ? 0.0f : d;
    translucentOrder_[i] = {BackToFrontOrder(item.distance, item.sequence),
                            static_cast<uint32_t>(i)};
  }
  opaqueOrder_.resize(opaque_.size());
  for (size_t i = 0; i < opaque_.size(); ++i)
    opaqueOrder_[i] = {reinterpret_cast<uintptr_t>(opaque_[i].material),
                       reinterpret_cast<uintptr_t>(opaque_[i].model), static_cast<uint32_t>(i)};
  // Items of one material, and within it of one model, lie together; the rest in
  // submission order.
  std::sort(opaqueOrder_.begin(), opaqueOrder_.end(), [](const OpaqueKey& a, const OpaqueKey& b) {
    if (a.material != b.material) return a.material < b.material;
    if (a.model != b.model) return a.model < b.model;
    return a.index < b.index;
  });
  std::sort(translucentOrder_.begin(), translucentOrder_.end(),
            [](const TranslucentKey& a, const TranslucentKey& b) { return a.order < b.order; });
}

void CRender::DrawScene() {
  grabsThisFrame_ = 0;
  for (const OpaqueKey& key : opaqueOrder_) DrawItem(opaque_[key.index].technique, opaque_[key.index]);
  for (const TranslucentKey& key : translucentOrder_)
    DrawItem(translucent_[key.index].technique, translucent_[key.index]);
  if (!lines_.empty())
    device_->DrawLines(reinterpret_cast<const float*>(lines_.data()),
                       static_cast<int>(lines_.size()));
  SetParameter(parameters_.textureMatrixDif, kIdentity44, 16);
  SetParameter(parameters_.textureMatrixLight, kIdentity44, 16);
  SetParameter(parameters_.textureMatrixSelf, kIdentity44, 16);
  DrawParticles();
}

void CRender::DrawItem(const char* technique, const RenderItem& item) {
  if (!frustum_.TestSphere(item.centre[0], item.centre[1], item.centre[2],
                           item.radius * item.radius))
    return;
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

  BindLights(item, mesh, material);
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
  mesh.Skin(device_, item.bonePalette, model.BonePaletteSize(), item.bonePalette);
  if (mesh.skinned && item.bonePalette)
    device_->ReservedE("bones", item.bonePalette->m, 12, model.BonePaletteSize());
  SetParameter(parameters_.modelMatrix, item.world.m, 12);
  SetParameter(parameters_.color, item.colour, 4);
  if (parameters_.textureMatrixScreenspace) {
    const Matrix44 world = Matrix34To44(item.world);
    Oz3::Matrix4 w, sw;
    std::copy(world.m, world.m + 16, w.m);
    screenSpace_.Multiply(sw, w);
    SetParameter(parameters_.textureMatrixScreenspace, sw.m, 16);
  }

  const uint32_t effect =
      SelectEffect3D(material, mesh.skinned != 0, mesh.hasColours != 0, material.twoSided != 0);
  const uint32_t techniqueHandle = device_->GetTechnique(effect, technique);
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

void CRender::SetParameter(uint32_t parameter, const float* values, int count) {
  if (parameter) device_->SetParameter(parameter, values, count);
}
