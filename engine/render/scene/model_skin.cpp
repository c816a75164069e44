// CPU vertex skinning: the mesh's entry point with its palette cache key, the kernel
// choice, the plain kernel, the bind-pose copy and the load's bone-index check. The SSE
// kernel is in model_skin_sse.cpp.
#include "engine/render/scene/model_skin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/cpu_features.h"
#include "engine/render/gl/device.h"
#include "engine/render/scene/model.h"

namespace Skinning {
namespace {

// Writes a CPU-skinned mesh's positions and normals into its dynamic vertex buffer.
// ModelMesh::Skin compares the palette's key with the one it last recorded and returns when they
// match; otherwise it reads the vertex layout, locks the buffer and runs the kernel that
// ChooseKernel picks from the palette, the processor and the layout. CheckBoneIndices rewrites
// out-of-range bone indices in the vertices themselves, while the plain kernel also redirects them
// to bone 0 as it reads.
bool Aligned16(uintptr_t value) { return (value & 15) == 0; }

// The four-float stores at the position and the normal stay apart and inside the vertex.
bool WideStoresFit(const Destination& to) {
  if (!to.nothingElse) return false;
  const size_t p = to.positionOffset, n = to.normalOffset;
  // Each store writes 16 bytes for 12 of data. Stride 32 with offsets 0 and 16 fits; stride 24
  // with offsets 0 and 12 does not, as 12 + 16 runs into the next vertex.
  return p + 16 <= to.stride && n + 16 <= to.stride && (p + 16 <= n || n + 16 <= p);
}

int BoneOf(int32_t index, int boneCount) {
  return index >= 0 && index < boneCount ? index : 0;
}

}  // namespace

Kernel ChooseKernel(const Matrix34* palette, bool hasSse, const Destination& to) {
  if (!palette) return Kernel::kBindPose;
  if (!hasSse || !WideStoresFit(to)) return Kernel::kPlain;
  const uintptr_t base = reinterpret_cast<uintptr_t>(to.base);
  // The stride counts too, since it carries the alignment on to later vertices: with stride 40 the
  // second vertex would be 8 bytes off.
  const bool aligned = Aligned16(base + to.positionOffset) && Aligned16(base + to.normalOffset) &&
                       Aligned16(to.stride);
  return aligned ? Kernel::kSseAligned : Kernel::kSseUnaligned;
}

void CopyBindPose(const SkinVertex* vertices, size_t count, const Destination& to) {
  uint8_t* out = to.base;
  for (size_t v = 0; v < count; ++v, out += to.stride) {
    std::memcpy(out + to.positionOffset, vertices[v].position, 12);
    std::memcpy(out + to.normalOffset, vertices[v].normal, 12);
  }
}

void SkinPlain(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
               const Destination& to) {
  uint8_t* out = to.base;
  for (size_t v = 0; v < count; ++v, out += to.stride) {
    const SkinVertex& s = vertices[v];
    // Bone 0 is the fallback, so the palette needs at least one entry; Skin turns a bone count of
    // 0 into the bind pose.
    const float* p0 = palette[BoneOf(s.bones[0], boneCount)].m;
    const float* p1 = palette[BoneOf(s.bones[1], boneCount)].m;
    const float* p2 = palette[BoneOf(s.bones[2], boneCount)].m;
    const float* p3 = palette[BoneOf(s.bones[3], boneCount)].m;
    const float w0 = s.weights[0], w1 = s.weights[1], w2 = s.weights[2], w3 = s.weights[3];
    float m[12];
    // The SSE kernels add in this same order; changing it on one side alone could round
    // differently and give other results.
    for (int e = 0; e < 12; ++e) m[e] = w0 * p0[e] + w1 * p1[e] + w2 * p2[e] + w3 * p3[e];
    const float* x = s.position;
    const float* n = s.normal;
    float position[3], normal[3];
    for (int r = 0; r < 3; ++r) {
      const float* row = m + 4 * r;
      position[r] = row[0] * x[0] + row[1] * x[1] + row[2] * x[2] + row[3];
      // The translation in row[3] is left out because a normal is a direction.
      normal[r] = row[0] * n[0] + row[1] * n[1] + row[2] * n[2];
    }
    std::memcpy(out + to.positionOffset, position, 12);
    std::memcpy(out + to.normalOffset, normal, 12);
  }
}

void Run(Kernel kernel, const SkinVertex* vertices, size_t count, const Matrix34* palette,
         int boneCount, const Destination& to) {
  switch (kernel) {
    case Kernel::kBindPose: CopyBindPose(vertices, count, to); break;
    case Kernel::kPlain: SkinPlain(vertices, count, palette, boneCount, to); break;
    case Kernel::kSseAligned: SkinSse(vertices, count, palette, boneCount, to, true); break;
    case Kernel::kSseUnaligned: SkinSse(vertices, count, palette, boneCount, to, false); break;
  }
}

int CheckBoneIndices(std::vector<SkinVertex>& vertices, size_t boneCount, const std::string& path,
                     const std::string& mesh) {
  int changed = 0;
  int32_t first = 0;
  for (SkinVertex& v : vertices) {
    for (int c = 0; c < 4; ++c) {
      const int32_t bone = v.bones[c];
      if (bone >= 0 && static_cast<size_t>(bone) < boneCount) continue;
      if (changed++ == 0) first = bone;
      v.bones[c] = 0;
      // Only this influence is dropped and the others are not rescaled: weights 0.5 and 0.5 with a
      // bad second bone become 0.5 and 0.
      v.weights[c] = 0;
    }
  }
  // Its own line, though the load's progress line is under way.
  if (changed)
    std::printf("\nScene \"%s\": mesh \"%s\" has %d bone indices outside its %zu bones (the first "
                "%d); they count as bone 0 with weight 0\n",
                path.c_str(), mesh.c_str(), changed, boneCount, first);
  return changed;
}

}  // namespace Skinning

namespace {
// The cache key of the bind pose, which has no palette of its own.
const char kBindPoseKey = 0;
}  // namespace

void ModelMesh::Skin(Device* device, const Matrix34* palette, int boneCount, const void* key) {
  if (!cpuSkinned || !device || !stream1) return;
  if (boneCount <= 0) palette = nullptr;
  const void* cacheKey = palette ? key : &kBindPoseKey;
  // The key stands for the palette's contents, which are not compared: passing the same key with
  // new matrices leaves the old vertices in the buffer.
  if (cacheKey == lastPalette) return;

  Skinning::Destination to;
  bool hasPosition = false, hasNormal = false;
  for (size_t i = 0; i < streams.size() && i < elementStream.size(); ++i) {
    // Stream 1 is the buffer locked below, so elements of other streams have no say in its layout.
    if (elementStream[i] != 1) continue;
    const VertexElement& e = streams[i];
    if (e.semantic == VertexElement::kPosition) {
      to.positionOffset = e.offset;
      hasPosition = true;
    } else if (e.semantic == VertexElement::kNormal) {
      to.normalOffset = e.offset;
      to.stride = e.stride;
      hasNormal = true;
    } else {
      to.nothingElse = false;
    }
  }
  if (!hasPosition || !hasNormal || to.stride == 0) return;
  lastPalette = cacheKey;

  // The buffer is this mesh's alone (the load gives every CPU-skinned mesh its own), so
  // its old contents may go.
  auto* locked = static_cast<uint8_t*>(device->LockVertexBuffer(stream1, 2));
  if (!locked) return;
  to.base = locked + static_cast<size_t>(firstVertex) * to.stride;
  // Keeps the writes within the mesh's own vertex range. A negative count has to become 0 before
  // the cast, which would turn -1 into a huge size.
  const size_t count = std::min(skinVertices.size(), static_cast<size_t>(std::max(VertexCount(), 0)));
  Skinning::Run(Skinning::ChooseKernel(palette, Oz3::gHasSse, to), skinVertices.data(), count,
                palette, boneCount, to);
  device->UnlockVertexBuffer(stream1);
}
