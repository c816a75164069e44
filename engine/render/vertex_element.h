// The vertex stream descriptor a mesh hands to the device's indexed draw (7 words).
#pragma once

#include <cstdint>

class DataBuffer;

struct VertexElement {
  // Component type codes.
  static constexpr uint32_t kFloat32 = 0;
  static constexpr uint32_t kInt32 = 1;
  // Semantics.
  static constexpr uint32_t kPosition = 0;
  static constexpr uint32_t kNormal = 1;
  static constexpr uint32_t kTangent = 2;
  static constexpr uint32_t kTexCoord = 3;
  static constexpr uint32_t kBoneIndices = 4;
  static constexpr uint32_t kBoneWeights = 5;
  static constexpr uint32_t kColour = 6;

  DataBuffer* buffer = nullptr;  // null for client memory
  uint32_t offset = 0;           // byte offset of the element in the vertex
  uint32_t stride = 0;           // vertex size in bytes
  uint32_t type = kFloat32;
  uint32_t count = 0;  // components
  uint32_t semantic = kPosition;
  uint32_t set = 0;  // texture-coordinate set for kTexCoord

  bool operator==(const VertexElement&) const = default;
};
