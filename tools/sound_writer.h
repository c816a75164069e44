// The menu's interface sounds, synthesised and written as Ogg Vorbis: "good" (a rising
// two-note chime), "error" (a low buzz), "click2" (a short bright tick) and
// "options_click" (the volume slider's lower tick), each well under a second and unlike
// the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline constexpr int kInterfaceSoundRate = 22050;

struct InterfaceSound {
  const char* file;  // below the tree's root
  std::vector<float> samples;  // mono, kInterfaceSoundRate
};

// At the default volumes the effects play over the music: each is scaled so that its
// loudest 50 ms reach an RMS of the level given, some 6 dB over the music it plays with,
// with the tops of its waves rounded off under kEffectCrest times that, so that several at
// once over the music stay under full scale. The interface sounds go with the menu music,
// the gameplay effects with a world's, which plays lower under their runs
// (tools/xm_writer.cpp).
inline constexpr float kInterfaceLevel = 0.39f, kGameplayLevel = 0.27f, kEffectCrest = 1.17f;
void LevelEffect(std::vector<float>& samples, float level);
// The encoder quality the effects are written at: at lower ones the decoded waves
// overshoot the peaks they were levelled to.
inline constexpr float kEffectQuality = 1.0f;

// "Data/sounds/good.ogg", "Data/sounds/error.ogg", "Data/sounds/click2.ogg",
// "Data/sounds/options_click.ogg".
std::vector<InterfaceSound> InterfaceSounds();
// Writes them below root; false when one could not be encoded or written.
bool WriteInterfaceSounds(const std::string& root);

}  // namespace tools
