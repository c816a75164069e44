#include "tools/shared_records_scene.h"

#include <algorithm>
#include <string>

#include "engine/render/scene/scene_records.h"
#include "tools/scene_writer.h"

namespace tools {

std::vector<uint8_t> WriteSharedRecordsScene(const SharedRecordsShape& shape) {
  SceneModel model;
  model.frames = static_cast<float>(shape.frames);
  model.fps = 30;
  // Position 0 of every kind is the dummy the references skip.
  model.vertexBuffers.resize(2);
  for (uint32_t v = 0; v < shape.vertices; ++v) model.vertexBuffers[1].xyz.push_back({float(v), float(v % 2), 0});
  model.triangleBuffers.resize(2);
  model.triangleBuffers[1].vertexbuffer = 1;
  model.triangleBuffers[1].parts.assign(1, std::vector<SceneTriangle>(shape.triangles, SceneTriangle{0, 1, 2}));
  // Mesh 1 carries the track the nodes take; mesh 2 is the record every further mesh names.
  model.meshes.resize(3);
  for (int m = 1; m <= 2; ++m) {
    model.meshes[m].inv0_matrix = Matrix44::Identity();
    model.meshes[m].trianglebuffer = 1;
  }
  model.meshes[1].name = "tracked";
  model.meshes[1].matrix.assign(shape.frames, Matrix44::Identity());
  model.meshes[2].name = "shared";
  model.nodes.resize(static_cast<size_t>(shape.nodes) + 1);
  for (int k = 1; k <= shape.nodes; ++k) {
    SceneNode& node = model.nodes[k];
    node.name = "node" + std::to_string(k);
    node.parent = shape.chained ? k - 1 : 0;
    if (shape.chained && k < shape.nodes) node.subnode = {k + 1};
    node.mesh = 1;
  }

  std::vector<SceneContainerNode> nodes = SceneModelNodes(model);
  for (auto& [key, data] : nodes[0].fields) {
    if (key == "mesh") {
      // The root lists the shared mesh's container node once per further mesh.
      const std::vector<uint8_t> shared(data.end() - 4, data.end());
      for (int m = 1; m < shape.meshes; ++m) data.insert(data.end(), shared.begin(), shared.end());
    } else if (key == "node") {
      // A node's fixed values default to zero: those left out keep every node record small.
      for (size_t at = 0; at + 4 <= data.size(); at += 4) {
        uint32_t index = 0;
        for (int b = 3; b >= 0; --b) index = index << 8 | data[at + b];
        auto& fields = nodes[index].fields;
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const auto& field) {
                                      return std::all_of(field.second.begin(), field.second.end(),
                                                         [](uint8_t byte) { return byte == 0; });
                                    }),
                     fields.end());
      }
    }
  }
  return WriteSceneContainer(nodes);
}

}  // namespace tools
