// The music's state as the rest of the engine sees it.
#pragma once

#include "engine/sound/voice_handle.h"

namespace Oz3 {

// The handle of the streamed music's voice; -1 before any, stale once it was freed.
VoiceHandle GetMusicHandle();
// Stops the music and forgets it, as at the start of the process (the shutdown's step).
void ResetMusic();

}  // namespace Oz3
