// CPU vertex skinning: the kernels that write a mesh's skinned positions and normals into
// its dynamic vertex buffer, blending up to four bone matrices per vertex, and the load's
// check of the bone indices. ModelMesh::Skin (model.h) chooses a kernel and runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/model_math.h"

struct SkinVertex;

namespace Skinning {

// Where the kernels write: the first vertex, the vertex size, and the byte offsets of the
// position and the normal within a vertex (three floats each).
struct Destination {
  uint8_t* base = nullptr;
  size_t stride = 0;
  size_t positionOffset = 0;
  size_t normalOffset = 0;
  bool nothingElse = true;  // the vertex holds nothing but the position and the normal
};

enum class Kernel { kBindPose, kPlain, kSseAligned, kSseUnaligned };

// No palette: the bind pose. With SSE: the aligned kernel when the first vertex, its
// normal and the stride are all 16-byte aligned, else the unaligned one. The SSE kernels
// store four floats, so they are taken only when the float after the position and the one
// after the normal are padding (the vertex holds nothing else and the four-float stores
// stay apart and inside it); otherwise, as without SSE, the plain kernel.
Kernel ChooseKernel(const Matrix34* palette, bool hasSse, const Destination& to);

// Position and normal of every vertex unchanged.
void CopyBindPose(const SkinVertex* vertices, size_t count, const Destination& to);
// M = w0 P[i0] + w1 P[i1] + w2 P[i2] + w3 P[i3], element by element, without
// renormalising the weights; the position goes through M, the normal through its 3x3 part
// (not normalised). An index outside the palette counts as bone 0.
void SkinPlain(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
               const Destination& to);
// The same blend four floats at a time over the palette laid out by columns.
// With AVX it runs eight floats at a time (HasWideSse), giving the same bits.
void SkinSse(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
             const Destination& to, bool aligned);
// The two widths on their own: the narrow one runs on any SSE processor, the wide one
// only where HasWideSse.
bool HasWideSse();
void SkinSseNarrow(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
                   const Destination& to, bool aligned);
void SkinSseWide(const SkinVertex* vertices, size_t count, const Matrix34* palette, int boneCount,
                 const Destination& to, bool aligned);
void Run(Kernel kernel, const SkinVertex* vertices, size_t count, const Matrix34* palette,
         int boneCount, const Destination& to);

// The load's check: every bone index outside 0 to boneCount - 1 becomes bone 0 with
// weight 0. Prints one line for a mesh with such indices (after a line end: the load's
// progress line is under way), naming the file, the mesh, how many there were and the
// first value. Returns how many were changed.
int CheckBoneIndices(std::vector<SkinVertex>& vertices, size_t boneCount, const std::string& path,
                     const std::string& mesh);

}  // namespace Skinning
