// A crafted scene, as a hostile file may be made: small on disk, because its records name
// the same records over and over, and large to load, because the loader builds a copy of
// what is named for every record that names it. The tests and the fuzz seeds hold the
// loader's budget against it.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

struct SharedRecordsShape {
  // Mesh records after the one with the track, all on one container node, each drawing
  // the one triangle buffer over the one vertex buffer.
  int meshes = 1;
  uint32_t vertices = 3;
  uint32_t triangles = 1;
  // Nodes, each a record of its own naming the mesh with the track; each one under the one
  // before it when chained, else all directly below the root.
  int nodes = 1;
  uint32_t frames = 1;
  bool chained = false;
};

std::vector<uint8_t> WriteSharedRecordsScene(const SharedRecordsShape& shape);

}  // namespace tools
