// The menu's interface sounds, synthesised and written as Ogg Vorbis: "good" (a rising
// two-note chime), "error" (a low buzz) and "click2" (a short bright tick), each well under
// a second and unlike the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline constexpr int kInterfaceSoundRate = 22050;

struct InterfaceSound {
  const char* file;  // below the tree's root
  std::vector<float> samples;  // mono, kInterfaceSoundRate
};

// "Data/sounds/good.ogg", "Data/sounds/error.ogg", "Data/sounds/click2.ogg".
std::vector<InterfaceSound> InterfaceSounds();
// Writes them below root; false when one could not be encoded or written.
bool WriteInterfaceSounds(const std::string& root);

}  // namespace tools
