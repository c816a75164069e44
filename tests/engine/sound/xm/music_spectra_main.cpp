// Compares the spectra of two captures of the music, such as OpenAL Soft's wave output at
// two device rates, to see what the mixer's rate adds (aliasing folds partials above half
// the rate back into the band, at one rate and not the other):
//   music_spectra <a.wav> <b.wav> [<seconds into a> <seconds into b>]
// Each capture is taken from its first sound (plus the seconds given) for 20 s, as the mean
// of its two channels. Its power spectrum is averaged over Hann-windowed runs of 0.1 s
// (half overlapping), which puts both rates on the same 10 Hz grid, and scaled so that its
// power from 0 to 10 kHz sums to 1. Printed: the difference of the two,
//   10 log10( sum over 5-10 kHz of |Pa(f) - Pb(f)| / sum over 0-10 kHz of Pa(f) ),
// and each capture's own share of 5-10 kHz, in dB.
// Capturing 23 s of the menu music, in a folder that holds the demo tree's "Data/music",
// mixed in updates of 10 ms at either rate (the module's ticks reach the voices only at
// updates, and the default of 1024 frames is twice as long at 44.1 kHz as at 96 kHz):
//   printf '[general]\nfrequency = 96000\nperiod_size = 960\n[wave]\nfile = %s\n' $PWD/96.wav > 96.conf
//   ALSOFT_CONF=96.conf ALSOFT_DRIVERS=wave music_smoke 23000 10
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kSeconds = 20.0;
constexpr int kStep = 10;       // Hz between the bins
constexpr int kTop = 10000;     // Hz
constexpr int kSplit = 5000;    // Hz
constexpr float kSound = 1e-3f;  // the level that counts as the first sound

struct Capture {
  int rate = 0;
  std::vector<float> mono;
};

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

// 16-bit or float PCM, any rate and channel count, as the mean of its channels.
bool ReadWave(const std::string& path, Capture& out) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  uint32_t tag = 0, channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = Le(b, at + 4, 4);
    const size_t body = at + 8;
    // A capture cut off while it was written claims more than it holds.
    if (body + size > b.size()) size = static_cast<uint32_t>(b.size() - body);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      tag = Le(b, body, 2);
      if (tag == 0xFFFE && size >= 26) tag = Le(b, body + 24, 2);
      channels = Le(b, body + 2, 2);
      out.rate = static_cast<int>(Le(b, body + 4, 4));
      bits = Le(b, body + 14, 2);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && channels > 0) {
      const bool floats = tag == 3 && bits == 32, shorts = tag == 1 && bits == 16;
      if (!floats && !shorts) return false;
      const size_t frameBytes = channels * bits / 8, frames = size / frameBytes;
      out.mono.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (uint32_t c = 0; c < channels; ++c) {
          const size_t p = body + i * frameBytes + c * bits / 8;
          if (floats) {
            float f;
            std::memcpy(&f, b.data() + p, 4);
            sum += f;
          } else {
            sum += static_cast<int16_t>(Le(b, p, 2)) / 32768.0;
          }
        }
        out.mono[i] = static_cast<float>(sum / channels);
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

// Power at 0, 10, ..., 10000 Hz, averaged over the runs of the 20 s from the first sound
// plus the offset, scaled to sum to 1.
bool Spectrum(const Capture& c, double offset, std::vector<double>& power) {
  size_t first = 0;
  while (first < c.mono.size() && std::fabs(c.mono[first]) <= kSound) ++first;
  const size_t from = first + static_cast<size_t>(offset * c.rate);
  const size_t to = from + static_cast<size_t>(kSeconds * c.rate);
  if (to > c.mono.size()) return false;
  const int n = c.rate / kStep, bins = kTop / kStep + 1;
  std::vector<double> window(n), cosine(n), sine(n);
  for (int i = 0; i < n; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
    cosine[i] = std::cos(2.0 * M_PI * i / n);
    sine[i] = std::sin(2.0 * M_PI * i / n);
  }
  power.assign(bins, 0.0);
  std::vector<double> run(n);
  for (size_t at = from; at + n <= to; at += n / 2) {
    for (int i = 0; i < n; ++i) run[i] = c.mono[at + i] * window[i];
    for (int k = 0; k < bins; ++k) {
      double re = 0.0, im = 0.0;
      for (int i = 0, phase = 0; i < n; ++i, phase = (phase + k) % n) {
        re += run[i] * cosine[phase];
        im -= run[i] * sine[phase];
      }
      power[k] += re * re + im * im;
    }
  }
  double total = 0.0;
  for (double p : power) total += p;
  if (total <= 0.0) return false;
  for (double& p : power) p /= total;
  return true;
}

double Db(double share) { return 10.0 * std::log10(std::max(share, 1e-12)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: music_spectra <a.wav> <b.wav> [<seconds into a> <seconds into b>]\n");
    return 2;
  }
  Capture a, b;
  if (!ReadWave(argv[1], a) || !ReadWave(argv[2], b)) {
    std::fprintf(stderr, "cannot read the captures as 16-bit or float PCM\n");
    return 1;
  }
  std::vector<double> pa, pb;
  const double offsetA = argc == 5 ? std::atof(argv[3]) : 0.0, offsetB = argc == 5 ? std::atof(argv[4]) : 0.0;
  if (!Spectrum(a, offsetA, pa) || !Spectrum(b, offsetB, pb)) {
    std::fprintf(stderr, "a capture holds less than 20 s of sound after the offset\n");
    return 1;
  }
  double difference = 0.0, shareA = 0.0, shareB = 0.0;
  for (size_t k = kSplit / kStep; k < pa.size(); ++k) {
    difference += std::fabs(pa[k] - pb[k]);
    shareA += pa[k];
    shareB += pb[k];
  }
  std::printf("%s (%d Hz) against %s (%d Hz): 5-10 kHz differ by %.1f dB of the whole; "
              "5-10 kHz holds %.1f dB and %.1f dB\n",
              argv[1], a.rate, argv[2], b.rate, Db(difference), Db(shareA), Db(shareB));
  return 0;
}
