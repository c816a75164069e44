// A small scene that shows what the writer makes: a board, two boxes on their own layers,
// a light, the intro camera "Camera001" and the game camera "Camera002".
#pragma once

#include "tools/scene_writer.h"

namespace tools {

SceneFiles SampleScene();

}  // namespace tools
