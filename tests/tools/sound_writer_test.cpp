// The interface sounds of the demo tree decode through the engine's Ogg loader as short
// mono sounds, each unlike the others and unlike the options click.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file.h"
#include "engine/sound/ogg_loader.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_tree.h"
#include "tools/sound_writer.h"

namespace {

// Writes the whole demo tree into a temporary folder and decodes four of its sounds to float
// samples. Each sound is reduced to a length and a zero-crossing rate, and every pair must then
// differ in both. A failed decode is not reported at once: it comes back with zero channels or no
// samples, which the test's own checks catch.
struct Decoded {
  int channels = 0, rate = 0;
  std::vector<float> samples;
};

Decoded Decode(const std::string& path) {
  Decoded d;
  Oz3::OggLoader loader;
  std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
  if (!file || !loader.OpenFile(file.release(), true)) return d;
  int format = 0, count = 0;
  loader.GetFormat(format, d.channels, d.rate, count);
  if (d.channels != 1 || count <= 0) return d;
  d.samples.resize(static_cast<size_t>(count));
  void* planes[1] = {d.samples.data()};
  // Shrinks to the count actually read, since the test takes the sound's length from the number of
  // samples.
  d.samples.resize(static_cast<size_t>(loader.ReadPlanar(planes, count)));
  return d;
}

// Sign changes per second where the sound is loud: twice its main frequency.
double CrossingRate(const Decoded& d) {
  float peak = 0.0f;
  for (float s : d.samples) peak = std::fmax(peak, std::fabs(s));
  int crossings = 0, loud = 0;
  for (size_t i = 1; i < d.samples.size(); ++i) {
    // A pair is skipped only when both samples are under 2% of the peak, so silent tails do not
    // dilute the rate. One second of a steady 440 Hz tone gives about 880.
    if (std::fabs(d.samples[i]) < 0.02f * peak && std::fabs(d.samples[i - 1]) < 0.02f * peak) continue;
    ++loud;
    crossings += (d.samples[i] < 0.0f) != (d.samples[i - 1] < 0.0f);
  }
  return loud ? static_cast<double>(crossings) * d.rate / loud : 0.0;
}

TEST(InterfaceSounds, ShortMonoAndEachItsOwn) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteDemoTree(dir.path().string()));
  struct Heard {
    std::string file;
    double seconds, rate;
  };
  std::vector<Heard> heard;
  for (const char* file : {"Data/sounds/good.ogg", "Data/sounds/error.ogg", "Data/sounds/click2.ogg",
                           "Data/sounds/options_click.ogg"}) {
    const Decoded d = Decode(dir.file(file));
    ASSERT_EQ(d.channels, 1) << file;
    // Stops the test before the division by the rate below.
    ASSERT_EQ(d.rate, 22050) << file;
    const double seconds = static_cast<double>(d.samples.size()) / d.rate;
    EXPECT_GT(seconds, 0.01) << file;
    EXPECT_LT(seconds, 1.0) << file;
    float peak = 0.0f;
    for (float s : d.samples) peak = std::fmax(peak, std::fabs(s));
    EXPECT_GT(peak, 0.2f) << file << " is too quiet to hear";
    heard.push_back({file, seconds, CrossingRate(d)});
  }
  for (size_t a = 0; a < heard.size(); ++a)
    for (size_t b = a + 1; b < heard.size(); ++b) {
      // The gap is measured against the higher rate: 1000 and 1300 differ enough (300 > 260), 1000
      // and 1200 do not (200 < 240).
      const bool pitch = std::fabs(heard[a].rate - heard[b].rate) > 0.2 * std::fmax(heard[a].rate, heard[b].rate);
      const bool length = std::fabs(heard[a].seconds - heard[b].seconds) > 0.015;
      EXPECT_TRUE(pitch && length) << heard[a].file << " and " << heard[b].file << " sound alike";
    }
  // Ties the writer's list to the four files named above, so adding a sound there fails here.
  EXPECT_EQ(tools::InterfaceSounds().size(), 4u);
}

}  // namespace
