// Writers for the scene formats the engine reads: the ".3dn" container, the scene records
// in it, the material library (scene name + "mat") and the XML side file (scene name +
// ".xml").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/scene/scene_records.h"

namespace tools {

// One container node: fields in the order they are written.
struct SceneContainerNode {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> fields;

  void Add(const std::string& key, std::vector<uint8_t> data) { fields.emplace_back(key, std::move(data)); }
  void AddBytes(const std::string& key, const void* data, size_t size);
  void AddInt(const std::string& key, int32_t value) { AddBytes(key, &value, 4); }
  void AddFloat(const std::string& key, float value) { AddBytes(key, &value, 4); }
  // The characters and a NUL.
  void AddText(const std::string& key, const std::string& text) { AddBytes(key, text.c_str(), text.size() + 1); }
  template <class T>
  void AddArray(const std::string& key, const std::vector<T>& values) {
    AddBytes(key, values.data(), values.size() * sizeof(T));
  }
};

// Header of 64 zero bytes, the node count and the nodes.
std::vector<uint8_t> WriteSceneContainer(const std::vector<SceneContainerNode>& nodes);

// The root (node 0) with the scene values and one index array per record kind, then every
// record as a node of its own, kind by kind. Every field is written; empty arrays and
// texts are left out (the reader gives the same defaults).
std::vector<SceneContainerNode> SceneModelNodes(const SceneModel& model);
std::vector<uint8_t> WriteSceneModel(const SceneModel& model);

// Material library.
struct LibraryParam {
  enum Kind : uint32_t { kVector = 1, kTexture = 2 };
  std::string key;
  uint32_t type = kVector;  // any other type is written with no payload
  Float4 vector{};
  std::string file;    // kTexture
  uint32_t value = 0;  // kTexture, version 3
  uint8_t byte = 0;    // kTexture, version 3
};

struct LibraryMaterial {
  std::string name;
  uint32_t version = 3;
  std::string description;  // version 2 and later
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<LibraryParam> params;

  void AddVector(const std::string& key, Float4 v) {
    LibraryParam p;
    p.key = key;
    p.vector = v;
    params.push_back(p);
  }
  void AddTexture(const std::string& key, const std::string& file) {
    LibraryParam p;
    p.key = key;
    p.type = LibraryParam::kTexture;
    p.file = file;
    params.push_back(p);
  }
};

std::vector<uint8_t> WriteMaterialLibrary(const std::vector<LibraryMaterial>& materials);

// Side file.
struct SideFileEntry {
  enum Kind { kNode, kMaterial, kNoSelfIllum, kSpreadLayers } kind = kNode;
  std::string name;  // a name, or a prefix followed by "*"
  int layer = 0;     // kNode
  int a = 0, b = 0;  // kMaterial: the channels whose slots swap
};

std::string WriteSideFile(const std::vector<SideFileEntry>& entries);

// A scene with its optional library and side file beside it.
struct SceneFiles {
  SceneModel model;
  std::vector<LibraryMaterial> library;  // none written when empty
  std::vector<SideFileEntry> sideFile;   // none written when empty
};

// Writes path, path + "mat" and path + ".xml"; a companion file the scene has none of is
// removed, so that no earlier one is left beside it. False on any failure.
bool WriteScene(const std::string& path, const SceneFiles& scene);

}  // namespace tools
