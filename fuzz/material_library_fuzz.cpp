// The material library beside a scene, read from a memory file, then applied to a scene
// that has a material of every name it holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/memory_file.h"
#include "engine/render/scene/material_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Oz3::MemoryFile file(std::vector<uint8_t>(data, data + size), "fuzz.3dnmat");
  MaterialLibrary library;
  if (!library.Read(file)) {
    if (!library.materials.empty()) __builtin_trap();  // a damaged library is left empty
    return 0;
  }
  SceneModel scene;
  for (const auto& [name, def] : library.materials) {
    if (scene.materials.size() >= 64) break;
    SceneMaterial material;
    material.name = name;
    material.texture_map[16] = 1;
    scene.materials.push_back(material);
  }
  scene.textureMaps.resize(2);
  scene.files.resize(1);
  library.Apply(scene);
  return 0;
}
