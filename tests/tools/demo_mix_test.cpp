// The demo tree's sound mix through OpenAL Soft's mixer (a loopback device rendered in
// exact time) at the default volumes: a minute of the menu's music with the interface
// sounds, and a minute of each world's music with the effects of a board played headless.
// The music plays at -24 to -18 dBFS RMS, every effect is louder than the music it plays
// over, and the mix peaks at -1 dBFS at most, below where the device's limiter would act.
// Each test prints what it measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/sound.h"
#include "game/headless.h"
#include "game/map_file.h"
#include "options/config.h"
#include "tests/engine/sound/xm/xm_engine_fixture.h"
#include "tests/tools/music_spectrum.h"
#include "tools/gameplay_sound_writer.h"
#include "tools/map_writer.h"
#include "tools/sound_writer.h"

namespace {

constexpr int kRate = oztest::Loopback::kRate;
constexpr int kWindow = kRate / 20;  // 50 ms: the span an ear takes a short sound's loudness over
constexpr uint64_t kMinute = 60000000;

double Db(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

struct Level {
  double peak = 0, rms = 0;
  size_t clipped = 0;  // samples at or beyond full scale
};

// Of interleaved stereo frames [from, to).
Level Measure(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX) {
  Level l;
  to = std::min(to, stereo.size() / 2);
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to; ++i) {
    const double s = std::fabs(stereo[i]);
    l.peak = std::max(l.peak, s);
    l.clipped += s >= 1.0 ? 1 : 0;
    sum += s * s;
  }
  l.rms = to > from ? std::sqrt(sum / (2.0 * static_cast<double>(to - from))) : 0.0;
  return l;
}

// The RMS of every 50 ms window.
std::vector<double> WindowLevels(const std::vector<float>& stereo) {
  std::vector<double> levels;
  for (size_t at = 0; at + kWindow <= stereo.size() / 2; at += kWindow) levels.push_back(Measure(stereo, at, at + kWindow).rms);
  return levels;
}

// The level the windows stay under for the given share of the time.
double Percentile(std::vector<double> levels, double share) {
  if (levels.empty()) return 0.0;
  std::sort(levels.begin(), levels.end());
  return levels[std::min(levels.size() - 1, static_cast<size_t>(share * static_cast<double>(levels.size())))];
}

// A sound to play at a time.
struct Cue {
  uint64_t at;  // microseconds from the music's start
  int sound;
};

class DemoMix : public xmtest::LoopbackMusic {
 protected:
  void SetUp() override {
    LoopbackMusic::SetUp();
    if (HasFatalFailure()) return;
    root = dir.path().string();
    ASSERT_TRUE(tools::WriteDemoMusic(root));
    ASSERT_TRUE(tools::WriteInterfaceSounds(root));
    ASSERT_TRUE(tools::WriteGameplaySounds(root));
    const BrixelConfig defaults;
    Oz3::SetMusicVolume(defaults.musicVolume);
    Oz3::SetSfxVolume(defaults.effectsVolume);
  }
  void TearDown() override {
    LoopbackMusic::TearDown();
    Oz3::SetSfxVolume(1.0f);
  }

  // Loads the sounds of the files; sounds[i] is file i.
  void Load(const std::vector<tools::InterfaceSound>& files) {
    for (const tools::InterfaceSound& f : files) {
      names.push_back(f.file);
      sounds.push_back(std::make_unique<Oz3::Sound>());
      ASSERT_TRUE(sounds.back()->Load(root + "/" + f.file)) << f.file;
    }
  }

  // The module from its start for the time, each cue played when its time comes; the
  // frames rendered meanwhile, interleaved stereo.
  std::vector<float> Play(const std::string& module, uint64_t length, const std::vector<Cue>& cues) {
    // A clock of its own: the fixture's runs freely once released, past the time asked.
    xmtest::VirtualClock own(true);
    Oz3::SetXmTickSource(&own);
    Oz3::PlayMusic(root + "/Data/music/" + module, true);
    uint64_t now = 0;
    for (const Cue& cue : cues) {
      if (cue.at >= length) break;
      if (cue.at > now) {
        EXPECT_TRUE(own.Advance(cue.at - now));
        now = cue.at;
      }
      sounds[static_cast<size_t>(cue.sound)]->PlaySfx(1.0f, false, 1.0f, 100);
    }
    EXPECT_TRUE(own.Advance(length - now));
    std::vector<float> audio = own.Audio();
    own.Release();
    Oz3::StopMusic();
    Oz3::SetXmTickSource(&clock);
    return audio;
  }

  // Each sound alone, without music: the RMS of its loudest 50 ms, or of all of it when it
  // is shorter.
  std::vector<double> EffectLevels() {
    std::vector<double> levels;
    for (auto& sound : sounds) {
      sound->PlaySfx(1.0f, false, 1.0f, 100);
      const std::vector<float> heard = oztest::Loopback::Render(kRate);
      size_t first = heard.size(), last = 0;
      for (size_t i = 0; i < heard.size(); ++i)
        if (std::fabs(heard[i]) > 1e-3f) {
          first = std::min(first, i / 2);
          last = i / 2;
        }
      const size_t window = first < last ? std::min<size_t>(kWindow, last - first + 1) : kWindow;
      double loudest = 0;
      for (size_t at = 0; at + window <= heard.size() / 2; at += window / 4)
        loudest = std::max(loudest, Measure(heard, at, at + window).rms);
      levels.push_back(loudest);
    }
    return levels;
  }

  // Music alone, then with the cues: the music plays at -24 to -18 dBFS RMS and the mix
  // peaks at -1 dBFS at most; every effect stands 4 dB above the music's loud moments (the
  // level 95% of its 50 ms stay under) and 6 dB above its average.
  void ExpectLevels(const std::string& module, const std::vector<Cue>& cues) {
    const std::vector<float> music = Play(module, kMinute, {});
    const std::vector<float> mix = Play(module, kMinute, cues);
    ASSERT_GE(music.size(), 2u * kRate * 59);
    ASSERT_GE(mix.size(), 2u * kRate * 59);
    const Level alone = Measure(music), together = Measure(mix);
    const double loud = Percentile(WindowLevels(music), 0.95);
    std::printf("%s: music peak %.1f dBFS, RMS %.1f dBFS, 95%% of 50 ms under %.1f dBFS, %zu clipped; "
                "with %zu effects peak %.1f dBFS, %zu clipped\n",
                module.c_str(), Db(alone.peak), Db(alone.rms), Db(loud), alone.clipped, cues.size(),
                Db(together.peak), together.clipped);
    EXPECT_EQ(alone.clipped, 0u) << module;
    EXPECT_GE(Db(alone.rms), -24.0) << module;
    EXPECT_LE(Db(alone.rms), -18.0) << module;
    EXPECT_EQ(together.clipped, 0u) << module;
    EXPECT_LE(Db(together.peak), -1.0) << module;
    const std::vector<double> effects = EffectLevels();
    for (size_t i = 0; i < effects.size(); ++i) {
      std::printf("  %-36s %6.1f dBFS, %+5.1f dB over the loud music, %+5.1f dB over its RMS\n", names[i].c_str(),
                  Db(effects[i]), Db(effects[i]) - Db(loud), Db(effects[i]) - Db(alone.rms));
      EXPECT_GT(Db(effects[i]), Db(loud) + 4.0) << names[i] << " drowns in " << module;
      EXPECT_GT(Db(effects[i]), Db(alone.rms) + 6.0) << names[i] << " drowns in " << module;
    }
  }

  std::string root;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Oz3::Sound>> sounds;
};

TEST_F(DemoMix, AMinuteOfTheMenuWithItsClicksStaysUnderFullScale) {
  Load(tools::InterfaceSounds());
  ASSERT_FALSE(HasFatalFailure());
  // A player going through the menus: a click every 0.7 s, a screen's chime or buzz every
  // few seconds, now and then the volume slider, some of them at once.
  std::vector<Cue> cues;
  for (uint64_t t = 500000; t < kMinute; t += 700000) cues.push_back({t, 2});
  for (uint64_t t = 900000; t < kMinute; t += 3500000) cues.push_back({t, 0});
  for (uint64_t t = 2200000; t < kMinute; t += 5300000) cues.push_back({t, 1});
  for (uint64_t t = 4000000; t < kMinute; t += 9000000)
    for (int k = 0; k < 5; ++k) cues.push_back({t + 120000u * k, 3});
  std::sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.at < b.at; });
  ExpectLevels("menu.xm", cues);
}

class DemoWorldMix : public DemoMix, public testing::WithParamInterface<int> {};

TEST_P(DemoWorldMix, AMinuteOfPlayStaysUnderFullScale) {
  const int world = GetParam();
  Load(tools::GameplaySounds());
  ASSERT_FALSE(HasFatalFailure());
  // The effects of a minute on a board of the world, catching capsules and firing the
  // weapons they bring, at the ticks they came in.
  const int map = 250 * (world - 1) + 40;
  const std::vector<uint8_t> bytes = BrixelData::mapBytes(BrixelData::generateMap(map));
  Brixel::MapInfo board;
  ASSERT_TRUE(Brixel::parseMapBytes(bytes.data(), bytes.size(), board));
  Brixel::PlayOptions options;
  options.seed = static_cast<uint32_t>(world);
  options.ticks = 3600;
  options.hashEvery = 0;
  options.map = &board;
  options.catchCapsules = true;
  options.carefulAim = true;
  options.fireWeapons = true;
  const Brixel::PlayReport report = Brixel::play(options);
  std::vector<Cue> cues;
  for (const auto& [tick, sound] : report.sounds) cues.push_back({static_cast<uint64_t>(tick) * 1000000 / 60, sound});
  ASSERT_GT(cues.size(), 100u);
  ExpectLevels("world" + std::to_string(world) + ".xm", cues);
}

INSTANTIATE_TEST_SUITE_P(Worlds, DemoWorldMix, testing::Values(1, 2, 3, 4));

// The music's level above 19.9 kHz, in dBFS: from spectra of 4096-frame runs, half of one
// apart, of the two channels' mean. Nothing of the tunes' own partials lies there: what
// does is the images the device's mixer adds.
double LevelAbove(const std::vector<float>& stereo, double hertz) {
  constexpr size_t kRun = 4096;
  const std::vector<float> mono = xmtest::Mono(stereo);
  const size_t first = static_cast<size_t>(std::ceil(hertz * kRun / kRate));
  double sum = 0.0;
  size_t runs = 0;
  for (size_t at = 0; at + kRun <= mono.size(); at += kRun / 2, ++runs) {
    const std::vector<double> power =
        musictest::PowerSpectrum(std::vector<double>(mono.begin() + static_cast<std::ptrdiff_t>(at),
                                                     mono.begin() + static_cast<std::ptrdiff_t>(at + kRun)));
    for (size_t k = first; k < power.size(); ++k) sum += 2.0 * power[k];
  }
  const double meanSquare = runs ? sum / (static_cast<double>(runs) * kRun * kRun * musictest::WindowPower(kRun)) : 0.0;
  return 10.0 * std::log10(std::max(meanSquare, 1e-30));
}

// Half a minute of each tune at the default volumes: none leaves more above 19.9 kHz, for
// its loudness, than 3 dB over the most any of the others leaves (the menu's tune plays
// some 3 dB louder than the worlds').
TEST_F(DemoMix, NoTuneLeavesMoreAbove20kHzThanTheOthers) {
  const std::vector<std::string> tunes = {"menu.xm", "world1.xm", "world2.xm", "world3.xm", "world4.xm"};
  std::vector<double> above;  // dB under the tune's RMS
  for (const std::string& tune : tunes) {
    const std::vector<float> music = Play(tune, kMinute / 2, {});
    const double level = LevelAbove(music, 19900.0);
    above.push_back(level - Db(Measure(music).rms));
    std::printf("%s: %.1f dBFS above 19.9 kHz, %.1f dB under its RMS\n", tune.c_str(), level, -above.back());
  }
  for (size_t i = 0; i < tunes.size(); ++i) {
    double others = -300.0;
    for (size_t j = 0; j < tunes.size(); ++j)
      if (j != i) others = std::max(others, above[j]);
    EXPECT_LE(above[i], others + 3.0) << tunes[i] << " aliases: " << -above[i] << " dB under its RMS above 19.9 kHz";
  }
}

}  // namespace
