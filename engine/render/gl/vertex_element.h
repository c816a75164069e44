// The vertex stream descriptor: one element of the vertex data a draw reads, from a data
// buffer of the device or from client memory. The scene loader fills them for its meshes;
// the device's indexed draw binds them.
#pragma once

#include <cstdint>

class DataBuffer;

struct VertexElement {
  // Component type codes. Bone indices carry kInt32, which the device does not draw.
  static constexpr uint32_t kFloat32 = 0;
  static constexpr uint32_t kFloat = kFloat32;
  static constexpr uint32_t kInt32 = 1;
  static constexpr uint32_t kShort = 2;
  static constexpr uint32_t kInt16 = kShort;
  static constexpr uint32_t kUnsignedByte = 3;
  // Semantics. 2, 4 and 5 have the loader's names and the device's: the device binds the
  // tangent as its secondary colour and bone indices and weights as the texture
  // coordinates of units 7 and 6.
  static constexpr uint32_t kPosition = 0;
  static constexpr uint32_t kNormal = 1;
  static constexpr uint32_t kTangent = 2;
  static constexpr uint32_t kSecondaryColour = kTangent;
  static constexpr uint32_t kTexCoord = 3;
  static constexpr uint32_t kBoneIndices = 4;
  static constexpr uint32_t kTexCoordUnit7 = kBoneIndices;
  static constexpr uint32_t kBoneWeights = 5;
  static constexpr uint32_t kTexCoordUnit6 = kBoneWeights;
  static constexpr uint32_t kColour = 6;

  DataBuffer* buffer = nullptr;  // null for client memory
  // Byte offset of the element in the buffer; without a buffer, the element's address
  // (a whole pointer, so client memory works on 64-bit).
  uintptr_t offset = 0;
  uint32_t stride = 0;  // vertex size in bytes
  uint32_t type = kFloat32;
  uint32_t count = 0;  // components
  uint32_t semantic = kPosition;
  uint32_t set = 0;  // texture-coordinate set for kTexCoord
  // Fills the record up to the pointers' alignment. Padding there would be left out of the
  // copies an optimised build makes, leaving bytes no load wrote in every record.
  uint32_t unused = 0;

  bool operator==(const VertexElement&) const = default;
};
