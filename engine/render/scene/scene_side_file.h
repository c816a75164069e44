// The optional XML side file of a scene (scene file name + ".xml"): per-node layers,
// texture-slot swaps of materials and two options, applied to the scene records before
// anything else reads them. Any root element name is accepted; its children:
//   <node name="pattern" layer="n"/>            layer_number := n for every matching node
//   <material name="pattern" a="i" b="j"/>      swaps slots i x 16 and j x 16 (0 to 15)
//   <options><no-selfillum/></options>          self-illumination maps become diffuse
//   <options><spread-layers/></options>         node i goes to layer i
// A pattern ending in "*" matches names beginning with the rest, ignoring case; any other
// pattern matches only the identical name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/scene/scene_records.h"

class TiXmlDocument;
class TiXmlElement;

bool SideFileNameMatches(const std::string& pattern, const std::string& name);
// Returns the option bits the side file yields: always 0.
int ApplySideFile(const TiXmlElement* root, SceneModel& scene);

// A side file read ahead of the records it changes.
class SceneSideFile {
 public:
  // Larger side files are refused unread.
  static constexpr uint64_t kMaxSideFileBytes = uint64_t(16) << 20;
  SceneSideFile();
  ~SceneSideFile();
  // False when the file is missing, is not a regular file, is larger than
  // kMaxSideFileBytes or is not an XML document; Apply then changes nothing.
  bool Load(const std::string& path);
  // The same from a side file's text (at most kMaxSideFileBytes).
  bool LoadText(const std::string& xml);
  int Apply(SceneModel& scene) const;

 private:
  std::unique_ptr<TiXmlDocument> document_;
};
