// Stand-ins for the module player until it is built: modules play silently.
#include "engine/sound/xm_player.h"

namespace Oz3 {

void InitXm() {}
void PlayXm(const char*, bool) {}
void StopXm() {}
void UpdateXmChannelGains() {}

}  // namespace Oz3
