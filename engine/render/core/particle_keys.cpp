// The particle keys' order for drawing: back to front from the eye, with the quads wholly
// outside the view left out.
#include <algorithm>
#include <cmath>

#include "engine/render/core/crender.h"
#include "engine/render/core/render_records.h"

int CRender::PrepareParticleKeys() {
  for (size_t i = 0; i < particleKeys_.size(); ++i) {
    ParticleKey& key = particleKeys_[i];
    const ParticleVertex* corners = particles_[i].vertices;
    key.index = static_cast<int>(i);
    uint32_t common = ~0u;
    for (int v = 0; v < 4; ++v) {
      const float* p = corners[v].position;
      common &= frustum_.ClipCode(p[0], p[1], p[2]);
    }
    const float* p = corners[0].position;
    const float dx = p[0] - eye_[0], dy = p[1] - eye_[1], dz = p[2] - eye_[2];
    const float d = dx * dx + dy * dy + dz * dz;
    // Culled when wholly behind one plane; a distance that is not a number could not be
    // ordered, so such a quad is culled too.
    key.distance = common != 0 || std::isnan(d) ? -1.0f : d;
  }
  std::sort(particleKeys_.begin(), particleKeys_.end(),
            [](const ParticleKey& a, const ParticleKey& b) { return a.distance > b.distance; });
  int drawn = 0;
  while (drawn < static_cast<int>(particleKeys_.size()) && particleKeys_[drawn].distance >= 0)
    ++drawn;
  return drawn;
}
