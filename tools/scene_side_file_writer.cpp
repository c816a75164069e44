// The XML side file beside a scene, and the three files of a scene written together.
#include <filesystem>
#include <system_error>

#include "tools/byte_writer.h"
#include "tools/scene_writer.h"

namespace tools {

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A scene written without one of its companion files must not pick up the one an earlier
// scene of the same name left: the engine would apply it.
bool RemoveStale(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  return !error;
}

}  // namespace

std::string WriteSideFile(const std::vector<SideFileEntry>& entries) {
  std::string xml = "<?xml version=\"1.0\" ?>\n<scene>\n";
  for (const SideFileEntry& e : entries) {
    switch (e.kind) {
      case SideFileEntry::kNode:
        xml += "  <node name=\"" + Escaped(e.name) + "\" layer=\"" + std::to_string(e.layer) + "\" />\n";
        break;
      case SideFileEntry::kMaterial:
        xml += "  <material name=\"" + Escaped(e.name) + "\" a=\"" + std::to_string(e.a) + "\" b=\"" +
               std::to_string(e.b) + "\" />\n";
        break;
      case SideFileEntry::kNoSelfIllum:
        xml += "  <options><no-selfillum /></options>\n";
        break;
      case SideFileEntry::kSpreadLayers:
        xml += "  <options><spread-layers /></options>\n";
        break;
    }
  }
  return xml + "</scene>\n";
}

bool WriteScene(const std::string& path, const SceneFiles& scene) {
  if (!WriteFile(path, WriteSceneModel(scene.model))) return false;
  if (scene.library.empty() ? !RemoveStale(path + "mat")
                            : !WriteFile(path + "mat", WriteMaterialLibrary(scene.library)))
    return false;
  if (scene.sideFile.empty() ? !RemoveStale(path + ".xml")
                             : !WriteTextFile(path + ".xml", WriteSideFile(scene.sideFile)))
    return false;
  return true;
}

}  // namespace tools
