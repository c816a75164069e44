// The demo tree's music modules as the replayer meets them, read back from the files the
// writer wrote: every sample an instrument plays holds no partial above 20 kHz at the
// highest pitch the module plays it at, and leaves no images through the device's linear
// mixer. A partial above half the device's rate folds back into the band as a whistle that
// moves against the melody, and so do the images. Every note plays on its pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/xm/xm_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/music_spectrum.h"
#include "tools/xm_writer.h"

namespace {

constexpr double kLimit = 20000.0;  // Hz
// A partial this far under the sample's strongest one counts as none: below the noise the
// samples' 8-bit steps leave.
constexpr double kFloorDb = -60.0;

// The file's little-endian fields; a read past the end fails the test and reads zeros.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : b_(bytes) {}
  uint32_t U(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t{Byte()} << (8 * i);
    return v;
  }
  uint8_t Byte() {
    if (at_ >= b_.size()) {
      ok_ = false;
      return 0;
    }
    return b_[at_++];
  }
  void Seek(size_t at) { at_ = at; }
  size_t At() const { return at_; }
  bool ok() const { return ok_; }

 private:
  const std::vector<uint8_t>& b_;
  size_t at_ = 0;
  bool ok_ = true;
};

struct Cell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

struct Sample {
  std::vector<double> frames;
  uint32_t loopStart = 0, loopLength = 0;
  int loop = 0;
  int relativeNote = 0, finetune = 0;
  double gain = 0.0;  // its volume as a share of full scale
};

struct Instrument {
  uint8_t map[96] = {};
  std::vector<Sample> samples;
};

struct Module {
  bool linear = false;
  int channels = 0, speed = 6;
  std::vector<uint8_t> orders;
  std::vector<std::vector<std::vector<Cell>>> patterns;  // [pattern][row][channel]
  std::vector<Instrument> instruments;
};

Module Read(const std::vector<uint8_t>& bytes) {
  Module m;
  Reader r(bytes);
  r.Seek(60);
  const uint32_t headerSize = r.U(4);
  const uint32_t songLength = r.U(2);
  r.U(2);
  m.channels = static_cast<int>(r.U(2));
  const uint32_t patterns = r.U(2), instruments = r.U(2);
  m.linear = r.U(2) & 1;
  m.speed = static_cast<int>(r.U(2));
  r.U(2);
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t order = r.Byte();
    if (i < songLength) m.orders.push_back(order);
  }
  r.Seek(60 + headerSize);
  for (uint32_t p = 0; p < patterns; ++p) {
    const size_t start = r.At();
    const uint32_t length = r.U(4);
    r.Byte();
    const uint32_t rows = r.U(2), packed = r.U(2);
    r.Seek(start + length);
    const size_t end = r.At() + packed;
    auto& pattern = m.patterns.emplace_back(rows, std::vector<Cell>(static_cast<size_t>(m.channels)));
    for (uint32_t row = 0; row < rows && packed; ++row) {
      for (Cell& c : pattern[row]) {
        const uint8_t first = r.Byte();
        const uint8_t flags = first & 0x80 ? first : 0x1F;
        uint8_t* fields[5] = {&c.note, &c.instrument, &c.volume, &c.effect, &c.parameter};
        for (int f = 0; f < 5; ++f)
          if (flags & (1 << f)) *fields[f] = f == 0 && !(first & 0x80) ? first : r.Byte();
      }
    }
    EXPECT_EQ(r.At(), end) << "pattern " << p << " packs other than its size says";
    r.Seek(end);
  }
  for (uint32_t i = 0; i < instruments; ++i) {
    Instrument& ins = m.instruments.emplace_back();
    const size_t start = r.At();
    const uint32_t size = r.U(4);
    r.Seek(start + 27);
    const uint32_t count = r.U(2);
    if (count == 0) {
      r.Seek(start + size);
      continue;
    }
    r.U(4);
    for (uint8_t& n : ins.map) n = r.Byte();
    r.Seek(start + size);
    std::vector<uint32_t> lengths;
    std::vector<bool> wide;
    for (uint32_t s = 0; s < count; ++s) {
      Sample& sample = ins.samples.emplace_back();
      const uint32_t length = r.U(4), loopStart = r.U(4), loopLength = r.U(4);
      const int volume = r.Byte();
      sample.finetune = static_cast<int8_t>(r.Byte());
      const uint8_t type = r.Byte();
      r.Byte();
      sample.relativeNote = static_cast<int8_t>(r.Byte());
      r.Seek(r.At() + 23);
      const bool sixteen = type & 0x10;
      sample.loop = type & 3;
      sample.gain = std::min(volume, 64) / 64.0 / (sixteen ? 32768.0 : 128.0);
      sample.loopStart = sixteen ? loopStart / 2 : loopStart;
      sample.loopLength = sixteen ? loopLength / 2 : loopLength;
      lengths.push_back(sixteen ? length / 2 : length);
      wide.push_back(sixteen);
    }
    for (uint32_t s = 0; s < count; ++s) {
      int value = 0;
      for (uint32_t f = 0; f < lengths[s]; ++f) {
        value = wide[s] ? static_cast<int16_t>(value + r.U(2)) : static_cast<int8_t>(value + r.Byte());
        ins.samples[s].frames.push_back(value);
      }
    }
  }
  EXPECT_TRUE(r.ok()) << "the module ends early";
  return m;
}

// Highest[instrument][sample]: the highest frequency (frames a second) the song plays it at,
// 0 when never. Each channel is followed tick by tick through the song, twice, as it loops:
// notes with the sample's relative note and finetune, arpeggio offsets, portamento up and
// down, tone portamento and its targets, fine slides, finetune changes, and vibrato at the
// top of its swing.
std::vector<std::vector<double>> HighestPitches(const Module& m) {
  std::vector<std::vector<double>> highest;
  for (const Instrument& ins : m.instruments) highest.emplace_back(ins.samples.size(), 0.0);
  struct Channel {
    int instrument = -1, sample = -1, realNote = 0, finetune = 0;
    int32_t period = 0, target = 0;
    int up = 0, down = 0, toneSpeed = 0, depth = 0, fineUp = 0, fineDown = 0;
  };
  std::vector<Channel> channels(static_cast<size_t>(m.channels));
  int speed = m.speed;
  const auto period = [&](int note, int finetune) { return xm_note_period(note, finetune, m.linear); };
  for (int pass = 0; pass < 2; ++pass) {
    for (uint8_t order : m.orders) {
      if (order >= m.patterns.size()) continue;
      for (const std::vector<Cell>& row : m.patterns[order]) {
        for (size_t ch = 0; ch < row.size(); ++ch) {
          const Cell& cell = row[ch];
          Channel& c = channels[ch];
          if (cell.effect == 0xF && cell.parameter >= 1 && cell.parameter <= 30) speed = cell.parameter;
          if (cell.instrument >= 1 && cell.instrument <= m.instruments.size() &&
              !m.instruments[cell.instrument - 1].samples.empty())
            c.instrument = cell.instrument - 1;
          if (cell.note >= 1 && cell.note <= 96 && c.instrument >= 0) {
            const Instrument& ins = m.instruments[static_cast<size_t>(c.instrument)];
            const int s = ins.map[cell.note - 1];
            if (s < static_cast<int>(ins.samples.size())) {
              c.sample = s;
              c.realNote = cell.note + ins.samples[static_cast<size_t>(s)].relativeNote;
              c.finetune = ins.samples[static_cast<size_t>(s)].finetune;
              const int32_t p = period(c.realNote, c.finetune);
              const bool tone = cell.effect == 3 || cell.effect == 5;
              if (tone) c.target = p;
              if (!tone || c.period == 0) c.period = p;
            }
          }
        }
        for (int tick = 0; tick < speed; ++tick) {
          for (size_t ch = 0; ch < row.size(); ++ch) {
            const Cell& cell = row[ch];
            Channel& c = channels[ch];
            const int x = cell.parameter >> 4, y = cell.parameter & 15;
            int32_t offset = 0;
            switch (cell.effect) {
              case 0x0:
                if (cell.parameter) {
                  const int n = tick % 3 == 0 ? 0 : tick % 3 == 1 ? x : y;
                  offset = period(c.realNote + n, c.finetune) - period(c.realNote, c.finetune);
                }
                break;
              case 0x1:
                if (cell.parameter) c.up = cell.parameter;
                if (tick) c.period -= 4 * c.up;
                break;
              case 0x2:
                if (cell.parameter) c.down = cell.parameter;
                if (tick) c.period += 4 * c.down;
                break;
              case 0x3:
              case 0x5:
                if (cell.effect == 3 && cell.parameter) c.toneSpeed = cell.parameter;
                if (tick && c.target) {
                  const int32_t step = 4 * c.toneSpeed;
                  c.period = c.period < c.target ? std::min(c.period + step, c.target)
                                                 : std::max(c.period - step, c.target);
                }
                break;
              case 0x4:
              case 0x6:
                if (cell.effect == 4 && y) c.depth = y;
                offset = -((c.depth * 255) >> 5);
                break;
              case 0xE:
                if (x == 1 && tick == 0) c.period -= 4 * (y ? (c.fineUp = y) : c.fineUp);
                if (x == 2 && tick == 0) c.period += 4 * (y ? (c.fineDown = y) : c.fineDown);
                if (x == 5) c.finetune = (y - 8) * 16;
                break;
              default:
                break;
            }
            c.period = std::max<int32_t>(c.period, 0);
            if (c.sample < 0 || c.period + offset <= 0) continue;
            double& top = highest[static_cast<size_t>(c.instrument)][static_cast<size_t>(c.sample)];
            top = std::max(top, static_cast<double>(xm_period_frequency(c.period + offset, m.linear)));
          }
        }
      }
    }
  }
  return highest;
}

// The highest partial of the sample's loop (the whole sample when it does not loop), in
// cycles per loop: the last bin of its spectrum within kFloorDb of the strongest.
int HighestPartial(const Sample& s, size_t& loopFrames) {
  std::vector<double> loop(s.frames.begin(), s.frames.end());
  if (s.loop && s.loopLength > 0 && s.loopStart + s.loopLength <= s.frames.size())
    loop.assign(s.frames.begin() + s.loopStart, s.frames.begin() + s.loopStart + s.loopLength);
  loopFrames = loop.size();
  const size_t n = loop.size();
  std::vector<double> magnitude(n / 2 + 1);
  for (size_t k = 1; k <= n / 2; ++k) {
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += loop[i] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * i % n) / n);
    magnitude[k] = std::abs(sum);
  }
  const double strongest = *std::max_element(magnitude.begin(), magnitude.end());
  int highest = 0;
  for (size_t k = 1; k < magnitude.size(); ++k)
    if (strongest > 0 && magnitude[k] >= strongest * std::pow(10.0, kFloorDb / 20.0)) highest = static_cast<int>(k);
  return highest;
}

// The frames of the sample's loop (the whole sample when it does not loop).
std::vector<double> LoopFrames(const Sample& s) {
  if (s.loop && s.loopLength > 0 && s.loopStart + s.loopLength <= s.frames.size())
    return {s.frames.begin() + s.loopStart, s.frames.begin() + s.loopStart + s.loopLength};
  return s.frames;
}

constexpr size_t kHeard = 32768;  // frames of the device, 0.74 s at 44.1 kHz

// The loop played at the rate (frames a second) on the device as its mixer plays a voice:
// each device frame on the straight line between the two frames around it, the loop's last
// frame running on into its first.
std::vector<double> PlayLinear(const std::vector<double>& loop, double rate, int device) {
  std::vector<double> out(kHeard);
  const double step = rate / device;
  for (size_t j = 0; j < kHeard; ++j) {
    const double at = std::fmod(static_cast<double>(j) * step, static_cast<double>(loop.size()));
    const size_t i = static_cast<size_t>(at);
    const double fraction = at - static_cast<double>(i);
    out[j] = loop[i] + fraction * (loop[(i + 1) % loop.size()] - loop[i]);
  }
  return out;
}

// The loop's own partials: cycles per loop of those within 100 dB of its strongest.
std::vector<size_t> OwnPartials(const std::vector<double>& loop) {
  const size_t n = loop.size();
  std::vector<std::complex<double>> turn(n);
  for (size_t i = 0; i < n; ++i) turn[i] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(i) / n);
  std::vector<double> magnitude(n / 2 + 1, 0.0);
  for (size_t k = 1; k <= n / 2; ++k) {
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += loop[i] * turn[k * i % n];
    magnitude[k] = std::abs(sum);
  }
  const double strongest = *std::max_element(magnitude.begin(), magnitude.end());
  std::vector<size_t> partials;
  for (size_t k = 1; k <= n / 2; ++k)
    if (magnitude[k] > strongest * 1e-5) partials.push_back(k);
  return partials;
}

// What the device plays of a sample at the rate: the power of its strongest partial, and
// of the strongest line of the spectrum away from its partials, and where that lies.
struct Heard {
  double partial = 0.0, image = 0.0, imageHertz = 0.0;
};

Heard PlayThroughLinearMixer(const Sample& s, double rate, int device) {
  std::vector<double> loop = LoopFrames(s);
  for (double& v : loop) v *= s.gain;
  const std::vector<double> power = musictest::PowerSpectrum(PlayLinear(loop, rate, device));
  const double bin = static_cast<double>(device) / kHeard;
  // The window's main lobe spans 4 bins either side of a line.
  constexpr double kLobe = 6.0;
  std::vector<bool> own(power.size(), false);
  for (int k = 0; k <= static_cast<int>(kLobe); ++k) own[static_cast<size_t>(k)] = true;
  for (size_t partial : OwnPartials(loop)) {
    const double centre = rate * static_cast<double>(partial) / static_cast<double>(loop.size()) / bin;
    for (double k = std::ceil(centre - kLobe); k <= centre + kLobe; ++k)
      if (k >= 0 && k < static_cast<double>(power.size())) own[static_cast<size_t>(k)] = true;
  }
  Heard heard;
  for (size_t k = 0; k < power.size(); ++k) {
    if (own[k]) {
      heard.partial = std::max(heard.partial, power[k]);
    } else if (power[k] > heard.image) {
      heard.image = power[k];
      heard.imageHertz = static_cast<double>(k) * bin;
    }
  }
  return heard;
}

double PowerDb(double ratio) { return 10.0 * std::log10(std::max(ratio, 1e-30)); }

// Every sample played at its volume and at the highest pitch its module plays it at,
// through a mixer that steps through it by straight lines at 44.1 and 96 kHz: the corners
// of those lines come out as images of its partials, mirrored about the sample's frame rate
// and folded back by the device's. None may stand within 60 dB of the module's strongest
// partial.
TEST(DemoMusic, NoSampleLeavesAnImageWithin60dBThroughALinearMixer) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteDemoMusic(dir.path().string()));
  for (const char* name : {"menu.xm", "world1.xm", "world2.xm", "world3.xm", "world4.xm"}) {
    const Module m = Read(oztest::ReadBytes(dir.file(std::string("Data/music/") + name)));
    ASSERT_FALSE(m.instruments.empty());
    const std::vector<std::vector<double>> highest = HighestPitches(m);
    for (int device : {44100, 96000}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(device) + " Hz");
      struct Played {
        size_t instrument, sample;
        double rate;
        Heard heard;
      };
      std::vector<Played> played;
      double strongest = 0.0;
      for (size_t i = 0; i < m.instruments.size(); ++i) {
        for (size_t s = 0; s < m.instruments[i].samples.size(); ++s) {
          if (highest[i][s] <= 0.0) continue;
          const Heard heard = PlayThroughLinearMixer(m.instruments[i].samples[s], highest[i][s], device);
          played.push_back({i + 1, s, highest[i][s], heard});
          strongest = std::max(strongest, played.back().heard.partial);
        }
      }
      double worst = -300.0;
      for (const Played& p : played) {
        const double db = PowerDb(p.heard.image / strongest);
        worst = std::max(worst, db);
        std::printf("%s on %d Hz: instrument %zu sample %zu at %.0f frames/s: strongest image %.1f dB at %.0f Hz\n",
                    name, device, p.instrument, p.sample, p.rate, db, p.heard.imageHertz);
        EXPECT_LT(db, -60.0) << "instrument " << p.instrument << " sample " << p.sample << " at " << p.rate
                             << " frames a second leaves an image at " << p.heard.imageHertz << " Hz";
      }
      std::printf("%s on %d Hz: strongest image %.1f dB under its strongest partial\n", name, device, worst);
    }
  }
}

// Every note each instrument plays, and each step of an arpeggio over it, sounds on the
// tempered scale whose C-4 is 8363 Hz (or an octave of it), within 3 cents: a tune raised
// to where its table's periods are coarse keeps its tune.
TEST(DemoMusic, EveryNotePlaysInTune) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteDemoMusic(dir.path().string()));
  for (const char* name : {"menu.xm", "world1.xm", "world2.xm", "world3.xm", "world4.xm"}) {
    SCOPED_TRACE(name);
    const Module m = Read(oztest::ReadBytes(dir.file(std::string("Data/music/") + name)));
    ASSERT_FALSE(m.instruments.empty());
    // Cycles of each sample's loop: its lowest partial.
    std::map<std::pair<int, int>, size_t> cyclesOf;
    std::set<std::pair<int, int>> heard;  // (instrument, note + step) checked
    double worst = 0.0;
    for (const auto& pattern : m.patterns) {
      std::vector<int> instrument(static_cast<size_t>(m.channels), -1), note(static_cast<size_t>(m.channels), 0);
      for (const std::vector<Cell>& row : pattern) {
        for (size_t ch = 0; ch < row.size(); ++ch) {
          const Cell& cell = row[ch];
          if (cell.instrument >= 1 && cell.instrument <= m.instruments.size()) instrument[ch] = cell.instrument - 1;
          if (cell.note >= 1 && cell.note <= 96) note[ch] = cell.note;
          if (cell.note == 97 || instrument[ch] < 0 || note[ch] == 0) continue;
          const Instrument& ins = m.instruments[static_cast<size_t>(instrument[ch])];
          const int s = ins.map[note[ch] - 1];
          ASSERT_LT(static_cast<size_t>(s), ins.samples.size());
          const Sample& sample = ins.samples[static_cast<size_t>(s)];
          auto found = cyclesOf.find({instrument[ch], s});
          if (found == cyclesOf.end())
            found = cyclesOf.emplace(std::pair{instrument[ch], s}, OwnPartials(LoopFrames(sample)).front()).first;
          const double cycles = static_cast<double>(found->second) / static_cast<double>(LoopFrames(sample).size());
          std::vector<int> steps = {0};
          if (cell.effect == 0 && cell.parameter) steps = {0, cell.parameter >> 4, cell.parameter & 15};
          for (int step : steps) {
            if (!heard.insert({instrument[ch], note[ch] + step}).second) continue;
            const int real = note[ch] + step + sample.relativeNote;
            const int32_t period = xm_note_period(real, sample.finetune, m.linear);
            const double hertz = xm_period_frequency(period, m.linear) * cycles;
            const double octaves = std::log2(hertz / 8363.0) - (note[ch] + step - 49) / 12.0;
            const double cents = 1200.0 * (octaves - std::round(octaves));
            worst = std::max(worst, std::fabs(cents));
            EXPECT_LT(std::fabs(cents), 3.0) << "instrument " << instrument[ch] + 1 << " note " << note[ch] << " + "
                                             << step << " plays " << hertz << " Hz, " << cents << " cents off";
          }
        }
      }
    }
    std::printf("%s: every note within %.1f cents of its pitch\n", name, worst);
  }
}

TEST(DemoMusic, NoInstrumentPlaysAPartialAbove20kHz) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteDemoMusic(dir.path().string()));
  for (const char* name : {"menu.xm", "world1.xm", "world2.xm", "world3.xm", "world4.xm"}) {
    SCOPED_TRACE(name);
    const Module m = Read(oztest::ReadBytes(dir.file(std::string("Data/music/") + name)));
    ASSERT_FALSE(m.instruments.empty());
    const std::vector<std::vector<double>> highest = HighestPitches(m);
    for (size_t i = 0; i < m.instruments.size(); ++i) {
      bool played = false;
      for (size_t s = 0; s < m.instruments[i].samples.size(); ++s) {
        if (highest[i][s] <= 0.0) continue;
        played = true;
        size_t frames = 0;
        const int partial = HighestPartial(m.instruments[i].samples[s], frames);
        const double hertz = highest[i][s] * partial / static_cast<double>(frames);
        std::printf("%s instrument %zu sample %zu: up to %.0f frames/s, partial %d of %zu frames at %.0f Hz\n", name,
                    i + 1, s, highest[i][s], partial, frames, hertz);
        EXPECT_LT(hertz, kLimit) << "instrument " << i + 1 << " sample " << s << ": partial " << partial << " of a "
                                 << frames << "-frame loop played at " << highest[i][s] << " frames a second";
      }
      EXPECT_TRUE(played) << "instrument " << i + 1 << " is never played";
    }
  }
}

}  // namespace
