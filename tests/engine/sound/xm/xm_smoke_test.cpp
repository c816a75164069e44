// The game's music in real time: music_smoke starts the sound engine as Game does, plays
// the demo tree's menu module on the module timer thread and exits while it plays, with
// OpenAL Soft writing what it mixes to a wave file. What it wrote must be the module as
// the loopback device renders it in exact time: the same notes, and no dropouts.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/engine/sound/xm/xm_engine_fixture.h"

namespace {

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

// The stereo float frames of OpenAL Soft's wave output (plain or extensible float); empty
// when the file is not that.
std::vector<float> ReadFloatWave(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return {};
  bool floats = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Le(b, at + 4, 4);
    const size_t body = at + 8;
    if (body + size > b.size()) return {};
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      uint32_t tag = Le(b, body, 2);
      if (tag == 0xFFFE && size >= 26) tag = Le(b, body + 24, 2);
      floats = tag == 3 && Le(b, body + 2, 2) == 2 && Le(b, body + 4, 4) == 44100 && Le(b, body + 14, 2) == 32;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && floats) {
      std::vector<float> out(size / 4);
      std::memcpy(out.data(), b.data() + body, out.size() * 4);
      return out;
    }
    at = body + size + (size & 1);
  }
  return {};
}

using GameMusic = xmtest::LoopbackMusic;

TEST_F(GameMusic, TheMenuModulePlaysInRealTimeWithoutDropouts) {
  ASSERT_TRUE(tools::WriteDemoMusic(dir.path().string()));
  const std::string wave = dir.file("out.wav");
  {
    FILE* conf = std::fopen(dir.file("alsoft.conf").c_str(), "w");
    ASSERT_NE(conf, nullptr);
    std::fprintf(conf, "[general]\nperiod_size = 256\n[wave]\nfile = %s\n", wave.c_str());
    std::fclose(conf);
  }
  const int status = oztest::RunCommand("cd '" + dir.path().string() +
                                        "' && ALSOFT_CONF=alsoft.conf ALSOFT_DRIVERS=wave '" OZ_BINARY_DIR
                                        "/tests/engine/sound/xm/music_smoke' 3000 1000 > output.txt 2>&1");
  const std::vector<uint8_t> bytes = oztest::ReadBytes(dir.file("output.txt"));
  const std::string output(bytes.begin(), bytes.end());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("Using device: "), std::string::npos) << output;
  EXPECT_NE(output.find("OpenAL: created 64 sources\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("Could not allocate channel"), std::string::npos) << output;
  const std::vector<float> stereo = ReadFloatWave(oztest::ReadBytes(wave));
  const std::vector<float> captured = xmtest::Mono(stereo);
  ASSERT_GT(captured.size(), 44100u * 3) << "the wave file holds too little";
  // The same module rendered here in exact time.
  Oz3::PlayMusic(dir.file("Data/music/menu.xm"), true);
  ASSERT_TRUE(clock.Advance(2800000));
  const std::vector<float> reference = xmtest::Mono(clock.Audio());

  // Spectra every 10 ms up to 5 kHz: the notes sounding then, whatever the phases of the
  // channels. The capture starts with the device, before the music.
  constexpr int kHop = 441, kSize = 2048, kBins = 232;
  const auto ref = xmtest::Spectrogram(reference, kHop, kSize, kBins);
  const auto got = xmtest::Spectrogram(captured, kHop, kSize, kBins);
  const size_t count = 260;  // 2.6 s
  ASSERT_GE(ref.size(), count);
  ASSERT_GT(got.size(), count + 100);
  size_t lag = 0;
  double best = -1.0;
  for (size_t l = 0; l < 100; ++l) {
    double sum = 0.0;
    for (size_t i = 0; i < count; i += 4) sum += xmtest::Similarity(ref[i], got[l + i]);
    if (sum > best) {
      best = sum;
      lag = l;
    }
  }
  // Every 10 ms of the module is heard as rendered in exact time, as loud: notes on time,
  // no gaps. A tick that a busy machine delays spoils a block here and there; a voice
  // running dry spoils several in a row.
  const std::vector<float> refLoudness = xmtest::Rms(reference, kHop);
  const std::vector<float> gotLoudness = xmtest::Rms(captured, kHop);
  int unlike = 0, dropped = 0, unlikeRun = 0, droppedRun = 0, longestUnlike = 0, longestDropped = 0;
  double total = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double similarity = xmtest::Similarity(ref[i], got[lag + i]);
    total += similarity;
    unlikeRun = similarity < 0.8 ? unlikeRun + 1 : 0;
    unlike += unlikeRun ? 1 : 0;
    longestUnlike = std::max(longestUnlike, unlikeRun);
    const float ratio = gotLoudness[lag + i + kSize / kHop / 2] / refLoudness[i + kSize / kHop / 2];
    droppedRun = ratio < 0.5f || ratio > 2.0f ? droppedRun + 1 : 0;
    dropped += droppedRun ? 1 : 0;
    longestDropped = std::max(longestDropped, droppedRun);
  }
  // On the device's own output the menu music plays at -24 to -18 dBFS RMS, and nothing
  // reaches -1 dBFS: room for the effects over it without the limiter.
  float peak = 0.0f;
  for (float s : stereo) peak = std::max(peak, std::fabs(s));
  double sum = 0.0;
  for (size_t i = 2 * lag * kHop; i < 2 * (lag + count) * kHop; ++i) sum += double{stereo[i]} * stereo[i];
  const double rms = 10.0 * std::log10(sum / static_cast<double>(2 * count * kHop));
  std::printf("menu music on the wave output: RMS %.1f dBFS, peak %.1f dBFS\n", rms, 20.0 * std::log10(peak));
  EXPECT_GE(rms, -24.0) << "lag " << lag;
  EXPECT_LE(rms, -18.0) << "lag " << lag;
  EXPECT_LE(20.0 * std::log10(peak), -1.0);
  EXPECT_GT(total / count, 0.9) << "lag " << lag;
  EXPECT_LE(unlike, 13) << "lag " << lag;
  EXPECT_LE(dropped, 13) << "lag " << lag;
  EXPECT_LE(longestUnlike, 2) << "lag " << lag;
  EXPECT_LE(longestDropped, 2) << "lag " << lag;
  // Then the world music, until the exit.
  int sounding = 0;
  const size_t world = lag + 3100 / 10;
  for (size_t i = world; i < world + 70 && i < gotLoudness.size(); ++i) sounding += gotLoudness[i] > 0.02f ? 1 : 0;
  EXPECT_GE(sounding, 60);
}

}  // namespace
