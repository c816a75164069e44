// The outside check: libxmp loads what the writer writes, and plays the modules that keep
// to the effects where this player and the XM format agree tick for tick as ours does:
// position, row, speed, BPM, and each sounding channel's instrument, volume, panning and
// pitch.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/sound/xm/xm_test_support.h"
#include "tools/xm_reshape.h"

namespace {

using xmtest::Cell;
using xmtest::Driver;
using xmtest::Player;

class Libxmp {
 public:
  explicit Libxmp(const std::vector<uint8_t>& bytes) : context_(xmp_create_context()) {
    loaded_ = xmp_load_module_from_memory(context_, bytes.data(), static_cast<long>(bytes.size())) == 0;
    if (loaded_) xmp_start_player(context_, 44100, 0);
  }
  ~Libxmp() {
    if (loaded_) {
      xmp_end_player(context_);
      xmp_release_module(context_);
    }
    xmp_free_context(context_);
  }
  bool loaded() const { return loaded_; }
  xmp_module_info Info() {
    xmp_module_info info;
    xmp_get_module_info(context_, &info);
    return info;
  }
  xmp_frame_info Frame() {
    xmp_play_frame(context_);
    xmp_frame_info info;
    xmp_get_frame_info(context_, &info);
    return info;
  }

 private:
  xmp_context context_;
  bool loaded_ = false;
};

// libxmp reports a mixer period x 4096 on which middle C (8363 Hz) is 428.
double LibxmpHz(unsigned period) { return 428.0 * 8363.0 * 4096.0 / period; }

TEST(XmLibxmp, LoadsTheWritersModules) {
  for (int variant = 0; variant <= 4; ++variant) {
    const tools::XmModuleDef def = tools::DemoModule(variant);
    Libxmp x(tools::WriteXm(def));
    ASSERT_TRUE(x.loaded()) << variant;
    const xmp_module_info info = x.Info();
    EXPECT_EQ(info.mod->chn, def.channels);
    EXPECT_EQ(info.mod->len, static_cast<int>(def.orders.size()));
    EXPECT_EQ(info.mod->ins, static_cast<int>(def.instruments.size()));
    EXPECT_EQ(info.mod->spd, def.speed);
    EXPECT_EQ(info.mod->bpm, def.bpm);
    // The samples of all instruments in file order.
    std::vector<const tools::XmSampleDef*> samples;
    for (const tools::XmInstrumentDef& ins : def.instruments)
      for (const tools::XmSampleDef& s : ins.samples) samples.push_back(&s);
    ASSERT_EQ(info.mod->smp, static_cast<int>(samples.size()));
    for (int i = 0; i < info.mod->smp; ++i) {
      const tools::XmSampleDef& s = *samples[static_cast<size_t>(i)];
      EXPECT_EQ(info.mod->xxs[i].len, static_cast<int>(s.frames.size()));
      EXPECT_EQ((info.mod->xxs[i].flg & XMP_SAMPLE_16BIT) != 0, s.sixteenBit);
      EXPECT_NE(info.mod->xxs[i].flg & XMP_SAMPLE_LOOP, 0);
    }
  }
}

// Plays both for the given ticks and compares them tick by tick; the first mismatches
// are reported with their tick. The module is the one written from def unless its bytes
// are given.
void Compare(const tools::XmModuleDef& def, int ticks, std::vector<uint8_t> bytes = {}) {
  if (bytes.empty()) bytes = tools::WriteXm(def);
  Libxmp x(bytes);
  ASSERT_TRUE(x.loaded());
  Player p;
  ASSERT_EQ(p.LoadBytes(bytes), kXmLoaded);
  p.Start();
  int mismatches = 0;
  int compared = 0;
  std::vector<bool> ordersPlayed(def.orders.size());
  for (int t = 0; t < ticks && mismatches < 8; ++t) {
    p.Tick();
    const xmp_frame_info f = x.Frame();
    const Player::Position& at = p.positions.back();
    const auto& log = Driver().log.back();
    auto fail = [&](const std::string& what) {
      ADD_FAILURE() << "tick " << t << " (order " << at.order << " row " << at.row << "): " << what;
      ++mismatches;
    };
    if (at.order < static_cast<int>(ordersPlayed.size())) ordersPlayed[at.order] = true;
    if (at.order != f.pos || at.row != f.row) fail("libxmp at " + std::to_string(f.pos) + "/" + std::to_string(f.row));
    if (at.speed != f.speed || at.bpm != f.bpm)
      fail("speed/bpm " + std::to_string(f.speed) + "/" + std::to_string(f.bpm));
    for (int ch = 0; ch < def.channels; ++ch) {
      const XmChannel& c = xm_player_state()->channels[ch];
      const xmp_channel_info& ci = f.channel_info[ch];
      const bool ours = c.active && log[ch].frequency != 0;
      const bool theirs = ci.volume > 0;
      const std::string name = "channel " + std::to_string(ch) + " ";
      if (!ours) {
        if (theirs) fail(name + "silent here, volume " + std::to_string(ci.volume) + " there");
        continue;
      }
      ++compared;
      if (c.lastInstrument != ci.instrument) fail(name + "instrument " + std::to_string(ci.instrument));
      // Volume on our 0-255 scale against libxmp's 0-64.
      if (std::abs(log[ch].volume - ci.volume * 255.0 / 64.0) > 5.0)
        fail(name + "volume " + std::to_string(log[ch].volume) + " vs " + std::to_string(ci.volume));
      if (std::abs(log[ch].panning - ci.pan) > 2)
        fail(name + "panning " + std::to_string(log[ch].panning) + " vs " + std::to_string(ci.pan));
      // The Amiga table holds rounded periods where libxmp computes exact ones: they part by
      // up to 0.3 % (5 cents), more near the top where the periods are small whole numbers.
      const double theirHz = LibxmpHz(ci.period);
      const double tolerance = def.linear ? 0.002 : std::max(0.004, 2.0 * log[ch].frequency / 14317456.0);
      if (std::abs(log[ch].frequency / theirHz - 1.0) > tolerance)
        fail(name + "frequency " + std::to_string(log[ch].frequency) + " vs " + std::to_string(theirHz));
    }
  }
  // The comparison covered the song and had sounding channels to compare.
  EXPECT_TRUE(std::all_of(ordersPlayed.begin(), ordersPlayed.end(), [](bool b) { return b; }));
  EXPECT_GT(compared, ticks);
}

// Notes, instruments and the volume column on looping samples, volume and panning
// envelopes without key-off (whose fadeout is a departure), and the effects on which
// both agree: volume and pitch slides and their memories, tone portamento, arpeggio, set
// volume, fine slides, panning, speed and BPM (away from 31), order jumps and breaks to
// rows below 10, where hex and decimal read alike.
tools::XmModuleDef AgreeingModule(bool linear) {
  tools::XmModuleDef m = xmtest::SimpleModule(4);
  m.linear = linear;
  tools::XmInstrumentDef saw = m.instruments[0];
  saw.samples[0] = tools::XmWaveSample(tools::XmWave::kSaw, true, 64, 1, true);
  saw.samples[0].volume = 48;
  saw.samples[0].relativeNote = 12;
  saw.samples[0].finetune = -40;
  saw.volumeEnvelope.points = {{0, 64}, {8, 24}, {20, 48}, {30, 40}};
  saw.volumeEnvelope.on = saw.volumeEnvelope.sustain = true;
  saw.volumeEnvelope.sustainPoint = 2;
  saw.panningEnvelope.points = {{0, 32}, {10, 0}, {30, 64}};
  saw.panningEnvelope.on = saw.panningEnvelope.loop = true;
  saw.panningEnvelope.loopStart = 0;
  saw.panningEnvelope.loopEnd = 2;
  m.instruments.push_back(saw);
  m.patterns.assign(3, tools::XmPatternDef(32, 4));
  m.orders = {0, 1, 2, 1};
  m.restart = 1;

  tools::XmPatternDef& a = m.patterns[0];
  a.At(0, 0) = Cell(49, 1);
  a.At(0, 1) = Cell(37, 2, 0xA, 0x02);
  a.At(2, 1) = Cell(0, 0, 0xA, 0x00);
  a.At(4, 0) = Cell(0, 0, 0x1, 0x03);
  a.At(6, 0) = Cell(0, 0, 0x2, 0x03);
  a.At(8, 0) = Cell(53, 1, 0x3, 0x08);
  a.At(10, 0) = Cell(0, 0, 0x3, 0x00);
  a.At(12, 2) = Cell(61, 1, 0x0, 0x37, 0x30);
  a.At(13, 2) = Cell(0, 0, 0x0, 0x37);
  a.At(14, 2) = Cell(0, 0, 0xC, 0x18);
  a.At(16, 3) = Cell(44, 2, 0x8, 0x40);
  a.At(17, 3) = Cell(0, 0, 0xE, 0x14);
  a.At(18, 3) = Cell(0, 0, 0xE, 0x23);
  a.At(19, 3) = Cell(0, 0, 0xE, 0xA4);
  a.At(20, 3) = Cell(0, 0, 0xE, 0xB9);
  a.At(22, 0) = Cell(0, 0, 0xF, 0x04);
  a.At(24, 1) = Cell(49, 2, 0, 0, 0x10 + 50);
  a.At(26, 0) = Cell(0, 0, 0xF, 0x90);
  a.At(28, 2) = Cell(0, 0, 0xD, 0x05);

  tools::XmPatternDef& b = m.patterns[1];
  b.At(0, 0) = Cell(56, 1, 0xF, 0x06);
  b.At(3, 1) = Cell(0, 1);
  b.At(6, 2) = Cell(49, 2, 0x2, 0x10);
  b.At(9, 3) = Cell(0, 0, 0xB, 0x02);

  tools::XmPatternDef& c = m.patterns[2];
  c.At(0, 0) = Cell(60, 2, 0xF, 0x40);
  c.At(4, 0) = Cell(0, 0, 0xA, 0x20);
  c.At(8, 1) = Cell(50, 1, 0x1, 0x01);
  c.At(31, 1) = Cell(0, 0, 0xF, 0x7D);
  return m;
}

TEST(XmLibxmp, AgreesTickByTickInTheLinearTable) { Compare(AgreeingModule(true), 1200); }

TEST(XmLibxmp, AgreesTickByTickInTheAmigaTable) { Compare(AgreeingModule(false), 1200); }

// Trackers that keep only the orders in use write a header size of 20 + the song length;
// libxmp and ours read such a module alike, its patterns and orders as written.
TEST(XmLibxmp, AgreesOnModulesWhoseHeaderHoldsOnlyTheOrdersInUse) {
  for (uint32_t extra : {0u, 3u}) {
    tools::XmModuleDef def = AgreeingModule(true);
    def.headerSize = 20 + static_cast<uint32_t>(def.orders.size()) + extra;
    SCOPED_TRACE("header size " + std::to_string(*def.headerSize));
    {
      // libxmp reads it as it reads the module with the full table (it adds a blank
      // pattern of its own to both).
      Libxmp x(tools::WriteXm(def));
      tools::XmModuleDef full = def;
      full.headerSize.reset();
      Libxmp reference(tools::WriteXm(full));
      ASSERT_TRUE(x.loaded());
      ASSERT_TRUE(reference.loaded());
      const xmp_module_info info = x.Info(), want = reference.Info();
      ASSERT_EQ(info.mod->len, static_cast<int>(def.orders.size()));
      for (size_t i = 0; i < def.orders.size(); ++i) EXPECT_EQ(info.mod->xxo[i], def.orders[i]);
      ASSERT_EQ(info.mod->pat, want.mod->pat);
      for (size_t i = 0; i < def.patterns.size(); ++i) EXPECT_EQ(info.mod->xxp[i]->rows, def.patterns[i].rows);
      ASSERT_EQ(info.mod->trk, want.mod->trk);
      for (int t = 0; t < info.mod->trk; ++t) {
        ASSERT_EQ(info.mod->xxt[t]->rows, want.mod->xxt[t]->rows) << "track " << t;
        for (int r = 0; r < info.mod->xxt[t]->rows; ++r) {
          const xmp_event& a = info.mod->xxt[t]->event[r];
          const xmp_event& b = want.mod->xxt[t]->event[r];
          EXPECT_TRUE(a.note == b.note && a.ins == b.ins && a.vol == b.vol && a.fxt == b.fxt && a.fxp == b.fxp)
              << "track " << t << " row " << r;
        }
      }
    }
    Compare(def, 1200);
  }
}

// Packers strip an instrument to its first 33 bytes, the sample headers following at once:
// libxmp and ours read it as the same instrument without sample map, envelopes and fadeout.
TEST(XmLibxmp, AgreesOnInstrumentsStrippedTo33Bytes) {
  const tools::XmModuleDef def = AgreeingModule(true);
  const std::vector<uint8_t> stripped = tools::StripXmInstruments(tools::WriteXm(def));
  {
    Libxmp x(stripped);
    ASSERT_TRUE(x.loaded());
    const xmp_module_info info = x.Info();
    ASSERT_EQ(info.mod->ins, static_cast<int>(def.instruments.size()));
    for (int i = 0; i < info.mod->ins; ++i) {
      EXPECT_EQ(info.mod->xxi[i].nsm, 1) << i;
      EXPECT_EQ(info.mod->xxi[i].aei.flg, 0) << i;
    }
  }
  Compare(def, 1200, stripped);
}

}  // namespace
