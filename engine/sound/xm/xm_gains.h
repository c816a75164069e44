// The gains of a module channel on its voice: left and right from the channel's volume and
// panning and the music master volume.
#pragma once

namespace Oz3 {

inline constexpr int kXmGainCount = 8;

// left = (255 - panning) x volume x master / 32767, right = panning x volume x master / 32767,
// each within 0..1; the other six gains 0. The voice plays the mean of the first two, so a
// centred channel at full volume plays at about 0.99 and one panned fully aside at half that.
void XmChannelGains(int volume, int panning, float master, float gains[kXmGainCount]);

}  // namespace Oz3
