// The scene records read from a container, and the clean-up of the mesh matrices the
// loader makes after them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/scene/scene_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  SceneModel model;
  if (!model.Read(bytes)) return 0;
  CleanMeshMatrices(model);
  return 0;
}
