// The render core's life, its frame target and camera, and the submissions that fill its
// lists between SetTarget and RenderFrame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/process.h"
#include "engine/render/core/crender.h"
#include "engine/render/gl/device.h"
#include "engine/render/core/image.h"
#include "engine/render/core/item_math.h"
#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"
#include "engine/window/window.h"

namespace {

float LengthOf(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The result is worked out in locals first, so out may be the same array as a or b.
void Cross(const float a[3], const float b[3], float out[3]) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

// The matrix is row-major 3x4, so one column's entries lie four floats apart; column 3 is the
// translation.
void GetColumn(const Matrix34& m, int c, float out[3]) {
  out[0] = m.m[c], out[1] = m.m[4 + c], out[2] = m.m[8 + c];
}

// Sets column c to v scaled to the given length (a zero v stays zero).
void SetColumn(Matrix34& m, int c, const float v[3], float length) {
  float unit[3] = {v[0], v[1], v[2]};
  NormalizeVec3(unit);
  for (int r = 0; r < 3; ++r) m.m[4 * r + c] = unit[r] * length;
}

}  // namespace

CRender::CRender(const char* options) {
  // Both printf's %s and strstr below need a real string, so null counts as no options.
  if (!options) options = "";
  std::printf("RENDER PARAMETERS: %s\n", options);
  noLightCutoff_ = std::strstr(options, "NO_LIGHT_CUTOFF") != nullptr;
  projection_.SetIdentity();
  view_.SetIdentity();
  screenSpace_.SetIdentity();
}

CRender::~CRender() {
  // Cleared only when it still names this core, so destroying one core leaves another's
  // registration alone.
  if (current_ == this) current_ = nullptr;
  device_ = nullptr;
}


Oz3::LowerLayerSizes CRender::GetLowerLayerSizes() {
  return {static_cast<int>(sizeof(CRender)), static_cast<int>(sizeof(Object)),
          static_cast<int>(sizeof(Image))};
}

// ---- Frame target and camera ---------------------------------------------------------

void CRender::SetTarget(Image* image, float aspect, float pixelAspect) {
  // Without a device the earlier target, aspect and fog all stay as they were.
  if (!device_) return;
  // Fog does not carry over from one target to the next. SetFog has to follow SetTarget, since a
  // value set before it loses its first parameter here.
  sceneFogBound_ = false;
  fog_[0] = -1.0f;
  if (image) {
    RenderTarget* target;
    {
      // The target pointer is copied out under the image's lock, which ends with this block,
      // before HoldImage is called.
      Oz3::MutexLock lock(image->mutex);
      image->DropReadback();
      target = image->renderTarget;
    }
    // The target stays until the frame is drawn into it.
    if (target) HoldImage(image);
    if (!target) {
      // Drawing such a frame to the window would show an image's contents on screen.
      static bool told = false;
      // The flag is static, so one message is logged per process, not one per frame or per image.
      if (!told)
        Oz3::Log(0, "Render: a frame's target image has no render target; nothing is drawn");
      told = true;
      // target_ is null for the window too, so the kind is what keeps this frame from being taken
      // for a window frame. The aspect values keep those of the earlier target.
      targetKind_ = TargetKind::kNone;
      target_ = nullptr;
      return;
    }
    targetKind_ = TargetKind::kImage;
    target_ = target;
    // An aspect of 0 asks for the target's own: 1024 x 512 gives 2.0, and a target without height
    // gives 1 instead of a division by zero.
    if (aspect == 0) {
      int width = 0, height = 0;
      device_->GetRenderTargetSize(target, width, height);
      aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    }
  } else {
    targetKind_ = TargetKind::kWindow;
    target_ = nullptr;
    if (aspect == 0) aspect = device_->GetAspect();
    // Only window frames set the screen geometry; drawing into an image leaves it alone.
    Oz3::SetScreenGeometry(0, 0, pixelAspect);
  }
  aspect_ = aspect;
  pixelAspect_ = pixelAspect;
}

// Submission reads the eye and the inverse view for billboards, so the camera must be set before
// the frame's model nodes are added. A later call does not turn items already in the lists.
void CRender::SetCamera(const float eye[3], const Oz3::Matrix4& projection, const float view[12]) {
  std::copy(eye, eye + 3, eye_);
  projection_ = projection;
  std::copy(view, view + 12, view_.m);
  // The 12 floats fill the first three rows; the fourth row makes it a full affine 4x4 matrix.
  view_.m[12] = view_.m[13] = view_.m[14] = 0;
  view_.m[15] = 1;
  Matrix34 v;
  std::copy(view, view + 12, v.m);
  cameraToWorld_ = InvertMatrix34Logged(v);
}

// ---- Submission ----------------------------------------------------------------------

void CRender::ApplyBillboard(const ModelMesh& mesh, Matrix34& world) const {
  // Mode 1 turns the mesh fully towards the eye; mode 4 turns it only about its own z axis. Other
  // modes keep their matrix.
  if (mesh.billboard != 1 && mesh.billboard != 4) return;
  float axes[3][3], lengths[3];
  for (int c = 0; c < 3; ++c) {
    GetColumn(world, c, axes[c]);
    // Taken before any column is replaced, so that the turned axes get the mesh's old scale back.
    lengths[c] = LengthOf(axes[c]);
  }
  // From the eye to the mesh's origin, not along the camera's view direction, so meshes at
  // different places turn by different angles.
  const float d[3] = {world.m[3] - eye_[0], world.m[7] - eye_[1], world.m[11] - eye_[2]};
  float x[3], y[3], z[3];
  if (mesh.billboard == 1) {
    float up[3];
    GetColumn(cameraToWorld_, 1, up);
    // The y axis points away from the eye, and x and z follow from the camera's up axis. With d
    // (0, 10, 0) and up (0, 0, 1), x is (10, 0, 0) and z is (0, 0, 100); SetColumn then replaces
    // these lengths with the saved ones.
    std::copy(d, d + 3, y);
    Cross(y, up, x);
    Cross(x, y, z);
    SetColumn(world, 2, z, lengths[2]);
  } else {
    // Column 2 is never written in this mode, so z keeps its direction and length. The y axis
    // becomes the part of d at right angles to z.
    std::copy(axes[2], axes[2] + 3, z);
    Cross(d, z, x);
    Cross(z, x, y);
  }
  SetColumn(world, 0, x, lengths[0]);
  SetColumn(world, 1, y, lengths[1]);
}

// Appends one record for each part of the mesh with a valid material. The item serves as a
// template: its model, colour, palette and time go into every record, while the matrix, technique,
// overrides and bounds are worked out here.
void CRender::AddModelNode(const RenderItem& item, const Matrix34& modelMatrix,
                           const Matrix34& node, const MaterialTextureOverride* overrides,
                           int overrideCount) {
  Object* model = item.model;
  if (!model || item.mesh < 0 || static_cast<size_t>(item.mesh) >= model->meshes.size()) return;
  ModelMesh& mesh = model->meshes[item.mesh];

  // What every part shares, worked out once; each part's record is then made in its list.
  Matrix34 world;
  if (mesh.skinned) {
    // Skinned vertices are already in model space; skin them again in this frame.
    world = modelMatrix;
    mesh.lastPalette = nullptr;
  } else {
    item_math::Multiply(world, modelMatrix, node);
    // The matrix turned here also feeds the bounds below, so the sphere matches what is drawn.
    if (mesh.billboard == 1 || mesh.billboard == 4) ApplyBillboard(mesh, world);
  }

  // The bounds of a skinned mesh follow its root bone.
  float centre[3], radius;
  // Without a palette, or with a root bone outside it, the bounds fall back to the mesh's own
  // sphere under the world matrix.
  if (mesh.skinned && item.bonePalette && mesh.rootBone >= 0 &&
      mesh.rootBone < model->BonePaletteSize()) {
    Matrix34 boneBounds;
    item_math::Multiply(boneBounds, world, item.bonePalette[mesh.rootBone]);
    item_math::Sphere(boneBounds, mesh.boundsCentre, mesh.radius, centre, radius);
  } else {
    item_math::Sphere(world, mesh.boundsCentre, mesh.radius, centre, radius);
  }

  // Held apart from the lists the records go to, which the compiler cannot tell from them.
  const MeshPart* const parts = mesh.parts.data();
  const size_t partCount = mesh.parts.size();
  const ModelMaterial* const materials = model->materials.data();
  const size_t materialCount = model->materials.size();
  const float alpha = item.colour[3];
  for (size_t i = 0; i < partCount; ++i) {
    const int materialIndex = parts[i].material;
    // A skipped part uses no sequence number, and the parts after it keep their own index in the
    // mesh.
    if (materialIndex < 0 || static_cast<size_t>(materialIndex) >= materialCount) continue;
    const ModelMaterial& material = materials[materialIndex];

    // Overrides of this material; a later one for the same slot replaces the earlier, so
    // repeats take no room, and slots beyond the limit are dropped.
    // (Most parts have none: the set is not even cleared for them.)
    TextureOverride* copy = nullptr;
    int count = 0;
    if (overrideCount > 0) {
      TextureOverride set[kMaxTextureOverrides];
      for (int k = 0; k < overrideCount; ++k) {
        const MaterialTextureOverride& o = overrides[k];
        // Overrides are matched by material name, so one override can reach several parts of the
        // mesh.
        if (!o.image || !o.material || material.name != o.material) continue;
        const int32_t code = OverrideSlotCode(o.slot);
        int at = 0;
        while (at < count && set[at].code != code) ++at;
        // The search ends at the limit only when the set is full and holds no such code; a
        // repeated code still replaces its entry. Two overrides of "slot_1_0" both give code 256,
        // so the second overwrites entry 0 and count stays 1.
        if (at == kMaxTextureOverrides) continue;
        set[at] = {code, HoldImage(o.image)};
        if (at == count) ++count;
      }
      if (count > 0) {
        // The set on the stack ends with this block while the record keeps a bare pointer, so the
        // entries move to the frame arena, sized to count and not to the limit.
        copy = static_cast<TextureOverride*>(
            arena_.Alloc(sizeof(TextureOverride) * count, alignof(TextureOverride)));
        std::copy(set, set + count, copy);
      }
    }

    const bool selfLit = material.slots[kSlotSelfIllum] != 0;
    // The item's alpha can change the list: an opaque material at alpha 0.5 becomes "alpha8ZW" in
    // the translucent list, or "alpha8addZW" when self-lit.
    const TechniqueChoice choice = ChooseTechnique(material.blendClass, alpha, selfLit);
    // Made in its place, each field once: the record is large and a frame holds thousands.
    (choice.translucent ? translucent_ : opaque_)
        .emplace_back(item, world, choice.technique, static_cast<int>(i), count, copy, &material,
                      centre, radius, ++itemSequence_);
  }
}

void CRender::AddLight(Object* model, const Matrix34& world, const float colour[3],
                       const ModelLight& light) {
  LightRecord record;
  // Taken before the push, so it equals the record's own position in lights_.
  record.index = static_cast<int>(lights_.size());
  record.model = model;
  record.world = world;
  std::copy(light.attenuation, light.attenuation + 4, record.attenuation);
  float intensity = 0;
  for (int i = 0; i < 3; ++i) {
    record.ambient[i] = colour[i] * light.ambientFactor;
    record.diffuse[i] = colour[i] * light.diffuseFactor;
    record.specular[i] = colour[i] * light.specularFactor;
    record.globalAmbient[i] = colour[i] * light.globalAmbientFactor;
    // Global ambient is left out of the sum. Colour (1, 0.5, 0.25) with factors 0.2 ambient, 0.8
    // diffuse and 0 specular gives 1.75.
    intensity += record.ambient[i] + record.diffuse[i] + record.specular[i];
  }
  record.intensity = intensity;
  std::copy(light.projection, light.projection + 16, record.projector);
  lights_.push_back(record);
}

void CRender::SetFog(const float parameters[4], const float colour[3]) {
  std::copy(parameters, parameters + 4, fog_);
  std::copy(colour, colour + 3, fogColour_);
}

void CRender::AddLine(const float p1[3], const float p2[3], const float c1[4], const float c2[4]) {
  LineRecord line;
  // The arguments come as two points and then two colours, but the record holds each vertex whole,
  // position before colour.
  std::copy(p1, p1 + 3, line.first);
  std::copy(c1, c1 + 4, line.firstColour);
  std::copy(p2, p2 + 3, line.second);
  std::copy(c2, c2 + 4, line.secondColour);
  lines_.push_back(line);
}

// Only the geometry pointer is copied, not the vertices, so the caller's array must last until the
// quad is drawn.
void CRender::AddQuad2D(const Quad2D& quad) { quads2D_.push_back(quad); }

bool CRender::AddParticle(Image* image, int mode, const float corners[12], const float colour[4]) {
  // Mode 0 adds neither a quad nor a key, and false tells the caller so.
  if (mode == 0) return false;
  float vertexColour[4];
  // In mode 2, colour (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 1), stored as the bytes 127, 63, 0,
  // 255.
  ParticleVertexColour(mode, colour, vertexColour);
  uint8_t bytes[4];
  ColorToBytes(vertexColour, bytes);
  // The corners must arrive in this order, or the image appears turned or mirrored on the quad.
  static constexpr float kUV[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  ParticleQuad quad;
  for (int v = 0; v < 4; ++v) {
    ParticleVertex& out = quad.vertices[v];
    std::copy(corners + 3 * v, corners + 3 * v + 3, out.position);
    std::copy(bytes, bytes + 4, out.colour);
    out.uv[0] = kUV[v][0];
    out.uv[1] = kUV[v][1];
  }
  particles_.push_back(quad);
  // Quad and key are pushed together, so the same position in both lists belongs to one particle
  // until the keys are reordered.
  particleKeys_.push_back({0.0f, 0, image, mode});
  return true;
}

void CRender::AddModelInUse(Object* model) { modelsInUse_.push_back(model); }
void CRender::AddRelease(Releasable* object) { releaseList_.push_back(object); }
