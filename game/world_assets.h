// The preloads behind the start-up loading bar: every map file into the map table and
// every world's three scenes, animations and colours into the world assets.
#pragma once

#include "game/load_progress.h"

namespace Oz3 {
class Model;
}

namespace Brixel {

// World 1-4: "Data/data_pc/W{w}_backgrounds.3DN", "..._elements.3DN", "..._boards.3DN".
// False for another world, or when a file is missing (nothing is loaded then); otherwise
// every model is reloaded and true (a model that does not load stays empty and draws
// nothing).
bool loadWorldModels(int world, Oz3::Model* backgrounds, Oz3::Model* elements, Oz3::Model* boards);

}  // namespace Brixel
