// The ".3dn" container: parsing, then every lookup a reader of records makes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/scene/scene_container.h"

// Loads the bytes as a container, then walks its nodes and traps if the field count, field list
// and lookup by key disagree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SceneFile file;
  if (!file.LoadFromMemory(std::span<const uint8_t>(data, size))) {
    if (file.NodeCount() != 0) __builtin_trap();  // a refused container is left empty
    return 0;
  }
  uint8_t copy[64];
  // Runs one past each end: with 2 nodes it asks for -1, 0, 1 and 2.
  for (int node = -1; node <= file.NodeCount(); ++node) {
    const int count = file.FieldCount(node);
    const auto fields = file.Fields(node);
    if (static_cast<size_t>(count) != fields.size()) __builtin_trap();
    for (const SceneFile::Field& field : fields) {
      const SceneFile::Field* found = file.FindField(node, field.key);
      // Compares keys, not addresses, so a repeated key may find another field.
      if (!found || found->key != field.key) __builtin_trap();
      file.CopyField(node, field.key, copy, sizeof copy);
    }
    file.FindField(node, "vertexbuffer");
    file.CopyField(node, "", copy, sizeof copy);
  }
  return 0;
}
