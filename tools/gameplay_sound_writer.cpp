#include "tools/gameplay_sound_writer.h"

#include <cmath>
#include <cstdint>

#include "tools/byte_writer.h"
#include "tools/ogg_writer.h"

namespace tools {
namespace {

constexpr float kTwoPi = 6.28318531f;

// A tone that sweeps from one pitch to another under a decaying envelope, mixed with noise.
struct Effect {
  const char* file;  // below the tree's root
  float seconds;
  float fromHz, toHz;
  float noise;  // 0: a pure tone, 1: noise only
  float decay;  // per second
};

// Pitches, sweeps and lengths set apart so that no two effects sound alike; the decays
// keep even the short ones full for most of their length, so that they are heard over the
// music without a peak that would clip when several play at once.
const Effect kEffects[] = {
    {"Data/sounds/basketballBounce.ogg", 0.12f, 320.0f, 180.0f, 0.05f, 10.0f},
    {"Data/sounds/collision.ogg", 0.06f, 1400.0f, 1100.0f, 0.2f, 10.0f},
    {"Data/sounds/combo.ogg", 0.35f, 660.0f, 1320.0f, 0.0f, 6.0f},
    {"Data/sounds/shot.ogg", 0.10f, 2200.0f, 600.0f, 0.5f, 8.0f},
    {"Data/sounds/explosion.ogg", 0.70f, 90.0f, 40.0f, 0.85f, 5.0f},
    {"Data/sounds/boing.ogg", 0.40f, 150.0f, 600.0f, 0.0f, 5.0f},
    {"Data/sounds/break.ogg", 0.11f, 900.0f, 300.0f, 0.7f, 12.0f},
    {"Data/sounds/match.ogg", 0.25f, 523.0f, 784.0f, 0.0f, 9.0f},
    {"Data/sounds/score.ogg", 0.22f, 988.0f, 1976.0f, 0.0f, 10.0f},
    {"Data/sounds/cash.ogg", 0.45f, 2637.0f, 2637.0f, 0.1f, 7.0f},
    {"Data/sounds/gun_armata.ogg", 0.30f, 70.0f, 55.0f, 0.6f, 5.0f},
    {"Data/sounds/gun_med.ogg", 0.14f, 260.0f, 140.0f, 0.6f, 8.0f},
    {"Data/sounds/gun_small.ogg", 0.07f, 700.0f, 400.0f, 0.6f, 6.0f},
};

std::vector<float> Render(const Effect& e, uint32_t seed) {
  std::vector<float> samples(static_cast<size_t>(e.seconds * kInterfaceSoundRate));
  uint32_t state = seed;
  float phase = 0.0f;
  for (size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / kInterfaceSoundRate;
    const float along = t / e.seconds;
    phase += kTwoPi * (e.fromHz + (e.toHz - e.fromHz) * along) / kInterfaceSoundRate;
    // A fixed generator: the same bytes on every run.
    state = state * 1664525u + 1013904223u;
    // Saturated: noise that fills its range, with no stray peak above its loudness.
    const float noise = std::tanh(3.0f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f)) / std::tanh(3.0f);
    const float tone = std::sin(phase);
    // A short fade at the end, so that no effect stops with a click.
    const float tail = std::fmin(1.0f, (e.seconds - t) * 200.0f);
    samples[i] = std::exp(-t * e.decay) * tail * ((1.0f - e.noise) * tone + e.noise * noise);
  }
  LevelEffect(samples);
  return samples;
}

}  // namespace

std::vector<InterfaceSound> GameplaySounds() {
  std::vector<InterfaceSound> sounds;
  uint32_t seed = 1;
  for (const Effect& e : kEffects) sounds.push_back({e.file, Render(e, seed++)});
  return sounds;
}

bool WriteGameplaySounds(const std::string& root) {
  bool ok = true;
  int serial = 40;
  for (const InterfaceSound& sound : GameplaySounds()) {
    const std::vector<uint8_t> bytes = EncodeOggVorbis({sound.samples}, kInterfaceSoundRate, 0.3f, serial++);
    ok = !bytes.empty() && WriteFile(root + "/" + sound.file, bytes) && ok;
  }
  return ok;
}

}  // namespace tools
