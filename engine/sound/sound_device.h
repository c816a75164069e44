// How the sound engine reaches its OpenAL device: the seam through which tests hand over
// a loopback device (rendered on demand) or none at all.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <vector>

namespace Oz3 {

struct SoundDeviceSetup {
  // Opens the device; null means there is none. The game's opens "Generic Software",
  // then the default device.
  ALCdevice* (*open)() = nullptr;
  // Context attributes beyond the refresh rate of 60 (a loopback device needs its sample
  // format), in pairs, without the closing 0.
  std::vector<ALCint> attributes;
  // Tests run the sweeper's passes by hand.
  bool startSweeper = true;
};

// The game's device opener.
ALCdevice* OpenSoundDevice();

// InitSound with the given device. The sound engine owns the device from here on.
// A second call shuts the first engine down before it starts again.
void InitSoundWith(const SoundDeviceSetup& setup);

// Stops the sweeper, the music and every feeder, releases the voices and closes the
// device: the shutdown step Oz3::Exit runs. Afterwards the engine runs silent, as
// without a device. Safe to call more than once. Feeders that have not ended after
// kFeederShutdownWaitMicroseconds are logged and left to end on their own.
void ShutdownSound();
inline constexpr uint64_t kFeederShutdownWaitMicroseconds = 2000000;

}  // namespace Oz3
