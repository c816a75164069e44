/*
 * Scales a channel's volume and panning into two float gains, clamping the master before the
 * products so that a value above 1 cannot raise either.
 */
#include "engine/sound/xm/xm_gains.h"

#include <algorithm>

namespace Oz3 {

void XmChannelGains(int volume, int panning, float master, float gains[kXmGainCount]) {
  const float m = std::clamp(master, 0.0f, 1.0f);
  const float left = static_cast<float>((255 - panning) * volume) * m / 32767.0f;
  const float right = static_cast<float>(panning * volume) * m / 32767.0f;
  gains[0] = std::clamp(left, 0.0f, 1.0f);
  gains[1] = std::clamp(right, 0.0f, 1.0f);
  for (int i = 2; i < kXmGainCount; ++i) gains[i] = 0.0f;
}

}  // namespace Oz3
