// The vertex stream descriptor (7 words): where one element of a draw's vertices lies and
// what it is. Meshes fill it from their vertex layouts; the rendering device binds it.
#pragma once

#include <cstdint>

class DataBuffer;

struct VertexElement {
  // Component type codes.
  static constexpr uint32_t kFloat32 = 0;
  static constexpr uint32_t kInt32 = 1;  // bone indices; nothing produces them
  static constexpr uint32_t kInt16 = 2;
  static constexpr uint32_t kUnsignedByte = 3;
  // Semantics. The device binds 2 as the secondary colour and 4 and 5 as texture
  // coordinates of units 7 and 6, whatever a mesh means by them.
  static constexpr uint32_t kPosition = 0;
  static constexpr uint32_t kNormal = 1;
  static constexpr uint32_t kTangent = 2;
  static constexpr uint32_t kSecondaryColour = 2;
  static constexpr uint32_t kTexCoord = 3;
  static constexpr uint32_t kBoneIndices = 4;
  static constexpr uint32_t kTexCoordUnit7 = 4;
  static constexpr uint32_t kBoneWeights = 5;
  static constexpr uint32_t kTexCoordUnit6 = 5;
  static constexpr uint32_t kColour = 6;

  DataBuffer* buffer = nullptr;  // null for client memory
  // Bytes from the start of the buffer; with no buffer, the element's address. Wide
  // enough for an address.
  uintptr_t offset = 0;
  uint32_t stride = 0;  // vertex size in bytes
  uint32_t type = kFloat32;
  uint32_t count = 0;  // components
  uint32_t semantic = kPosition;
  uint32_t set = 0;  // texture-coordinate set for kTexCoord

  bool operator==(const VertexElement&) const = default;
};
