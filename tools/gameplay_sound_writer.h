// The 13 gameplay effects the game loads from "Data/sounds/": short synthesised sounds, each
// its own pitch, sweep, noise and length, written as Ogg Vorbis.
#pragma once

#include <string>
#include <vector>

#include "tools/sound_writer.h"

namespace tools {

// In the game's table order: "Data/sounds/basketballBounce.ogg" and so on, mono at
// kInterfaceSoundRate.
std::vector<InterfaceSound> GameplaySounds();
// Writes them below root; false when one could not be encoded or written.
bool WriteGameplaySounds(const std::string& root);

}  // namespace tools
