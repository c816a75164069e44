// The module player's entry points, as the music entry points and start-up call them.
#pragma once

namespace Oz3 {

// Sets up the player's services and reserves its channel voices; once, from InitSound,
// with or without a device.
void InitXm();
// Replaces the loaded module by the named one and starts it.
void PlayXm(const char* name, bool loop);
// Stops and frees the loaded module, if any.
void StopXm();
// Sets the gains of the module channels again from the current music volume.
void UpdateXmChannelGains();

}  // namespace Oz3
