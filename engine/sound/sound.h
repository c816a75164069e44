// The sound engine's public face.
#pragma once

namespace Oz3 {

// Opens the sound device and starts the sound engine; without a device the game runs silent.
void InitSound();

}  // namespace Oz3
