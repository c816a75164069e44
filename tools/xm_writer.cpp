#include "tools/xm_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "engine/sound/xm/xm_tables.h"
#include "tools/byte_writer.h"

namespace tools {
namespace {

constexpr uint16_t kVersion = 0x0104;
constexpr uint32_t kHeaderSize = 276;
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kEmptyInstrumentHeaderSize = 29;
constexpr uint32_t kSampleHeaderSize = 40;
constexpr int kEnvelopePoints = 12;

void PackCell(ByteWriter& w, const XmCellDef& c) {
  const uint8_t values[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
  uint8_t flags = 0;
  for (int f = 0; f < 5; ++f)
    if (values[f]) flags |= 1 << f;
  // A note byte with bit 7 set would read as flags: such a cell is always flagged.
  if (flags == 0x1F && !(c.note & 0x80)) {
    w.Bytes(values, 5);
    return;
  }
  w.U8(0x80 | flags);
  for (int f = 0; f < 5; ++f)
    if (values[f]) w.U8(values[f]);
}

void WritePattern(ByteWriter& w, const XmPatternDef& p) {
  const std::vector<uint8_t> packed = p.packedOverride ? *p.packedOverride : PackXmCells(p);
  w.U32(kPatternHeaderSize);
  w.U8(p.packing);
  w.U16(static_cast<uint16_t>(p.rows));
  w.U16(static_cast<uint16_t>(packed.size()));
  w.Bytes(packed.data(), packed.size());
}

void WriteEnvelopePoints(ByteWriter& w, const XmEnvelopeDef& e) {
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const auto point = i < static_cast<int>(e.points.size()) ? e.points[i] : std::pair<uint16_t, uint16_t>{0, 0};
    w.U16(point.first);
    w.U16(point.second);
  }
}

uint8_t EnvelopeType(const XmEnvelopeDef& e) {
  return static_cast<uint8_t>((e.on ? 1 : 0) | (e.sustain ? 2 : 0) | (e.loop ? 4 : 0));
}

void WriteSampleHeader(ByteWriter& w, const XmSampleDef& s) {
  const uint32_t scale = s.sixteenBit ? 2 : 1;
  w.U32(static_cast<uint32_t>(s.frames.size()) * scale);
  w.U32(s.loopStart * scale);
  w.U32(s.loopLength * scale);
  w.U8(s.volume);
  w.U8(static_cast<uint8_t>(s.finetune));
  w.U8(static_cast<uint8_t>((s.loop & 3) | (s.sixteenBit ? 0x10 : 0)));
  w.U8(s.panning);
  w.U8(static_cast<uint8_t>(s.relativeNote));
  w.U8(0);
  w.FixedText(s.name, 22);
}

// Each value stored as its difference from the one before, wrapping in the sample's width.
void WriteSampleData(ByteWriter& w, const XmSampleDef& s) {
  int previous = 0;
  for (int16_t v : s.frames) {
    if (s.sixteenBit) {
      w.U16(static_cast<uint16_t>(v - previous));
    } else {
      w.U8(static_cast<uint8_t>(v - previous));
    }
    previous = v;
  }
}

void WriteInstrument(ByteWriter& w, const XmInstrumentDef& ins) {
  if (ins.samples.empty()) {
    w.U32(kEmptyInstrumentHeaderSize);
    w.FixedText(ins.name, 22);
    w.U8(0);
    w.U16(0);
    return;
  }
  const size_t start = w.Size();
  w.U32(kInstrumentHeaderSize);
  w.FixedText(ins.name, 22);
  w.U8(0);
  w.U16(static_cast<uint16_t>(ins.samples.size()));
  w.U32(kSampleHeaderSize);
  w.Bytes(ins.sampleMap, 96);
  WriteEnvelopePoints(w, ins.volumeEnvelope);
  WriteEnvelopePoints(w, ins.panningEnvelope);
  w.U8(static_cast<uint8_t>(ins.volumeEnvelope.points.size()));
  w.U8(static_cast<uint8_t>(ins.panningEnvelope.points.size()));
  for (const XmEnvelopeDef* e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
    w.U8(e->sustainPoint);
    w.U8(e->loopStart);
    w.U8(e->loopEnd);
  }
  w.U8(EnvelopeType(ins.volumeEnvelope));
  w.U8(EnvelopeType(ins.panningEnvelope));
  for (int i = 0; i < 4; ++i) w.U8(0);  // auto-vibrato
  w.U16(ins.fadeout);
  while (w.Size() < start + kInstrumentHeaderSize) w.U8(0);  // reserved
  for (const XmSampleDef& s : ins.samples) WriteSampleHeader(w, s);
  for (const XmSampleDef& s : ins.samples) WriteSampleData(w, s);
}

}  // namespace

std::vector<uint8_t> PackXmCells(const XmPatternDef& pattern) {
  ByteWriter packed;
  for (const XmCellDef& c : pattern.cells) PackCell(packed, c);
  return packed.Take();
}

XmSampleDef XmWaveSample(XmWave wave, bool sixteenBit, int periodFrames, int periods, bool loop) {
  XmSampleDef s;
  s.sixteenBit = sixteenBit;
  const double top = sixteenBit ? 30000.0 : 120.0;
  for (int p = 0; p < periods; ++p) {
    for (int i = 0; i < periodFrames; ++i) {
      const double phase = static_cast<double>(i) / periodFrames;
      double v = 0.0;
      switch (wave) {
        case XmWave::kSine: v = std::sin(2.0 * std::numbers::pi * phase); break;
        case XmWave::kSquare: v = phase < 0.5 ? 1.0 : -1.0; break;
        case XmWave::kSaw: v = 2.0 * phase - 1.0; break;
      }
      s.frames.push_back(static_cast<int16_t>(std::lround(v * top)));
    }
  }
  if (loop) {
    s.loop = 1;
    s.loopStart = 0;
    s.loopLength = static_cast<uint32_t>(s.frames.size());
  }
  return s;
}

XmSampleDef XmPartialsSample(XmWave wave, int periodFrames, int partials, int cycles) {
  std::vector<double> v(static_cast<size_t>(periodFrames), 0.0);
  for (int k = 1; k <= partials; ++k) {
    // The series of the waves XmWaveSample draws: the square's odd partials at 1/k, the
    // rising saw's every partial at -1/k.
    double amplitude = 0.0;
    switch (wave) {
      case XmWave::kSine: amplitude = k == 1 ? 1.0 : 0.0; break;
      case XmWave::kSquare: amplitude = k % 2 ? 1.0 / k : 0.0; break;
      case XmWave::kSaw: amplitude = -1.0 / k; break;
    }
    for (int i = 0; i < periodFrames; ++i)
      v[static_cast<size_t>(i)] += amplitude * std::sin(2.0 * std::numbers::pi * k * cycles * i / periodFrames);
  }
  double peak = 0.0;
  for (double x : v) peak = std::max(peak, std::fabs(x));
  XmSampleDef s;
  s.sixteenBit = true;
  for (double x : v) s.frames.push_back(static_cast<int16_t>(std::lround(peak > 0.0 ? x / peak * 32000.0 : 0.0)));
  s.loop = 1;
  s.loopLength = static_cast<uint32_t>(periodFrames);
  return s;
}

std::vector<uint8_t> WriteXm(const XmModuleDef& m) {
  ByteWriter w;
  w.Text("Extended Module: ");
  w.FixedText(m.name, 20);
  w.U8(0x1A);
  w.FixedText("brixel-data", 20);
  w.U16(kVersion);
  const uint32_t headerSize = m.headerSize.value_or(kHeaderSize);
  w.U32(headerSize);
  w.U16(static_cast<uint16_t>(m.orders.size()));
  w.U16(static_cast<uint16_t>(m.restart));
  w.U16(static_cast<uint16_t>(m.channels));
  w.U16(static_cast<uint16_t>(m.patterns.size()));
  w.U16(static_cast<uint16_t>(m.instruments.size()));
  w.U16(m.linear ? 1 : 0);
  w.U16(static_cast<uint16_t>(m.speed));
  w.U16(static_cast<uint16_t>(m.bpm));
  // The header size counts the 20 bytes above and the order table that follows them.
  const uint32_t tableBytes = headerSize > 20 ? headerSize - 20 : 0;
  for (uint32_t i = 0; i < tableBytes; ++i) w.U8(i < m.orders.size() && i < 256 ? m.orders[i] : 0);
  for (const XmPatternDef& p : m.patterns) WritePattern(w, p);
  for (const XmInstrumentDef& ins : m.instruments) WriteInstrument(w, ins);
  return w.Take();
}

}  // namespace tools

// ---------------------------------------------------------------------------------------
// The demo tunes.

namespace tools {
namespace {

constexpr int kRows = 64;
constexpr int kDemoChannels = 6;
// The global volume every pattern of the demo tunes starts with (of 64): at the default
// volumes the menu's tune plays near -20 dBFS RMS, its peaks some 9 dB over that, and the
// effects stand some 6 dB over the music (tools/sound_writer.h). The worlds' tunes play
// lower: their effects come in runs, several in one tick, that add up to their peaks.
constexpr uint8_t kMenuLevel = 14, kWorldLevel = 10;
// The channels of the demo tunes.
enum { kMelody, kBass, kPad, kChord, kKick, kHat };
// The instruments, numbered as the file numbers them.
enum { kLead = 1, kSawBass, kSinePad, kSquareChord, kKickDrum, kHiHat };

XmEnvelopeDef Envelope(std::vector<std::pair<uint16_t, uint16_t>> points) {
  XmEnvelopeDef e;
  e.points = std::move(points);
  e.on = true;
  return e;
}

// No partial of a sample may reach 20 kHz at the highest pitch it plays: above half the
// device's rate it folds back into the band, a whistle that moves against the melody. The
// margin covers the Amiga table, whose pitches stray from the linear table's by a few cents.
constexpr double kPartialLimit = 19800.0;
// The replayer's mixer steps through a sample by straight lines between its frames, and
// the corners of those lines are partials of their own, mirrored about the frame rate and
// folded back by the device's rate. Eight times the frames of the plain wave per period
// leave them an eighth as strong, 18 dB weaker.
constexpr int kOversample = 8;
// The highest real note (note + relative note) a sample is raised to for that on the
// linear table, whose periods are fine up there. The Amiga table's are whole numbers that
// grow coarse an octave at a time, and its slides move the period by whole units, which
// count for twice the pitch an octave up: its tones are drawn apart (DrawAmigaTone).
constexpr int kTopLinearNote = 116;

// A tone drawn from its partials: the plain wave the tune was written on (its loudness and
// its partials, the most the tone keeps), how far the instrument's effects lift a note
// above its own pitch, in semitones, and whether they slide its period (portamento,
// vibrato).
struct Tone {
  XmWave wave;
  int periodFrames;
  bool sixteenBit;
  double lift;
  bool slides;
  // The arpeggio's steps above a note, in semitones.
  std::vector<int> arpeggio = {};
};

double Rms(const std::vector<int16_t>& frames, double scale) {
  double sum = 0.0;
  for (int16_t v : frames) sum += (v * scale) * (v * scale);
  return frames.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(frames.size()));
}

// The notes 1-96 each instrument (numbered from 1) is struck with in the patterns.
std::vector<std::vector<int>> NotesByInstrument(const std::vector<XmPatternDef>& patterns, int instruments) {
  std::vector<std::vector<int>> notes(static_cast<size_t>(instruments) + 1);
  for (const XmPatternDef& p : patterns) {
    std::vector<int> last(static_cast<size_t>(p.channels), 0);
    for (int row = 0; row < p.rows; ++row) {
      for (int ch = 0; ch < p.channels; ++ch) {
        const XmCellDef& c = p.At(row, ch);
        if (c.instrument >= 1 && c.instrument <= instruments) last[static_cast<size_t>(ch)] = c.instrument;
        const int ins = last[static_cast<size_t>(ch)];
        if (ins && c.note >= 1 && c.note <= 96) notes[static_cast<size_t>(ins)].push_back(c.note);
      }
    }
  }
  for (std::vector<int>& n : notes) {
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
  }
  return notes;
}

// As many of the plain wave's partials as stay under the limit at the note's highest pitch.
int PartialsAt(const Tone& tone, int note) {
  // Frames a second at the note's highest pitch: 8363 at C-4 (note 49).
  const double rate = 8363.0 * std::pow(2.0, (note + tone.lift - 49.0) / 12.0);
  int partials = std::min(tone.periodFrames / 2, static_cast<int>(kPartialLimit * tone.periodFrames / rate));
  if (tone.wave == XmWave::kSquare && partials % 2 == 0) --partials;
  if (tone.wave == XmWave::kSine) partials = 1;
  return std::max(partials, 1);
}

// On the Amiga table a sample raised by octaves lands in periods too coarse to hold its
// pitch (a few units there, each a fifth of a semitone), so each note struck gets a sample
// of its own: its loop holds as many cycles in as many frames as bring the note back onto
// the pitch the linear table gives it. A tone that slides is raised by this many octaves
// and its slides are made as much shallower (SoftenAmigaSlides), so that they still move
// its pitch as far.
constexpr int kAmigaSlideOctaves = 2;
// A vibrato of depth 1 swings the period by 7 units where a quarter of depth 4 would swing
// it by 7.75: a tone with vibrato is raised two semitones more, into periods as much
// smaller, so that the swing keeps its width in cents, and its images fall 2 dB lower.
constexpr int kAmigaVibratoSemitones = 2;
// The most samples an instrument holds; notes beyond share the nearest one's.
constexpr size_t kMaxSamples = 16;

double Cents(double ratio) { return 1200.0 * std::log2(ratio); }

// Frames a second the Amiga table plays a real note at.
double AmigaRate(int realNote, int finetune) {
  return static_cast<double>(xm_period_frequency(xm_note_period(realNote, finetune, false), false));
}

// The raise (in semitones, lowest first) and finetune of a note, of those given, that keep
// the arpeggio's steps above it truest to their semitones.
std::pair<int, int> TruestTuning(int note, int lowest, int highest, const std::vector<int>& arpeggio) {
  std::pair<int, int> best{lowest, 0};
  double bestWorst = 1e9;
  for (int raise = lowest; raise <= highest && !arpeggio.empty(); ++raise) {
    for (int finetune = -128; finetune <= 127; ++finetune) {
      const double rate = AmigaRate(note + raise, finetune);
      double worst = 0.0;
      for (int step : arpeggio)
        worst = std::max(worst, std::fabs(Cents(AmigaRate(note + raise + step, finetune) / rate) - 100.0 * step));
      if (worst < bestWorst) {
        best = {raise, finetune};
        bestWorst = worst;
      }
    }
  }
  return best;
}

// The cycles and frames of a loop that a voice at rate frames a second plays at the pitch:
// the fewest cycles that come within a quarter of a cent.
std::pair<int, int> LoopFor(double rate, double pitch) {
  std::pair<int, int> best{1, static_cast<int>(std::lround(rate / pitch))};
  double bestCents = 1e9;
  for (int cycles = 1; cycles <= 32; ++cycles) {
    const int frames = static_cast<int>(std::lround(cycles * rate / pitch));
    const double off = std::fabs(Cents(rate * cycles / frames / pitch));
    if (off < bestCents) {
      best = {cycles, frames};
      bestCents = off;
    }
    if (off < 0.25) break;
  }
  return best;
}

void DrawAmigaTone(XmInstrumentDef& ins, const Tone& tone, uint8_t volume, uint8_t panning,
                   const std::vector<int>& notes) {
  const XmSampleDef plain = XmWaveSample(tone.wave, tone.sixteenBit, tone.periodFrames, 1, true);
  const double plainRms = Rms(plain.frames, tone.sixteenBit ? 1.0 : 256.0);
  std::vector<int> drawn;  // the notes that get a sample, at most kMaxSamples
  for (size_t i = 0; i < notes.size(); ++i)
    if (notes.size() <= kMaxSamples || drawn.size() * notes.size() <= i * kMaxSamples) drawn.push_back(notes[i]);
  ins.samples.clear();
  for (int note : drawn) {
    const int partials = PartialsAt(tone, note);
    int octaves = 0;
    while (tone.periodFrames << octaves <= 2 * partials) ++octaves;
    const int most = tone.slides ? kAmigaSlideOctaves : std::bit_width(static_cast<unsigned>(kOversample)) - 1;
    octaves = std::max(octaves, most);
    // The vibrato is what lifts a sliding tone above its notes; an arpeggio's steps may
    // come truer an octave lower.
    const int lowest = 12 * octaves - (tone.arpeggio.empty() ? 0 : 12);
    const int highest = 12 * octaves + (tone.arpeggio.empty() ? 0 : 11);
    auto [raise, finetune] = TruestTuning(note, lowest, highest, tone.arpeggio);
    if (tone.slides && tone.lift > 0.0) raise += kAmigaVibratoSemitones;
    const int realNote = note + raise;
    const double pitch = 8363.0 * std::pow(2.0, (note - 49.0) / 12.0) / tone.periodFrames;
    const auto [cycles, frames] = LoopFor(AmigaRate(realNote, finetune), pitch);
    XmSampleDef s = XmPartialsSample(tone.wave, frames, partials, cycles);
    s.name = ins.name;
    s.relativeNote = static_cast<int8_t>(raise);
    s.finetune = static_cast<int8_t>(finetune);
    s.volume = static_cast<uint8_t>(std::min(64L, std::lround(volume * plainRms / Rms(s.frames, 1.0))));
    s.panning = panning;
    ins.samples.push_back(std::move(s));
  }
  for (int n = 1; n <= 96 && !drawn.empty(); ++n) {
    size_t nearest = 0;
    for (size_t i = 1; i < drawn.size(); ++i)
      if (std::abs(drawn[i] - n) <= std::abs(drawn[nearest] - n)) nearest = i;
    ins.sampleMap[n - 1] = static_cast<uint8_t>(nearest);
  }
}

// The instrument's samples for the notes it is struck with (sorted): each note gets the
// tone with as many of the plain wave's partials as stay under the limit at the note's
// highest pitch, and notes that keep the same partials share a sample. A sample of 2^k
// times the plain wave's frames per period plays k octaves up (its relative note), so that
// every note keeps its pitch; its volume keeps the plain wave's loudness. Notes never
// struck take the sample of the nearest note that is.
void DrawTone(XmInstrumentDef& ins, const Tone& tone, bool linear, uint8_t volume, uint8_t panning,
              const std::vector<int>& notes) {
  if (!linear) {
    DrawAmigaTone(ins, tone, volume, panning, notes);
    return;
  }
  const XmSampleDef plain = XmWaveSample(tone.wave, tone.sixteenBit, tone.periodFrames, 1, true);
  const double plainRms = Rms(plain.frames, tone.sixteenBit ? 1.0 : 256.0);
  std::vector<int> partialsOf, topOf;  // of each sample
  std::vector<size_t> sampleOf;        // of each note
  for (int note : notes) {
    const int partials = PartialsAt(tone, note);
    const auto same = std::find(partialsOf.begin(), partialsOf.end(), partials);
    const size_t sample = static_cast<size_t>(same - partialsOf.begin());
    if (sample == partialsOf.size()) {
      partialsOf.push_back(partials);
      topOf.push_back(note);
    }
    topOf[sample] = std::max(topOf[sample], note);
    sampleOf.push_back(sample);
  }
  const int topNote = kTopLinearNote;
  ins.samples.clear();
  for (size_t k = 0; k < partialsOf.size(); ++k) {
    int octaves = 0;
    while (tone.periodFrames << octaves <= 2 * partialsOf[k]) ++octaves;
    while ((1 << (octaves + 1)) <= kOversample && topOf[k] + 12 * (octaves + 1) <= topNote) ++octaves;
    XmSampleDef s = XmPartialsSample(tone.wave, tone.periodFrames << octaves, partialsOf[k]);
    s.name = ins.name;
    s.relativeNote = static_cast<int8_t>(12 * octaves);
    s.volume = static_cast<uint8_t>(std::min(64L, std::lround(volume * plainRms / Rms(s.frames, 1.0))));
    s.panning = panning;
    ins.samples.push_back(std::move(s));
  }
  for (int n = 1; n <= 96 && !notes.empty(); ++n) {
    size_t nearest = 0;
    for (size_t i = 1; i < notes.size(); ++i)
      if (std::abs(notes[i] - n) <= std::abs(notes[nearest] - n)) nearest = i;
    ins.sampleMap[n - 1] = static_cast<uint8_t>(sampleOf[nearest]);
  }
}

// The instruments, drawn for the notes the patterns strike. The lead's vibrato (depth 4)
// lifts a note by half a semitone on the linear table, and by up to two near the top of the
// Amiga table, whose periods are small there; the chord's arpeggio by up to 7 semitones.
std::vector<XmInstrumentDef> DemoInstruments(const std::vector<XmPatternDef>& patterns, bool linear) {
  const std::vector<std::vector<int>> notes = NotesByInstrument(patterns, 6);
  std::vector<XmInstrumentDef> list;

  XmInstrumentDef lead;
  lead.name = "square lead";
  DrawTone(lead, {XmWave::kSquare, 32, false, linear ? 0.5 : 2.0, true}, linear, 56, 128, notes[kLead]);
  lead.volumeEnvelope = Envelope({{0, 64}, {4, 52}, {40, 44}});
  lead.volumeEnvelope.sustain = true;
  lead.volumeEnvelope.sustainPoint = 2;
  lead.fadeout = 0x0800;
  list.push_back(lead);

  XmInstrumentDef bass;
  bass.name = "saw bass";
  DrawTone(bass, {XmWave::kSaw, 32, true, 0.0, false}, linear, 32, 128, notes[kSawBass]);
  bass.volumeEnvelope = Envelope({{0, 64}, {8, 56}, {64, 40}});
  bass.volumeEnvelope.sustain = true;
  bass.volumeEnvelope.sustainPoint = 2;
  bass.fadeout = 0x0600;
  list.push_back(bass);

  XmInstrumentDef pad;
  pad.name = "sine pad";
  DrawTone(pad, {XmWave::kSine, 32, true, 0.0, false}, linear, 48, 128, notes[kSinePad]);
  pad.volumeEnvelope = Envelope({{0, 0}, {32, 48}, {96, 36}, {160, 48}});
  pad.volumeEnvelope.loop = true;
  pad.volumeEnvelope.loopStart = 2;
  pad.volumeEnvelope.loopEnd = 3;
  pad.panningEnvelope = Envelope({{0, 16}, {64, 48}, {128, 16}});
  pad.panningEnvelope.loop = true;
  pad.panningEnvelope.loopStart = 0;
  pad.panningEnvelope.loopEnd = 2;
  list.push_back(pad);

  XmInstrumentDef chord;
  chord.name = "square chord";
  DrawTone(chord, {XmWave::kSquare, 32, true, 7.0, false, {3, 4, 7}}, linear, 20, 176, notes[kSquareChord]);
  list.push_back(chord);

  XmInstrumentDef kick;
  kick.name = "sine kick";
  DrawTone(kick, {XmWave::kSine, 32, false, 0.0, true}, linear, 24, 128, notes[kKickDrum]);
  kick.volumeEnvelope = Envelope({{0, 64}, {5, 32}, {18, 0}});
  list.push_back(kick);

  XmInstrumentDef hat;
  hat.name = "saw hat";
  DrawTone(hat, {XmWave::kSaw, 4, false, 0.0, false}, linear, 24, 96, notes[kHiHat]);
  hat.volumeEnvelope = Envelope({{0, 48}, {3, 8}, {6, 0}});
  list.push_back(hat);
  return list;
}

// Four patterns over a I-vi-IV-V progression from the key's root note.
XmPatternDef DemoPattern(int root, int chord, int variant) {
  static const int kRoots[4] = {0, 9, 5, 7};
  static const bool kMinor[4] = {false, true, false, false};
  // Melody steps in scale degrees above the chord root, one per 4 rows; -1 rests.
  static const int kMelodies[5][16] = {
      {0, 2, 4, 7, 4, 2, 0, -1, 7, 9, 7, 4, 2, 4, 0, -1},
      {7, 4, 0, 4, 7, 12, 7, -1, 4, 2, 4, 7, 9, 7, 4, -1},
      {0, -1, 4, 2, 0, -1, 7, 4, 2, -1, 0, 2, 4, 2, 0, -1},
      {12, 11, 7, 4, 7, 11, 12, -1, 7, 4, 2, 4, 7, -1, 4, -1},
      {0, 3, 7, 3, 0, 3, 7, 10, 7, 3, 0, -1, 3, 7, 3, -1},
  };
  XmPatternDef p(kRows, kDemoChannels);
  const int r = root + kRoots[chord];
  const bool minor = kMinor[chord];

  for (int step = 0; step < 16; ++step) {
    int degree = kMelodies[variant % 5][(step + chord * 3) % 16];
    XmCellDef& c = p.At(step * 4, kMelody);
    if (degree < 0) {
      c.note = 97;
      continue;
    }
    if (minor && (degree % 12 == 4 || degree % 12 == 11)) degree -= 1;
    c.note = static_cast<uint8_t>(r + 12 + degree);
    c.instrument = kLead;
    if (step % 4 == 3) {
      p.At(step * 4 + 1, kMelody).effect = 0x4;  // vibrato on the held note
      p.At(step * 4 + 1, kMelody).parameter = 0x34;
      p.At(step * 4 + 2, kMelody).effect = 0x4;
    }
  }

  for (int row = 0; row < kRows; row += 8) {
    XmCellDef& c = p.At(row, kBass);
    c.note = static_cast<uint8_t>(r - 24);
    c.instrument = kSawBass;
    XmCellDef& off = p.At(row + 4, kBass);
    off.note = static_cast<uint8_t>(r - 12);
    off.instrument = kSawBass;
    off.volume = 0x10 + 40;
    p.At(row + 6, kBass).note = 97;
  }

  XmCellDef& pad = p.At(0, kPad);
  pad.note = static_cast<uint8_t>(r + (minor ? 3 : 4));
  pad.instrument = kSinePad;
  pad.effect = 0x10;  // global volume: the tune's level under the effects
  pad.parameter = variant == 0 ? kMenuLevel : kWorldLevel;

  for (int row = 0; row < kRows; ++row) {
    XmCellDef& c = p.At(row, kChord);
    if (row == 0) {
      c.note = static_cast<uint8_t>(r);
      c.instrument = kSquareChord;
    }
    c.effect = 0x0;  // arpeggio over the chord
    c.parameter = minor ? 0x37 : 0x47;
  }

  for (int row = 0; row < kRows; row += 16) {
    for (int beat : {0, 10}) {
      XmCellDef& c = p.At(row + beat, kKick);
      c.note = 37;  // C-3
      c.instrument = kKickDrum;
      c.effect = 0x2;  // the pitch falls
      c.parameter = 0x18;
    }
  }

  for (int row = 2; row < kRows; row += 4) {
    XmCellDef& c = p.At(row, kHat);
    c.note = 73;  // C-6
    c.instrument = kHiHat;
    c.effect = 0xE;
    c.parameter = 0xC2;  // cut after two ticks
  }
  return p;
}

// The slides of a tune on the Amiga table, for tones raised by kAmigaSlideOctaves: the
// vibrato's depth and the portamentos' speeds move the period by units, each worth as many
// times more pitch as the tone plays higher.
void SoftenAmigaSlides(std::vector<XmPatternDef>& patterns) {
  for (XmPatternDef& p : patterns) {
    for (XmCellDef& c : p.cells) {
      if (c.effect == 0x1 || c.effect == 0x2) c.parameter = static_cast<uint8_t>(c.parameter >> kAmigaSlideOctaves);
      const int depth = c.parameter & 15;
      if (c.effect == 0x4 && depth)
        c.parameter = static_cast<uint8_t>((c.parameter & 0xF0) | std::max(1, depth >> kAmigaSlideOctaves));
    }
  }
}

}  // namespace

XmModuleDef DemoModule(int variant) {
  static const int kKeys[5] = {49, 46, 51, 44, 48};  // C-4, A-3, D-4, G-3, B-3
  static const int kBpm[5] = {118, 132, 124, 140, 128};
  XmModuleDef m;
  m.name = variant == 0 ? "brixel menu" : "brixel world " + std::to_string(variant);
  m.channels = kDemoChannels;
  m.linear = variant != 4;  // one tune in the Amiga table
  m.speed = 6;
  m.bpm = kBpm[variant % 5];
  for (int chord = 0; chord < 4; ++chord) m.patterns.push_back(DemoPattern(kKeys[variant % 5], chord, variant));
  if (!m.linear) SoftenAmigaSlides(m.patterns);
  m.instruments = DemoInstruments(m.patterns, m.linear);
  m.orders = {0, 1, 2, 3};
  return m;
}

XmModuleDef WideDemoModule(int variant) {
  XmModuleDef m = DemoModule(variant);
  m.bpm = 125;
  m.channels = 2 * kDemoChannels;
  for (XmPatternDef& p : m.patterns) {
    XmPatternDef wide(p.rows, m.channels);
    for (int row = 0; row < p.rows; ++row) {
      for (int ch = 0; ch < kDemoChannels; ++ch) {
        wide.At(row, ch) = p.At(row, ch);
        XmCellDef up = p.At(row, ch);
        if (up.note >= 1 && up.note <= 84) up.note = static_cast<uint8_t>(up.note + 12);
        wide.At(row, ch + kDemoChannels) = up;
      }
    }
    p = wide;
  }
  m.instruments = DemoInstruments(m.patterns, m.linear);
  return m;
}

bool WriteDemoMusic(const std::string& root) {
  const std::string folder = root + "/Data/music/";
  bool ok = WriteFile(folder + "menu.xm", WriteXm(DemoModule(0)));
  for (int world = 1; world <= 4; ++world)
    ok = WriteFile(folder + "world" + std::to_string(world) + ".xm", WriteXm(DemoModule(world))) && ok;
  return ok;
}

}  // namespace tools
