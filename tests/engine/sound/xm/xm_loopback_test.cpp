// Modules played end to end through the engine on OpenAL Soft's loopback device, in their
// own time: notes start on their ticks at the pitch of their period, key-offs silence them,
// and a short loop part sounds without a gap for as long as the note is held.
#include <cmath>

#include "engine/sound/xm/xm_tables.h"
#include "tests/engine/sound/xm/xm_engine_fixture.h"

namespace {

constexpr int kRate = xmtest::VirtualClock::kRate;
constexpr int kPeriodFrames = 32;  // one sine period in the samples below
// Frames of a time in milliseconds.
int64_t Ms(double ms) { return std::llround(ms * kRate / 1000.0); }

// Hz of the tone a note gives on a sample holding one sine period every 32 frames.
double ToneOf(int note, bool linear) {
  return xm_period_frequency(xm_note_period(note, 0, linear), linear) / static_cast<double>(kPeriodFrames);
}

tools::XmInstrumentDef SineInstrument(bool sixteenBit) {
  tools::XmInstrumentDef ins;
  ins.name = sixteenBit ? "sine 16" : "sine 8";
  ins.samples.push_back(tools::XmWaveSample(tools::XmWave::kSine, sixteenBit, kPeriodFrames, 64, true));
  return ins;
}

// Two periods that play once, then a loop part of a single period: 32 frames, under
// a millisecond at the notes played here.
tools::XmInstrumentDef ShortLoopInstrument() {
  tools::XmInstrumentDef ins;
  ins.name = "short loop";
  tools::XmSampleDef s = tools::XmWaveSample(tools::XmWave::kSine, true, kPeriodFrames, 3, false);
  s.loop = 1;
  s.loopStart = 2 * kPeriodFrames;
  s.loopLength = kPeriodFrames;
  ins.samples.push_back(s);
  return ins;
}

struct Note {
  uint8_t note;
  uint8_t instrument;
};

// Each note held 3 rows and keyed off for 1 (the instruments have no envelope: key-off cuts).
tools::XmModuleDef Melody(const std::vector<Note>& notes, bool linear) {
  tools::XmModuleDef m;
  m.name = "melody";
  m.channels = 2;
  m.linear = linear;
  m.instruments = {SineInstrument(true), SineInstrument(false), ShortLoopInstrument()};
  tools::XmPatternDef p(static_cast<int>(notes.size()) * 4, 2);
  for (size_t k = 0; k < notes.size(); ++k) {
    p.At(static_cast<int>(k) * 4, 0).note = notes[k].note;
    p.At(static_cast<int>(k) * 4, 0).instrument = notes[k].instrument;
    p.At(static_cast<int>(k) * 4 + 3, 0).note = 97;
  }
  m.patterns.push_back(p);
  m.orders = {0};
  return m;
}

using LoopbackPlay = xmtest::LoopbackMusic;

// Speed 6 at 125 BPM: a row every 120 ms, a note every 480 ms.
TEST_F(LoopbackPlay, NotesStartOnTheirTicksAtTheirPitch) {
  const std::vector<Note> notes = {{49, 1}, {61, 1}, {56, 2}, {73, 1}, {44, 2}, {68, 3}, {80, 1}};
  Oz3::PlayMusic(Write("melody.xm", Melody(notes, true)), true);
  ASSERT_TRUE(clock.Advance(notes.size() * 480000 + 100000));
  const std::vector<float> mono = xmtest::Mono(clock.Audio());

  const int64_t first = xmtest::FirstAbove(mono, 0, 0.02f);
  ASSERT_GE(first, 0);
  EXPECT_LE(first, Ms(25));  // the first tick comes one tick period after the start
  for (size_t k = 0; k < notes.size(); ++k) {
    const int64_t due = first + Ms(480.0 * k);
    const int64_t onset = xmtest::FirstAbove(mono, due - Ms(20), 0.02f);
    EXPECT_NEAR(static_cast<double>(onset - due), 0.0, static_cast<double>(Ms(2))) << "note " << k;
    const double hz = xmtest::PeakFrequency(mono, onset + Ms(20), Ms(300), kRate);
    const double expected = ToneOf(notes[k].note, true);
    EXPECT_NEAR(xmtest::Cents(hz, expected), 0.0, 3.0) << "note " << k << ": " << hz << " Hz for " << expected;
    // Held until its key-off three rows on, then silent until the next note.
    const std::vector<float> held = xmtest::Rms(std::vector<float>(mono.begin() + onset + Ms(10),
                                                                    mono.begin() + onset + Ms(350)),
                                                 static_cast<int>(Ms(10)));
    for (size_t b = 0; b < held.size(); ++b) ASSERT_GT(held[b], 0.2f) << "note " << k << " block " << b;
    const std::vector<float> rest = xmtest::Rms(std::vector<float>(mono.begin() + onset + Ms(370),
                                                                    mono.begin() + onset + Ms(470)),
                                                 static_cast<int>(Ms(100)));
    EXPECT_LT(rest[0], 0.001f) << "note " << k;
  }
}

// The Amiga table tunes the same notes by its own periods; its pitches stay close to the
// linear table's.
TEST_F(LoopbackPlay, AmigaPeriodsSoundAtTheirFrequency) {
  const std::vector<Note> notes = {{49, 1}, {61, 2}, {66, 1}};
  Oz3::PlayMusic(Write("amiga.xm", Melody(notes, false)), true);
  ASSERT_TRUE(clock.Advance(notes.size() * 480000 + 100000));
  const std::vector<float> mono = xmtest::Mono(clock.Audio());
  const int64_t first = xmtest::FirstAbove(mono, 0, 0.02f);
  ASSERT_GE(first, 0);
  for (size_t k = 0; k < notes.size(); ++k) {
    const int64_t onset = xmtest::FirstAbove(mono, first + Ms(480.0 * k) - Ms(20), 0.02f);
    const double hz = xmtest::PeakFrequency(mono, onset + Ms(20), Ms(300), kRate);
    EXPECT_NEAR(xmtest::Cents(hz, ToneOf(notes[k].note, false)), 0.0, 3.0) << "note " << k;
    EXPECT_NEAR(xmtest::Cents(hz, ToneOf(notes[k].note, true)), 0.0, 10.0) << "note " << k;
  }
}

// A 32-frame loop part at C-7 lasts half a millisecond; queued as it is, its 50 copies
// would run dry long before the next sweep. Held for two seconds it never drops out.
TEST_F(LoopbackPlay, AShortLoopNeverRunsDry) {
  for (uint8_t note : {85, 96}) {
    tools::XmModuleDef m = Melody({{note, 3}}, true);
    m.patterns[0] = tools::XmPatternDef(24, 2);  // 2.88 s, nothing but the note
    m.patterns[0].At(0, 0) = {note, 3, 0, 0, 0};
    clock.Release();
    Oz3::StopMusic();
    xmtest::VirtualClock held(true);
    Oz3::SetXmTickSource(&held);
    Oz3::PlayMusic(Write("held.xm", m), true);
    ASSERT_TRUE(held.Advance(2500000));
    const std::vector<float> mono = xmtest::Mono(held.Audio());
    const int64_t onset = xmtest::FirstAbove(mono, 0, 0.02f);
    ASSERT_GE(onset, 0);
    const std::vector<float> blocks = xmtest::Rms(std::vector<float>(mono.begin() + onset + Ms(2), mono.end()),
                                                  static_cast<int>(Ms(5)));
    ASSERT_GT(blocks.size(), 400u);
    for (size_t b = 0; b < blocks.size(); ++b) ASSERT_GT(blocks[b], 0.3f) << "note " << int(note) << " block " << b;
    const double hz = xmtest::PeakFrequency(mono, onset + Ms(1500), Ms(300), kRate);
    EXPECT_NEAR(xmtest::Cents(hz, ToneOf(note, true)), 0.0, 3.0) << int(note);
    held.Release();
    Oz3::StopMusic();
    Oz3::SetXmTickSource(&clock);
  }
}

}  // namespace
