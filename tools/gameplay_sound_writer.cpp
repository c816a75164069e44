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
  float decay;  // per second, after kHold
};

// Pitches, sweeps and lengths set apart so that no two effects sound alike. Each is full
// for up to its first kHold, the span the ear takes a short sound's loudness over, and
// falls away after it. The ones the game starts in quick runs (bounces, collisions,
// breaks, shots) are shorter than that, over before the next of the run starts, so that a
// run adds up no higher than the copies started in one tick.
constexpr float kHold = 0.05f;
const Effect kEffects[] = {
    {"Data/sounds/basketballBounce.ogg", 0.045f, 320.0f, 180.0f, 0.05f, 0.0f},
    {"Data/sounds/collision.ogg", 0.035f, 1400.0f, 1100.0f, 0.2f, 0.0f},
    {"Data/sounds/combo.ogg", 0.35f, 660.0f, 1320.0f, 0.0f, 14.0f},
    {"Data/sounds/shot.ogg", 0.045f, 3600.0f, 1600.0f, 0.3f, 0.0f},
    {"Data/sounds/explosion.ogg", 0.60f, 90.0f, 40.0f, 0.85f, 8.0f},
    {"Data/sounds/boing.ogg", 0.40f, 150.0f, 600.0f, 0.0f, 10.0f},
    {"Data/sounds/break.ogg", 0.04f, 900.0f, 300.0f, 0.7f, 0.0f},
    {"Data/sounds/match.ogg", 0.25f, 523.0f, 784.0f, 0.0f, 20.0f},
    {"Data/sounds/score.ogg", 0.22f, 988.0f, 1976.0f, 0.0f, 20.0f},
    {"Data/sounds/cash.ogg", 0.45f, 2637.0f, 2637.0f, 0.1f, 12.0f},
    {"Data/sounds/gun_armata.ogg", 0.18f, 70.0f, 55.0f, 0.6f, 20.0f},
    {"Data/sounds/gun_med.ogg", 0.10f, 260.0f, 140.0f, 0.6f, 40.0f},
    {"Data/sounds/gun_small.ogg", 0.035f, 500.0f, 300.0f, 0.3f, 0.0f},
};

std::vector<float> Render(const Effect& e, uint32_t seed) {
  std::vector<float> samples(static_cast<size_t>(e.seconds * kInterfaceSoundRate));
  uint32_t state = seed;
  float phase = 0.0f, low = 0.0f, lower = 0.0f;
  for (size_t i = 0; i < samples.size(); ++i) {
    const float t = static_cast<float>(i) / kInterfaceSoundRate;
    const float along = t / e.seconds;
    phase += kTwoPi * (e.fromHz + (e.toHz - e.fromHz) * along) / kInterfaceSoundRate;
    // A fixed generator: the same bytes on every run.
    state = state * 1664525u + 1013904223u;
    // Kept under some 1.5 kHz and then saturated: noise that fills its range, and that the
    // encoder and the mixer's resampler leave without peaks above its loudness.
    low += 0.35f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f - low);
    lower += 0.35f * (low - lower);
    const float noise = std::tanh(12.0f * lower);
    const float tone = std::sin(phase);
    // A short fade at the end, so that no effect stops with a click.
    const float tail = std::fmin(1.0f, (e.seconds - t) * 200.0f);
    samples[i] = std::exp(-std::fmax(0.0f, t - kHold) * e.decay) * tail * ((1.0f - e.noise) * tone + e.noise * noise);
  }
  LevelEffect(samples, kGameplayLevel);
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
    const std::vector<uint8_t> bytes = EncodeOggVorbis({sound.samples}, kInterfaceSoundRate, kEffectQuality, serial++);
    ok = !bytes.empty() && WriteFile(root + "/" + sound.file, bytes) && ok;
  }
  return ok;
}

}  // namespace tools
