// What the load's steps share: scene_load.cpp runs them, scene_nodes.cpp orders the nodes
// and builds the node table, scene_lights.cpp builds the lights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/scene/model.h"
#include "engine/render/scene/scene_records.h"

namespace scene_load {

// Writes a letter of the progress line at once.
void Print(const char* text);

// A reference to record `ref` of a kind with `count` records, where 0 means none.
inline bool Refers(int32_t ref, size_t count) { return ref > 0 && static_cast<size_t>(ref) < count; }

// What the model keeps per node outside its arena, with the tables the steps hold per node
// while they order the nodes, build the table and its name index and the layer sets (each
// at most a few words a node: positions, child lists, name keys).
inline constexpr size_t kNodeTableBytes = sizeof(ModelNode) + sizeof(ModelNodeData) + 160;

// The scene's nodes in depth-first order.
struct NodeOrder {
  std::vector<int> order;            // per new position, its scene node
  std::vector<int> newPos;           // per scene node, its new position
  std::vector<uint16_t> subtree;     // per new position, the node and its descendants
  std::vector<uint32_t> childCount;  // per new position, how many children the walk gave it
};

// The root, then each node directly below it with its subtree. False, failing the load, for
// a node the walk never reaches (a cycle) or a parent outside the scene.
bool BuildNodeOrder(const SceneModel& scene, const std::string& path, NodeOrder& out);

// A light's colour track, attenuation, projection and the factors its node's name sets.
ModelLight BuildLight(const SceneLight& s, const std::string& nodeName, ModelArena* arena);

}  // namespace scene_load
