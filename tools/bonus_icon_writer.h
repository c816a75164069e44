// The pictures of the 20 bonus kinds: one drawing per kind (a symbol, or letters where a
// symbol would not say it), on a rounded tile of the kind's own colour. The HUD shows
// them as its icons and the capsules carry the same files as their texture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/image_writer.h"

namespace tools {

struct BonusKind {
  const char* name;     // as the game names the bonus: "three_balls"
  const char* capsule;  // the boards scene's part that draws its capsule
  uint32_t tile;        // RGBA of the tile the symbol stands on
};

// Type t (1-20) is entry t - 1.
const std::vector<BonusKind>& BonusKinds();

// The icon's file in the game screen's folder: "icon_three_balls.png".
std::string BonusIconFile(const std::string& bonus);
// Where the game screen's folder is below the working directory, for the capsules'
// textures.
inline constexpr const char* kBonusIconFolder = "Data/data_menu/menu_game";

// The picture of bonus type 1-20, size pixels square; empty for another type.
Picture BonusIcon(int type, int size);

}  // namespace tools
