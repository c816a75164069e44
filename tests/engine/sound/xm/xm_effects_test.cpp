// What the player tells the driver tick by tick: effect timing, envelopes, the places where
// this player departs from other XM players, and the channel limit.
#include <gtest/gtest.h>

#include <functional>

#include "engine/sound/xm/xm_tables.h"
#include "tests/engine/sound/xm/xm_test_support.h"

namespace {

using xmtest::Cell;
using xmtest::ChannelTick;
using xmtest::Driver;
using xmtest::Player;

// In the linear table a semitone is 64 period units and note 49 has the period 4608, so note n
// lies at 4608 - (n - 49) x 64; note 96, for example, at 1600.
constexpr uint32_t kC4 = 8363;  // note 49, linear table

// Expected pitches go through the player's own conversion, so most checks here pin the period and
// not the table's rounding. A lower period is a higher pitch.
uint32_t Hz(int32_t period) { return xm_period_frequency(period, true); }

// A simple module with three patterns of 64 rows over orders 0, 1, 2.
tools::XmModuleDef ThreePatterns() {
  tools::XmModuleDef m = xmtest::SimpleModule(2);
  m.patterns.assign(3, tools::XmPatternDef(64, 2));
  // Order and pattern numbers are the same, so a position's order also tells which pattern plays.
  m.orders = {0, 1, 2};
  return m;
}

using Log = std::vector<std::vector<ChannelTick>>;
using Positions = std::vector<Player::Position>;

// One row of the table in Timing: build changes the module before it is loaded, ticks is how long
// it plays, and check reads the log and the positions, both indexed by tick from 0. ticks must be
// greater than the highest index that check reads.
struct EffectCase {
  const char* name;
  std::function<void(tools::XmModuleDef&)> build;
  int ticks;
  std::function<void(const Log&, const Positions&)> check;
};

// Ticks at which channel 0 was started.
std::vector<int> PlayTicks(const Log& log) {
  std::vector<int> ticks;
  for (size_t t = 0; t < log.size(); ++t)
    if (log[t][0].played) ticks.push_back(static_cast<int>(t));
  return ticks;
}

// Reads the log without a bounds check: from + count must not exceed the ticks played.
std::vector<uint32_t> Frequencies(const Log& log, int from, int count) {
  std::vector<uint32_t> f;
  for (int t = from; t < from + count; ++t) f.push_back(log[t][0].frequency);
  return f;
}

// Each case gets a fresh module and player. At the default speed of 6, row r begins at tick 6 x r,
// and the tick numbers in the checks rest on that unless the case itself changes the speed or the
// row's length.
TEST(XmEffects, Timing) {
  const EffectCase cases[] = {
      {"EC3 cuts at the row's fourth tick", [](auto& m) { m.patterns[0].At(0, 0) = Cell(49, 1, 0xE, 0xC3); }, 6,
       [](const Log& log, const Positions&) {
         for (int t = 0; t < 3; ++t) EXPECT_EQ(log[t][0].volume, 255) << t;
         EXPECT_TRUE(log[3][0].stopped);
         // The cut sends no volume of its own; -1 lies outside the 0 to 255 that a sent volume can
         // take.
         EXPECT_EQ(log[3][0].volume, -1);
         EXPECT_FALSE(log[5][0].playing);
       }},
      {"ED2 starts at the row's third tick", [](auto& m) { m.patterns[0].At(0, 0) = Cell(49, 1, 0xE, 0xD2); }, 6,
       [](const Log& log, const Positions&) {
         EXPECT_EQ(PlayTicks(log), std::vector<int>{2});
         // Nothing may reach the channel before the delayed start, not even a volume.
         EXPECT_EQ(log[0][0].volume, -1);
         EXPECT_EQ(log[2][0].frequency, kC4);
       }},
      {"ED at or beyond the speed plays at once", [](auto& m) { m.patterns[0].At(0, 0) = Cell(49, 1, 0xE, 0xD6); }, 2,
       [](const Log& log, const Positions&) { EXPECT_EQ(PlayTicks(log), std::vector<int>{0}); }},
      {"F1F sets the BPM to 31", [](auto& m) { m.patterns[0].At(0, 0) = Cell(0, 0, 0xF, 0x1F); }, 7,
       [](const Log&, const Positions& at) {
         // 31 is already a BPM here, while 30 in the next case is still a speed: the border lies
         // between the two.
         EXPECT_EQ(at[0].bpm, 31);
         EXPECT_EQ(at[0].speed, 6);
         // A tick lasts 2.5 / BPM seconds, counted in microseconds and rounded down: 2500000 / 31
         // gives 80645.
         EXPECT_EQ(at[0].tickPeriod, 2500000u / 31);
         EXPECT_EQ(at[6].row, 1);
       }},
      {"F1E sets the speed to 30", [](auto& m) { m.patterns[0].At(0, 0) = Cell(0, 0, 0xF, 0x1E); }, 31,
       [](const Log&, const Positions& at) {
         EXPECT_EQ(at[0].speed, 30);
         EXPECT_EQ(at[0].bpm, 125);
         // The new speed holds for the row that sets it, so row 0 fills ticks 0 to 29 and not just
         // 0 to 5.
         EXPECT_EQ(at[29].row, 0);
         EXPECT_EQ(at[30].row, 1);
       }},
      {"F00 changes nothing", [](auto& m) { m.patterns[0].At(0, 0) = Cell(0, 0, 0xF, 0x00); }, 7,
       [](const Log&, const Positions& at) {
         EXPECT_EQ(at[0].speed, 6);
         EXPECT_EQ(at[6].row, 1);
       }},
      {"D10 breaks to row 16 of the next pattern", [](auto& m) { m.patterns[0].At(0, 0) = Cell(0, 0, 0xD, 0x10); },
       7,
       [](const Log&, const Positions& at) {
         // The break waits for the end of its row: tick 5 is still in the old pattern.
         EXPECT_EQ(at[5].order, 0);
         EXPECT_EQ(at[6].order, 1);
         // The parameter is read as a plain hex number, 0x10 = 16. The XM format reads its digits
         // as decimal, which would give row 10.
         EXPECT_EQ(at[6].row, 16);
       }},
      {"D on a pattern's last row goes to the next pattern only",
       [](auto& m) { m.patterns[0].At(63, 0) = Cell(0, 0, 0xD, 0x02); }, 64 * 6 + 1,
       [](const Log&, const Positions& at) {
         // Row 63 ends the pattern by itself as well; the break and the natural end together must
         // advance the order by one, not two. Tick 64 x 6 = 384 is the first after that row.
         EXPECT_EQ(at[64 * 6].order, 1);
         EXPECT_EQ(at[64 * 6].row, 2);
       }},
      {"D in the last pattern goes on at the restart position",
       [](auto& m) {
         // A restart at order 1 tells the restart position apart from a plain return to order 0.
         m.restart = 1;
         m.patterns[2].At(0, 0) = Cell(0, 0, 0xD, 0x05);
       },
       64 * 12 + 7,
       [](const Log&, const Positions& at) {
         EXPECT_EQ(at[64 * 12].order, 2);
         EXPECT_EQ(at[64 * 12 + 6].order, 1);
         EXPECT_EQ(at[64 * 12 + 6].row, 5);
       }},
      {"D past the pattern's end starts it from the top",
       [](auto& m) {
         // Row 0x20 = 32 does not exist in a pattern of 16 rows; the order still advances, but the
         // row falls back to 0.
         m.patterns[1] = tools::XmPatternDef(16, 2);
         m.patterns[0].At(0, 0) = Cell(0, 0, 0xD, 0x20);
       },
       7, [](const Log&, const Positions& at) { EXPECT_EQ(at[6].order, 1); EXPECT_EQ(at[6].row, 0); }},
      {"B jumps to an order; D beside it gives the row",
       [](auto& m) {
         // D alone would lead to order 1. The jump on the next channel replaces that order with 2
         // and leaves the row 7 in place.
         m.patterns[0].At(0, 0) = Cell(0, 0, 0xD, 0x07);
         m.patterns[0].At(0, 1) = Cell(0, 0, 0xB, 0x02);
       },
       7, [](const Log&, const Positions& at) { EXPECT_EQ(at[6].order, 2); EXPECT_EQ(at[6].row, 7); }},
      {"B beyond the song is ignored", [](auto& m) { m.patterns[0].At(0, 0) = Cell(0, 0, 0xB, 0x03); }, 7,
       [](const Log&, const Positions& at) { EXPECT_EQ(at[6].order, 0); EXPECT_EQ(at[6].row, 1); }},
      {"EE3 stretches the row by three ticks", [](auto& m) { m.patterns[0].At(0, 0) = Cell(0, 0, 0xE, 0xE3); }, 10,
       [](const Log&, const Positions& at) {
         // The parameter adds ticks, not repeats of the row: 6 + 3 = 9, so row 0 covers ticks 0 to
         // 8.
         EXPECT_EQ(at[8].row, 0);
         EXPECT_EQ(at[9].row, 1);
       }},
      {"E93 retriggers every third tick", [](auto& m) { m.patterns[0].At(0, 0) = Cell(49, 1, 0xE, 0x93); }, 6,
       [](const Log& log, const Positions&) { EXPECT_EQ(PlayTicks(log), (std::vector<int>{0, 3})); }},
      {"arpeggio 047 steps through the chord", [](auto& m) { m.patterns[0].At(0, 0) = Cell(49, 1, 0x0, 0x47); }, 6,
       [](const Log& log, const Positions&) {
         // The digits 4 and 7 are semitones above the note, 64 period units each, and the chord
         // repeats every three ticks.
         const uint32_t base = Hz(4608), third = Hz(4608 - 4 * 64), fifth = Hz(4608 - 7 * 64);
         EXPECT_EQ(Frequencies(log, 0, 6), (std::vector<uint32_t>{base, third, fifth, base, third, fifth}));
       }},
      {"vibrato 484 swings the period, reset on every tick",
       [](auto& m) {
         m.patterns[0].At(0, 0) = Cell(49, 1, 0x4, 0x84);
         // A parameter of 0 goes on with the remembered speed and depth.
         m.patterns[0].At(1, 0) = Cell(0, 0, 0x4, 0x00);
       },
       12,
       [](const Log& log, const Positions&) {
         // Speed 32, depth 4: the position steps a quarter of the sine per tick after tick 0.
         const int offsets[12] = {0, 0, 22, 31, 22, 0, -22, -22, -31, -22, 0, 22};
         // Each offset is added to the note's own period and does not accumulate. Tick 0 of a row
         // uses the position without stepping it, so ticks 6 and 7 both give -22.
         for (int t = 0; t < 12; ++t) EXPECT_EQ(log[t][0].frequency, Hz(4608 + offsets[t])) << t;
       }},
      {"1xx and 2xx slide from the second tick, own memories",
       [](auto& m) {
         m.patterns[0].At(0, 0) = Cell(49, 1, 0x1, 0x02);
         m.patterns[0].At(1, 0) = Cell(0, 0, 0x2, 0x05);
         // Must take up the 2 of the first row, not the 5 that the other slide used last.
         m.patterns[0].At(2, 0) = Cell(0, 0, 0x1, 0x00);
       },
       18,
       [](const Log& log, const Positions&) {
         EXPECT_EQ(log[0][0].frequency, Hz(4608));
         // The parameter counts in units of 4 periods: 2 x 4 = 8 on each of ticks 1 to 5, 40 in
         // all.
         EXPECT_EQ(log[5][0].frequency, Hz(4608 - 5 * 8));
         EXPECT_EQ(log[11][0].frequency, Hz(4608 - 40 + 5 * 20));
         // 4668 - 40 = 4628; with a memory shared between both slides it would be 4668 - 100 =
         // 4568.
         EXPECT_EQ(log[17][0].frequency, Hz(4608 - 40 + 100 - 40));
       }},
      {"3xx glides to the new note instead of playing it",
       [](auto& m) {
         m.patterns[0].At(0, 0) = Cell(49, 1);
         // The target is two semitones up, 128 units below 4608, and the glide covers 0x10 x 4 =
         // 64 a tick, so it arrives after two steps.
         m.patterns[0].At(1, 0) = Cell(51, 1, 0x3, 0x10);
       },
       13,
       [](const Log& log, const Positions&) {
         EXPECT_EQ(PlayTicks(log), std::vector<int>{0});
         EXPECT_EQ(log[6][0].frequency, Hz(4608));
         EXPECT_EQ(log[7][0].frequency, Hz(4608 - 64));
         EXPECT_EQ(log[8][0].frequency, Hz(4608 - 128));
         // The glide stops at its target though the row still has ticks left.
         EXPECT_EQ(log[11][0].frequency, Hz(4608 - 128));
       }},
      {"Axy slides the volume on the ticks after the first",
       [](auto& m) { m.patterns[0].At(0, 0) = Cell(49, 1, 0xA, 0x04, 0x10 + 20); }, 6,
       [](const Log& log, const Positions&) {
         EXPECT_EQ(log[0][0].volume, (20 * 255) >> 6);
         // Five slides of 4 take the 20 from the volume column exactly to 0.
         EXPECT_EQ(log[5][0].volume, 0);
         EXPECT_EQ(log[4][0].volume, (4 * 255) >> 6);
       }},
      {"Cxx and Gxx scale the volume, EAx and EBx step it",
       [](auto& m) {
         m.patterns[0].At(0, 0) = Cell(49, 1, 0xC, 0x20);
         m.patterns[0].At(1, 0) = Cell(0, 0, 0x10, 0x20);
         m.patterns[0].At(2, 0) = Cell(0, 0, 0xE, 0xA8);
         m.patterns[0].At(3, 0) = Cell(0, 0, 0xE, 0xB8);
         m.patterns[0].At(4, 0) = Cell(0, 0, 0xE, 0xA0);  // the memory
       },
       30,
       [](const Log& log, const Positions&) {
         EXPECT_EQ(log[0][0].volume, (32 * 255) >> 6);
         // The channel's volume is brought to the 0 to 255 scale first and then halved by the
         // global 32 of 64: 127 / 2 = 63. The other order of rounding could differ by one.
         EXPECT_EQ(log[6][0].volume, ((32 * 255) >> 6) / 2);
         // The fine steps act on the row's first tick: 32 + 8 = 40, sent as 159 / 2 = 79.
         EXPECT_EQ(log[12][0].volume, ((40 * 255) >> 6) / 2);
         EXPECT_EQ(log[18][0].volume, ((32 * 255) >> 6) / 2);
         EXPECT_EQ(log[24][0].volume, ((40 * 255) >> 6) / 2);
       }},
      {"8xx and the panning column set the panning",
       [](auto& m) {
         m.patterns[0].At(0, 0) = Cell(49, 1, 0x8, 0x30);
         m.patterns[0].At(1, 0) = Cell(0, 0, 0, 0, 0xC8);
       },
       7,
       [](const Log& log, const Positions&) {
         EXPECT_EQ(log[0][0].panning, 0x30);
         // The column's low digit counts in sixteenths of the range: 8 x 16 = 0x80.
         EXPECT_EQ(log[6][0].panning, 0x80);
       }},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.name);
    tools::XmModuleDef def = ThreePatterns();
    c.build(def);
    Player p;
    // A failed ASSERT leaves the whole test, so the cases after it do not run; the EXPECTs in
    // check let the loop go on.
    ASSERT_EQ(p.Load(def), kXmLoaded);
    p.Start();
    p.Tick(c.ticks);
    c.check(Driver().log, p.positions);
  }
}

// Kxx releases the key on every tick of its row (not at tick xx), so a sustained envelope
// moves on at once.
TEST(XmEffects, KeyOffEffectReleasesAtOnce) {
  tools::XmModuleDef def = ThreePatterns();
  tools::XmEnvelopeDef& e = def.instruments[0].volumeEnvelope;
  e.points = {{0, 64}, {2, 64}, {4, 0}};
  e.on = e.sustain = true;
  e.sustainPoint = 1;
  def.patterns[0].At(0, 0) = Cell(49, 1);
  // Row 2 begins at tick 12; a release that waited for tick 5 of the row would come only at tick
  // 17.
  def.patterns[0].At(2, 0) = Cell(0, 0, 0x14, 0x05);
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(18);
  EXPECT_EQ(Driver().log[11][0].volume, 255);  // held at the sustain point
  EXPECT_EQ(Driver().log[12][0].volume, (32 * 255) >> 6);
  EXPECT_EQ(Driver().log[13][0].volume, 0);
}

// An instrument's fadeout only ends the note once it has run down; the volume on the way
// does not follow it.
TEST(XmEffects, FadeoutEndsTheNoteWithoutScalingIt) {
  tools::XmModuleDef def = ThreePatterns();
  tools::XmInstrumentDef& ins = def.instruments[0];
  // A constant envelope at full level: without an envelope the key-off would cut the note at once
  // and no fadeout would be heard.
  ins.volumeEnvelope.points = {{0, 64}};
  ins.volumeEnvelope.on = true;
  ins.fadeout = 0x0800;  // 65535 / 2048: 32 ticks
  def.patterns[0].At(0, 0) = Cell(49, 1);
  def.patterns[0].At(1, 0) = Cell(97, 0);
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(6 + 33);
  const Log& log = Driver().log;
  for (int t = 6; t < 6 + 31; ++t) EXPECT_EQ(log[t][0].volume, 255) << t;
  // 31 steps of 2048 leave 2047 of the 65535 and the 32nd uses it up, so the note plays through
  // ticks 6 to 37 and stops on tick 38.
  EXPECT_TRUE(log[6 + 31][0].playing);
  EXPECT_FALSE(log[6 + 32][0].playing);
  EXPECT_TRUE(log[6 + 32][0].stopped);
}

// The counterpart to the fadeout test: with no volume envelope switched on, the key-off stops the
// note on its own tick.
TEST(XmEffects, KeyOffWithoutEnvelopeCuts) {
  tools::XmModuleDef def = ThreePatterns();
  def.patterns[0].At(0, 0) = Cell(49, 1);
  def.patterns[0].At(1, 0) = Cell(97, 0);
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(7);
  EXPECT_TRUE(Driver().log[5][0].playing);
  EXPECT_TRUE(Driver().log[6][0].stopped);
}

// Envelope values tick by tick: interpolated segments, a sustain point held until the key
// is released, and a loop.
TEST(XmEffects, Envelopes) {
  struct EnvelopeCase {
    const char* name;
    std::vector<std::pair<uint16_t, uint16_t>> points;
    bool sustain;
    bool loop;
    uint8_t a;  // sustain point or loop start
    uint8_t b;  // loop end
    // -1 for no key-off; otherwise the release comes at tick 6 x keyOffRow.
    int keyOffRow;
    // On the envelope's own scale of 0 to 64; the number of values also sets how many ticks are
    // played.
    std::vector<int> values;  // per tick from the note
  };
  // In the first case the value 48 is reached at tick 8 and held; the key-off in row 2 (tick 12)
  // already gives the next step, 48 - 12 = 36. In the loop, reaching the end point at x 4 returns
  // to x 2 in the same tick, so its 32 never shows and 64 and 48 alternate.
  const EnvelopeCase cases[] = {
      {"sustain, then release", {{0, 64}, {4, 32}, {8, 48}, {12, 0}}, true, false, 2, 0, 2,
       {64, 56, 48, 40, 32, 36, 40, 44, 48, 48, 48, 48, 36, 24, 12, 0, 0, 0}},
      {"loop", {{0, 0}, {2, 64}, {4, 32}}, false, true, 1, 2, -1, {0, 32, 64, 48, 64, 48, 64, 48}},
      {"runs out and holds the last value", {{0, 16}, {1, 64}}, false, false, 0, 0, -1, {16, 64, 64, 64}},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    tools::XmModuleDef def = ThreePatterns();
    tools::XmEnvelopeDef& e = def.instruments[0].volumeEnvelope;
    e.points = c.points;
    e.on = true;
    e.sustain = c.sustain;
    e.loop = c.loop;
    // The same index serves as sustain point and loop start, as each case switches on at most one
    // of the two.
    e.sustainPoint = c.a;
    e.loopStart = c.a;
    e.loopEnd = c.b;
    // Slow enough to stay out of the way: 65535 / 256 is about 256 ticks, and the case with a
    // release ends six ticks after it.
    def.instruments[0].fadeout = 0x100;
    def.patterns[0].At(0, 0) = Cell(49, 1);
    if (c.keyOffRow >= 0) def.patterns[0].At(c.keyOffRow, 0) = Cell(97, 0);
    Player p;
    ASSERT_EQ(p.Load(def), kXmLoaded);
    p.Start();
    p.Tick(static_cast<int>(c.values.size()));
    for (size_t t = 0; t < c.values.size(); ++t)
      EXPECT_EQ(Driver().log[t][0].volume, (c.values[t] * 255) >> 6) << "tick " << t;
  }
}

// The envelopes step on tick 0 also on a channel whose effect acts only on the later
// ticks, as the XM format has it: the values are those of the same note without effect.
TEST(XmEffects, EnvelopesStepOnTickZeroUnderLaterTickEffects) {
  const struct {
    const char* name;
    uint8_t effect;
    uint8_t parameter;
  } cases[] = {{"none", 0, 0}, {"portamento up", 0x1, 0x01}, {"portamento down", 0x2, 0x01},
               {"panning slide", 0x19, 0x10}};
  // 64 over 4 ticks is 16 a tick, then the last value holds. If tick 0 did not step the envelope,
  // tick 1 would still read 0 and the rise would come a tick late.
  const int want[] = {0, 16, 32, 48, 64, 64};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tools::XmModuleDef def = ThreePatterns();
    tools::XmEnvelopeDef& e = def.instruments[0].volumeEnvelope;
    e.points = {{0, 0}, {4, 64}};
    e.on = true;
    def.patterns[0].At(0, 0) = Cell(49, 1, c.effect, c.parameter);
    Player p;
    ASSERT_EQ(p.Load(def), kXmLoaded);
    p.Start();
    p.Tick(6);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(Driver().log[t][0].volume, (want[t] * 255) >> 6) << "tick " << t;
  }
}

// The middle value 32 leaves the sample's panning of 128 as it is; lower values move it towards 0
// and higher ones towards 255. At y = 64 the sum is 256, which is limited to 255.
TEST(XmEffects, PanningEnvelopeSwingsAroundTheSamplePanning) {
  tools::XmModuleDef def = ThreePatterns();
  tools::XmEnvelopeDef& e = def.instruments[0].panningEnvelope;
  e.points = {{0, 0}, {2, 32}, {4, 64}};
  e.on = true;
  def.patterns[0].At(0, 0) = Cell(49, 1);
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(5);
  const int want[5] = {0, 64, 128, 192, 255};  // 128 + (y - 32) x 128 / 32, within 0..255
  for (int t = 0; t < 5; ++t) EXPECT_EQ(Driver().log[t][0].panning, want[t]) << t;
}

TEST(XmEffects, OnlyTwelveChannelsReachTheDriver) {
  tools::XmModuleDef def = xmtest::SimpleModule(16);
  for (int ch = 0; ch < 16; ++ch) def.patterns[0].At(0, ch) = Cell(49, 1);
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(6);
  for (int ch = 0; ch < 12; ++ch) EXPECT_TRUE(Driver().log[0][ch].played) << ch;
  // Channels beyond the twelve must not cause a driver call at all, not merely go unheard.
  EXPECT_EQ(Driver().foreignChannelCalls, 0);
  // Channels 12 to 15 still play inside the player.
  EXPECT_TRUE(xm_player_state()->channels[15].active);
}

TEST(XmEffects, TickPeriodFollowsTheBpm) {
  tools::XmModuleDef def = ThreePatterns();
  def.patterns[0].At(1, 0) = Cell(0, 0, 0xF, 150);
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(7);
  EXPECT_EQ(p.positions[0].tickPeriod, 20000u);
  // The new BPM counts from the very tick that sets it: 2500000 / 150, rounded down.
  EXPECT_EQ(p.positions[6].tickPeriod, 16666u);
}

// A note slid to a period of 0 is cut rather than sent at a frequency the table cannot give.
TEST(XmEffects, SlidingPastTheTableCutsTheNote) {
  tools::XmModuleDef def = ThreePatterns();
  def.patterns[0].At(0, 0) = Cell(96, 1, 0x1, 0xFF);  // period 1600, 1020 a tick
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(4);
  EXPECT_EQ(Driver().log[1][0].frequency, Hz(1600 - 1020));
  // 580 - 1020 would be below 0, so the second slide ends the note.
  EXPECT_TRUE(Driver().log[2][0].stopped);
  // The slide is still in the row on tick 3 but must not bring the note back.
  EXPECT_FALSE(Driver().log[3][0].playing);
}

// Notes without instrument take the channel's last one; an instrument alone plays the
// last note again unless it is still sounding.
TEST(XmEffects, NotesAndInstrumentsAlone) {
  tools::XmModuleDef def = ThreePatterns();
  def.patterns[0].At(0, 0) = Cell(49, 0);  // no instrument yet: nothing
  def.patterns[0].At(1, 0) = Cell(51, 1);
  def.patterns[0].At(2, 0) = Cell(53, 0);
  def.patterns[0].At(3, 0) = Cell(0, 1);   // still sounding: no retrigger
  def.patterns[0].At(4, 0) = Cell(97, 0);
  def.patterns[0].At(5, 0) = Cell(0, 1);   // cut: the last note again
  def.patterns[0].At(6, 0) = Cell(49, 9);  // no such instrument: nothing
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(42);
  // Rows 1, 2 and 5 start a note, at six ticks a row; rows 0, 3, 4 and 6 must not.
  EXPECT_EQ(PlayTicks(Driver().log), (std::vector<int>{6, 12, 30}));
  EXPECT_EQ(Driver().log[12][0].frequency, Hz(4608 - 4 * 64));
  // The instrument alone repeats note 53 from row 2, the last one played, though a key-off came in
  // between.
  EXPECT_EQ(Driver().log[30][0].frequency, Hz(4608 - 4 * 64));
}

}  // namespace
