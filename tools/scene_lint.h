// Checks a scene for the traps that load without complaint and then draw wrongly or not
// at all. Each problem is one line naming the record.
#pragma once

#include <string>
#include <vector>

#include "tools/scene_writer.h"

namespace tools {

// The scene is judged as the engine draws it: with its side file, then its material
// library, applied.
std::vector<std::string> LintScene(const SceneFiles& scene);
// Reads a scene file, its side file and its material library from disk, as the engine
// reads them, and lints them. A file that does not load gives the one problem saying so.
std::vector<std::string> LintSceneFile(const std::string& path);

}  // namespace tools
