// The XML side file of a scene, loaded from its path and applied to a small scene.
#include <cstddef>
#include <cstdint>

#include "engine/render/scene/scene_side_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteScratchFile("fuzz.3dn.xml", data, size);
  SceneSideFile side;
  if (!side.Load(path)) return 0;
  SceneModel scene;
  for (const char* name : {"Box01", "box02", "Board", ""}) {
    SceneNode node;
    node.name = name;
    scene.nodes.push_back(node);
    SceneMaterial material;
    material.name = name;
    material.texture_map[16] = 1;
    material.texture_map[80] = 2;
    scene.materials.push_back(material);
  }
  side.Apply(scene);
  return 0;
}
