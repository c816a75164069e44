// The module player's entry points, as the music entry points and start-up call them.
#pragma once

namespace Oz3 {

class XmTickSource;
class XmVoiceDriver;

// Start-up table row: the driver, with its slots empty and its channels without voices.
void BuildXmVoiceDriver();
// The process's driver (built here when a program has no start-up row for it).
XmVoiceDriver& GetXmVoiceDriver();

// Sets up the player's services and reserves its channel voices; once, from InitSound,
// with or without a device (again after each restart of the sound engine).
void InitXm();
// Replaces the loaded module by the named one and starts it. Stops and joins the timer
// thread, so it must never be called with the sound mutex held.
void PlayXm(const char* name, bool loop);
// Stops and frees the loaded module, if any; the timer thread is joined, as above.
void StopXm();
// Sets the gains of the module channels again from the current music volume.
void UpdateXmChannelGains();
// The sound engine's shutdown: stops the module and lets go of the channel voices before
// the voices themselves go.
void ShutdownXm();

// Where timer threads started from now on read the time and sleep: the engine clock by
// default (null), or a test's own.
void SetXmTickSource(XmTickSource* source);

}  // namespace Oz3
