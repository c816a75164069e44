#include "engine/sound/sound.h"

namespace Oz3 {

// The sound engine is not built yet: the game runs silent.
void InitSound() {}

}  // namespace Oz3
