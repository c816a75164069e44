#include "tools/sound_writer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/byte_writer.h"
#include "tools/ogg_writer.h"

namespace tools {
namespace {

constexpr float kTwoPi = 6.28318531f;

// The RMS of the loudest 50 ms, or of all of a shorter sound, and the peak.
std::pair<double, float> Loudness(const std::vector<float>& samples) {
  const size_t window = std::max<size_t>(1, std::min<size_t>(kInterfaceSoundRate / 20, samples.size()));
  double loudest = 0.0, sum = 0.0;
  float peak = 0.0f;
  for (size_t i = 0; i < samples.size(); ++i) {
    sum += double{samples[i]} * samples[i];
    if (i >= window) sum -= double{samples[i - window]} * samples[i - window];
    loudest = std::max(loudest, sum / static_cast<double>(window));
    peak = std::max(peak, std::fabs(samples[i]));
  }
  return {std::sqrt(loudest), peak};
}

std::vector<float> Render(float seconds, float (*wave)(float t)) {
  std::vector<float> samples(static_cast<size_t>(seconds * kInterfaceSoundRate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = wave(static_cast<float>(i) / kInterfaceSoundRate);
  LevelEffect(samples, kInterfaceLevel);
  return samples;
}

// Two notes a fifth apart, each ringing out.
float Good(float t) {
  const float first = t < 0.12f ? std::exp(-t * 18.0f) * std::sin(kTwoPi * 880.0f * t) : 0.0f;
  const float u = t - 0.12f;
  const float second = u >= 0.0f ? std::exp(-u * 12.0f) * std::sin(kTwoPi * 1320.0f * u) : 0.0f;
  return 0.5f * (first + second);
}

// A low, rough buzz: a clipped sine with a wobble, fading.
float Error(float t) {
  const float wobble = 1.0f + 0.05f * std::sin(kTwoPi * 12.0f * t);
  const float tone = std::sin(kTwoPi * 160.0f * wobble * t);
  const float clipped = std::fmax(-0.6f, std::fmin(0.6f, 2.0f * tone));
  return 0.7f * clipped * std::fmin(1.0f, (0.32f - t) * 20.0f);
}

// A very short high tick.
float Click(float t) { return std::exp(-t * 20.0f) * std::sin(kTwoPi * 3200.0f * t); }

// The volume slider's tick: lower and longer than the button's.
float OptionsClick(float t) { return std::exp(-t * 15.0f) * std::sin(kTwoPi * 1800.0f * t); }

}  // namespace

void LevelEffect(std::vector<float>& samples, float level) {
  const float ceiling = level * kEffectCrest;
  // Raised to the level with the peaks rounded off under the ceiling, a few times over:
  // each pass flattens the waves' tops a little more, until the loudness fits under the
  // ceiling. Copies of one sound started together add up to their peaks.
  for (int pass = 0; pass < 6; ++pass) {
    const double loudest = Loudness(samples).first;
    if (loudest <= 0.0) return;
    const float gain = level / static_cast<float>(loudest);
    for (float& s : samples) s = ceiling * std::tanh(gain * s / ceiling);
  }
  const auto [loudest, peak] = Loudness(samples);
  const float gain = std::min(level / static_cast<float>(loudest), ceiling / peak);
  for (float& s : samples) s *= gain;
}

std::vector<InterfaceSound> InterfaceSounds() {
  return {{"Data/sounds/good.ogg", Render(0.4f, Good)},
          {"Data/sounds/error.ogg", Render(0.32f, Error)},
          {"Data/sounds/click2.ogg", Render(0.03f, Click)},
          {"Data/sounds/options_click.ogg", Render(0.05f, OptionsClick)}};
}

bool WriteInterfaceSounds(const std::string& root) {
  bool ok = true;
  int serial = 10;
  for (const InterfaceSound& sound : InterfaceSounds()) {
    const std::vector<uint8_t> bytes = EncodeOggVorbis({sound.samples}, kInterfaceSoundRate, kEffectQuality, serial++);
    ok = !bytes.empty() && WriteFile(root + "/" + sound.file, bytes) && ok;
  }
  return ok;
}

}  // namespace tools
