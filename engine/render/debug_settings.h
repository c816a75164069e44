// The process-wide debug settings block the start-up table builds before the clock: five
// words and five flags that nothing in this build reads. The switches the debug menu shows
// are Oz3::DebugSettings and Oz3::MessageSettings (engine/debug_menu.h).
#pragma once

#include <cstdint>

namespace Oz3 {

struct DebugSettingsBlock {
  int32_t words[5];
  uint8_t flags[5];
};

// Words 0; the first four flags 0 and the fifth 1.
void BuildDebugSettingsBlock();
const DebugSettingsBlock& GetDebugSettingsBlock();

}  // namespace Oz3
