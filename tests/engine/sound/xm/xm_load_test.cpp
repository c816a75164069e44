// Loading modules: what the writer writes comes back, every failure has its code and
// leaves the file closed, and no count or length read from a file goes unbounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "engine/sound/xm/xm_pattern.h"
#include "tests/engine/sound/xm/xm_test_support.h"
#include "tools/xm_reshape.h"

namespace {

using xmtest::Driver;
using xmtest::Player;

void PatchU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The samples of all the module's instruments: one driver slot each.
int SampleCount(const tools::XmModuleDef& def) {
  int n = 0;
  for (const tools::XmInstrumentDef& ins : def.instruments) n += static_cast<int>(ins.samples.size());
  return n;
}

TEST(XmLoad, ReadsWhatTheWriterWrote) {
  Player p;
  const tools::XmModuleDef def = tools::DemoModule(0);
  ASSERT_EQ(p.Load(def), kXmLoaded);
  EXPECT_FALSE(p.reader.IsOpen());
  const XmModule& m = *p.module;
  EXPECT_STREQ(m.name, "brixel menu");
  EXPECT_EQ(m.Channels(), 6);
  EXPECT_TRUE(m.Linear());
  EXPECT_EQ(m.songLength, 4);
  EXPECT_EQ(m.patternCount, 4);
  EXPECT_EQ(m.instrumentCount, 6);
  EXPECT_EQ(m.defaultSpeed, 6);
  EXPECT_EQ(m.defaultBpm, def.bpm);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.orderTable[i], def.orders[i]);
    ASSERT_NE(m.patterns[i], nullptr);
    EXPECT_EQ(m.patterns[i][0], 63);
  }

  // Every sample decoded from its differences, in its own width, with its loop, its
  // relative note and the instrument's map of notes to samples.
  size_t uploads = 0;
  for (int i = 0; i < 6; ++i) {
    const XmInstrument& ins = *m.instruments[i];
    const tools::XmInstrumentDef& want = def.instruments[i];
    ASSERT_EQ(ins.sampleCount, static_cast<int>(want.samples.size()));
    EXPECT_EQ(ins.volumeEnvelope.Count(), static_cast<int>(want.volumeEnvelope.points.size()));
    EXPECT_EQ(ins.fadeout, want.fadeout);
    for (int n = 1; n <= 96; ++n)
      EXPECT_EQ(ins.SampleForNote(n), want.sampleMap[n - 1]) << "instrument " << i << " note " << n;
    for (size_t k = 0; k < want.samples.size(); ++k) {
      const tools::XmSampleDef& s = want.samples[k];
      EXPECT_EQ(ins.samples[k].volume, s.volume);
      EXPECT_EQ(ins.samples[k].panning, s.panning);
      EXPECT_EQ(ins.samples[k].relativeNote, s.relativeNote);
      ASSERT_LT(uploads, Driver().uploads.size());
      const XmSampleUpload& u = Driver().uploads[uploads++];
      EXPECT_EQ(u.format, s.sixteenBit ? XmSampleUpload::kFormat16 : XmSampleUpload::kFormat8);
      EXPECT_EQ(u.loopKind, 1);
      EXPECT_EQ(u.length, s.frames.size());
      EXPECT_EQ(u.loopEnd, s.frames.size());
      const xmtest::UploadedSample* up = Driver().Uploaded(ins.samples[k].slot);
      ASSERT_NE(up, nullptr);
      EXPECT_EQ(up->data, s.frames) << "instrument " << i << " sample " << k;
    }
  }
  EXPECT_EQ(Driver().uploads.size(), uploads);
  const XmEnvelope& pad = m.instruments[2]->volumeEnvelope;
  EXPECT_TRUE(pad.Has(XmEnvelope::kOn));
  EXPECT_TRUE(pad.Has(XmEnvelope::kLoop));
  EXPECT_EQ(XmEnvelope::X(pad.points[1]), 32);
  EXPECT_EQ(XmEnvelope::Y(pad.points[1]), 48);
}

// The header size counts 20 bytes of fields and the order table: trackers that keep only
// the orders in use write 20 + song length, and the first pattern header follows at
// 60 + header size. Each module must load as the one with the full 256-entry table.
TEST(XmLoad, TheHeaderSizeTellsTheOrdersAndWhereThePatternsBegin) {
  tools::XmModuleDef def = xmtest::SimpleModule(2);
  def.patterns.clear();
  for (int p = 0; p < 3; ++p) {
    tools::XmPatternDef pattern(8 + 4 * p, 2);
    for (int row = 0; row < pattern.rows; row += 3)
      pattern.At(row, row % 2) = xmtest::Cell(static_cast<uint8_t>(30 + 10 * p + row), 1, 0xC, 0x20);
    def.patterns.push_back(pattern);
  }
  def.orders = {2, 0, 1, 2};
  struct Case {
    uint32_t headerSize;
    std::vector<uint8_t> orders;  // the order table as loaded, the rest zeros
  };
  const Case cases[] = {
      {20 + 4, {2, 0, 1, 2}},    // exactly the orders in use
      {20 + 2, {2, 0}},          // fewer entries than the song length: the rest are 0
      {20 + 9, {2, 0, 1, 2}},    // a few zeros more
      {276, {2, 0, 1, 2}},       // the full table
      {300, {2, 0, 1, 2}},       // bytes after the table before the first pattern
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("header size " + std::to_string(c.headerSize));
    tools::XmModuleDef shortHeader = def;
    shortHeader.headerSize = c.headerSize;
    Player p;
    ASSERT_EQ(p.Load(shortHeader), kXmLoaded);
    const XmModule& m = *p.module;
    EXPECT_EQ(m.songLength, 4);
    std::vector<uint8_t> table(kXmOrderTableSize, 0);
    std::copy(c.orders.begin(), c.orders.end(), table.begin());
    EXPECT_EQ(std::vector<uint8_t>(m.orderTable, m.orderTable + kXmOrderTableSize), table);
    ASSERT_EQ(m.patternCount, 3);
    for (int i = 0; i < 3; ++i) {
      const tools::XmPatternDef& want = def.patterns[i];
      ASSERT_NE(m.patterns[i], nullptr) << "pattern " << i;
      EXPECT_EQ(xm_pattern_rows(m.patterns[i]), want.rows) << "pattern " << i;
      XmReadCursor cursor;
      xm_reset_cursor(cursor);
      for (int row = 0; row < want.rows; ++row) {
        for (int ch = 0; ch < 2; ++ch) {
          const XmCell got = xm_read_cell(cursor, m.patterns[i], row, ch);
          const tools::XmCellDef& w = want.At(row, ch);
          EXPECT_EQ(got.note, w.note ? w.note : XmCell::kNone) << i << "/" << row << "/" << ch;
          EXPECT_EQ(got.instrument, w.instrument ? w.instrument - 1 : XmCell::kNone);
          EXPECT_EQ(got.effect, w.note ? w.effect : XmCell::kNone);
        }
      }
    }
    // The instrument after the patterns is where it belongs too.
    ASSERT_EQ(m.instrumentCount, 1);
    ASSERT_NE(m.instruments[0], nullptr);
    EXPECT_EQ(Driver().uploads.size(), 1u);
  }
}

TEST(XmLoad, PartsNotAskedForAreLeftAlone) {
  Player p;
  p.files.Put("a.xm", tools::WriteXm(tools::DemoModule(1)));
  p.module = xm_new_module();
  EXPECT_EQ(xm_load_module("a.xm", p.module, false, false), kXmLoaded);
  EXPECT_EQ(p.module->patterns, nullptr);
  EXPECT_EQ(p.module->instruments, nullptr);
  EXPECT_EQ(xm_load_module("a.xm", p.module, false, true), kXmLoaded);
  EXPECT_EQ(p.module->patterns, nullptr);
  EXPECT_EQ(p.module->instrumentCount, 6);
  EXPECT_EQ(xm_load_module("a.xm", p.module, true, false), kXmLoaded);
  EXPECT_EQ(p.module->patternCount, 4);
  EXPECT_EQ(p.module->instrumentCount, 6);
  EXPECT_EQ(Driver().SlotsUsed(), SampleCount(tools::DemoModule(1)));
}

// A broken file is refused with its code, the file is closed, and the next module loads.
struct BadFile {
  const char* what;
  int code;
  void (*damage)(std::vector<uint8_t>&);
};

tools::XmModuleDef WithSamples(int count) {
  tools::XmModuleDef m = xmtest::SimpleModule();
  m.instruments[0].samples.assign(count, tools::XmWaveSample(tools::XmWave::kSaw, false, 16, 1, false));
  return m;
}

TEST(XmLoad, BadHeadersAreRefused) {
  const BadFile cases[] = {
      {"no 0x1A after the name", kXmNotAModule, [](auto& b) { b[tools::kXmOffsetEndOfName] = 0x20; }},
      {"an empty file", kXmNotAModule, [](auto& b) { b.clear(); }},
      {"33 channels", kXmCountOutOfRange, [](auto& b) { PatchU16(b, tools::kXmOffsetChannels, 33); }},
      {"0 channels", kXmCountOutOfRange, [](auto& b) { PatchU16(b, tools::kXmOffsetChannels, 0); }},
      {"65535 channels", kXmCountOutOfRange, [](auto& b) { PatchU16(b, tools::kXmOffsetChannels, 65535); }},
      {"a song of 257 orders", kXmCountOutOfRange, [](auto& b) { PatchU16(b, tools::kXmOffsetSongLength, 257); }},
      {"257 patterns", kXmCountOutOfRange, [](auto& b) { PatchU16(b, tools::kXmOffsetPatternCount, 257); }},
      {"256 instruments", kXmCountOutOfRange, [](auto& b) { PatchU16(b, tools::kXmOffsetInstrumentCount, 256); }},
      {"a pattern of 257 rows", kXmCountOutOfRange,
       [](auto& b) { PatchU16(b, tools::kXmOffsetFirstPattern + 5, 257); }},
  };
  for (const BadFile& c : cases) {
    Player p;
    std::vector<uint8_t> bytes = tools::WriteXm(tools::DemoModule(0));
    c.damage(bytes);
    EXPECT_EQ(p.LoadBytes(bytes), c.code) << c.what;
    EXPECT_FALSE(p.reader.IsOpen()) << c.what;
    EXPECT_EQ(p.module->patterns, nullptr) << c.what;
    EXPECT_EQ(p.module->instruments, nullptr) << c.what;
    EXPECT_EQ(Driver().SlotsUsed(), 0) << c.what;
    EXPECT_EQ(p.Load(tools::DemoModule(0)), kXmLoaded) << c.what;
  }
}

TEST(XmLoad, SixteenSamplesLoadAndSeventeenAreRefused) {
  Player p;
  EXPECT_EQ(p.Load(WithSamples(16)), kXmLoaded);
  EXPECT_EQ(p.module->instruments[0]->sampleCount, 16);
  EXPECT_EQ(p.Load(WithSamples(17)), kXmCountOutOfRange);
  EXPECT_FALSE(p.reader.IsOpen());
  EXPECT_EQ(Driver().SlotsUsed(), 0);
}

TEST(XmLoad, ServiceAndFileFailures) {
  Player p;
  p.files.Put("good.xm", tools::WriteXm(xmtest::SimpleModule()));
  p.module = xm_new_module();

  EXPECT_EQ(xm_load_module("missing.xm", p.module, true, true), kXmOpenFailed);
  EXPECT_FALSE(p.reader.IsOpen());

  ASSERT_EQ(p.reader.Open("good.xm", false), XmFileHooks::kOpened);
  EXPECT_EQ(xm_load_module("good.xm", p.module, true, true), kXmFileBusy);
  EXPECT_TRUE(p.reader.IsOpen());  // not ours to close
  p.reader.Close();

  xm_set_file_hooks(nullptr);
  EXPECT_EQ(xm_load_module("good.xm", p.module, true, true), kXmMissingService);
  xm_set_file_hooks(&p.reader);
  EXPECT_EQ(xm_load_module("good.xm", p.module, true, true), kXmLoaded);
}

// Every allocation the load makes may fail: each gives code 5, an emptied module and a
// closed file, and frees every sample already uploaded.
TEST(XmLoad, EveryAllocationFailureIsReported) {
  Player p;
  p.files.Put("demo.xm", tools::WriteXm(tools::DemoModule(2)));
  p.module = xm_new_module();
  int failures = 0;
  for (int n = 0;; ++n) {
    xmtest::FailAllocationsFrom(n);
    const int result = xm_load_module("demo.xm", p.module, true, true);
    xmtest::FailAllocationsFrom(-1);
    EXPECT_FALSE(p.reader.IsOpen());
    if (result == kXmLoaded) break;
    ASSERT_EQ(result, kXmOutOfMemory) << "allocation " << n;
    EXPECT_EQ(p.module->patterns, nullptr);
    EXPECT_EQ(p.module->instruments, nullptr);
    EXPECT_EQ(Driver().SlotsUsed(), 0);
    ++failures;
  }
  EXPECT_GT(failures, 10);
  EXPECT_EQ(Driver().SlotsUsed(), SampleCount(tools::DemoModule(2)));
}

TEST(XmLoad, HeaderValuesOutsideTheirUseTakeDefaults) {
  Player p;
  std::vector<uint8_t> bytes = tools::WriteXm(xmtest::SimpleModule());
  PatchU16(bytes, tools::kXmOffsetBpm, 0);
  PatchU16(bytes, tools::kXmOffsetSpeed, 0);
  PatchU16(bytes, tools::kXmOffsetRestart, 1);  // not below the song length of 1
  PatchU16(bytes, tools::kXmOffsetFlags, 0x8000);
  ASSERT_EQ(p.LoadBytes(bytes), kXmLoaded);
  EXPECT_EQ(p.module->defaultBpm, 125);
  EXPECT_EQ(p.module->defaultSpeed, 6);
  EXPECT_EQ(p.module->restartPosition, 0);
  EXPECT_TRUE(p.module->Linear());

  PatchU16(bytes, tools::kXmOffsetBpm, 1000);
  PatchU16(bytes, tools::kXmOffsetSpeed, 300);
  ASSERT_EQ(p.LoadBytes(bytes), kXmLoaded);
  EXPECT_EQ(p.module->defaultBpm, 255);
  EXPECT_EQ(p.module->defaultSpeed, 255);
}

// Envelope counts and indices beyond the points, and loops beyond the sample, are bounded.
TEST(XmLoad, EnvelopeAndLoopBounds) {
  tools::XmModuleDef def = xmtest::SimpleModule();
  tools::XmInstrumentDef& ins = def.instruments[0];
  for (int i = 0; i < 20; ++i) ins.volumeEnvelope.points.push_back({uint16_t(i * 600), uint16_t(i * 10)});
  ins.volumeEnvelope.on = ins.volumeEnvelope.sustain = ins.volumeEnvelope.loop = true;
  ins.volumeEnvelope.sustainPoint = 15;
  ins.volumeEnvelope.loopStart = 3;
  ins.volumeEnvelope.loopEnd = 30;
  ins.panningEnvelope.points = {{0, 32}, {10, 64}};
  ins.panningEnvelope.on = ins.panningEnvelope.loop = true;
  ins.panningEnvelope.loopStart = 1;
  ins.panningEnvelope.loopEnd = 0;  // backwards
  tools::XmSampleDef loopPastEnd = tools::XmWaveSample(tools::XmWave::kSine, true, 100, 1, false);
  loopPastEnd.loop = 1;
  loopPastEnd.loopStart = 40;
  loopPastEnd.loopLength = 1000;
  tools::XmSampleDef loopOutside = loopPastEnd;
  loopOutside.loopStart = 100;
  tools::XmSampleDef emptyLoop = loopPastEnd;
  emptyLoop.loopLength = 0;
  tools::XmSampleDef empty;
  empty.loop = 1;
  empty.loopLength = 10;
  ins.samples = {ins.samples[0], loopPastEnd, loopOutside, emptyLoop, empty};
  for (int n = 0; n < 96; ++n) ins.sampleMap[n] = static_cast<uint8_t>(n % 5);

  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  const XmInstrument& got = *p.module->instruments[0];
  EXPECT_EQ(got.volumeEnvelope.Count(), 12);
  EXPECT_TRUE(got.volumeEnvelope.Has(XmEnvelope::kOn));
  EXPECT_FALSE(got.volumeEnvelope.Has(XmEnvelope::kSustain));
  EXPECT_FALSE(got.volumeEnvelope.Has(XmEnvelope::kLoop));
  EXPECT_EQ(XmEnvelope::X(got.volumeEnvelope.points[1]), 511);  // 600 ticks: 9 bits
  EXPECT_EQ(XmEnvelope::Y(got.volumeEnvelope.points[11]), 64);
  EXPECT_FALSE(got.panningEnvelope.Has(XmEnvelope::kLoop));

  const auto& u = Driver().uploads;
  ASSERT_EQ(u.size(), 4u);  // the empty sample is not uploaded
  EXPECT_EQ(u[1].loopKind, 1);
  EXPECT_EQ(u[1].loopStart, 40u);
  EXPECT_EQ(u[1].loopEnd, 100u);
  EXPECT_EQ(u[2].loopKind, 0);
  EXPECT_EQ(u[3].loopKind, 0);
  EXPECT_EQ(got.samples[4].slot, -1);
  EXPECT_EQ(Driver().Uploaded(got.samples[1].slot)->frames, 100u);

  // Every note plays through the bounded envelopes without reading outside them.
  tools::XmPatternDef& pat = def.patterns[0];
  for (int row = 0; row < 64; row += 2) pat.At(row, 0) = xmtest::Cell(uint8_t(1 + row), 1);
  pat.At(40, 0).note = 97;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  p.Start();
  p.Tick(64 * 6);
  EXPECT_EQ(Driver().log.size(), 64u * 6);
}

// Cut at every length, the module loads what is there (or is refused), never reads past the
// file and never keeps it open. A sample running past the end keeps what the file holds.
TEST(XmLoad, TruncatedFiles) {
  tools::XmModuleDef def = tools::DemoModule(3);
  def.instruments[1].samples[0].frames.resize(600, 1234);
  const std::vector<uint8_t> whole = tools::WriteXm(def);
  Player p;
  for (size_t n = 0; n <= whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
    const int result = p.LoadBytes(cut);
    // A header cut short reads zeros: no end-of-name byte, or no channels.
    ASSERT_TRUE(result == kXmLoaded || result == kXmNotAModule || result == kXmCountOutOfRange)
        << n << " bytes: " << result;
    ASSERT_FALSE(p.reader.IsOpen()) << n;
    if (result == kXmLoaded) {
      p.Start();
      p.Tick(30);
    }
  }
  EXPECT_EQ(Driver().SlotsUsed(), SampleCount(def));
}

TEST(XmLoad, ASampleRunningPastTheEndKeepsWhatTheFileHolds) {
  tools::XmModuleDef def = xmtest::SimpleModule();
  def.instruments[0].samples[0] = tools::XmWaveSample(tools::XmWave::kSaw, true, 1000, 1, false);
  std::vector<uint8_t> bytes = tools::WriteXm(def);
  bytes.resize(bytes.size() - 501);  // 250.5 frames missing: the half frame is dropped
  Player p;
  ASSERT_EQ(p.LoadBytes(bytes), kXmLoaded);
  ASSERT_EQ(Driver().uploads.size(), 1u);
  EXPECT_EQ(Driver().uploads[0].length, 749u);
  const xmtest::UploadedSample* s = Driver().Uploaded(p.module->instruments[0]->samples[0].slot);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->data.size(), 749u);
  const std::vector<int16_t>& frames = def.instruments[0].samples[0].frames;
  EXPECT_TRUE(std::equal(s->data.begin(), s->data.end(), frames.begin()));
}

// 100 slots: the samples beyond them stay silent, and freeing the module frees them all.
TEST(XmLoad, SampleSlotsRunOut) {
  tools::XmModuleDef def = xmtest::SimpleModule();
  tools::XmInstrumentDef ins = def.instruments[0];
  ins.samples.assign(16, ins.samples[0]);
  for (int n = 0; n < 96; ++n) ins.sampleMap[n] = 15;
  def.instruments.assign(7, ins);  // 112 samples
  def.patterns[0].At(0, 0) = xmtest::Cell(49, 6);
  def.patterns[0].At(0, 1) = xmtest::Cell(49, 7);
  Player p;
  ASSERT_EQ(p.Load(def), kXmLoaded);
  EXPECT_EQ(Driver().SlotsUsed(), 100);
  EXPECT_EQ(p.module->instruments[5]->samples[15].slot, 95);
  EXPECT_EQ(p.module->instruments[6]->samples[3].slot, 99);
  EXPECT_EQ(p.module->instruments[6]->samples[4].slot, -1);
  EXPECT_EQ(p.module->instruments[6]->samples[15].slot, -1);
  p.Start();
  p.Tick();
  EXPECT_TRUE(Driver().log[0][0].played);
  EXPECT_FALSE(Driver().log[0][1].played);
  xm_set_module(nullptr);
  xm_free_module(p.module);
  p.module = nullptr;
  EXPECT_EQ(Driver().SlotsUsed(), 0);
}

// Everything a load keeps of a module, as text: every cell of every pattern, and of every
// instrument its sample map, envelopes, fadeout, sample headers and decoded samples.
std::string Contents(const XmModule& m) {
  std::ostringstream out;
  for (int i = 0; i < m.patternCount; ++i) {
    out << "pattern " << i << ":";
    if (!m.patterns[i]) {
      out << " empty\n";
      continue;
    }
    XmReadCursor cursor;
    xm_reset_cursor(cursor);
    for (int row = 0; row < xm_pattern_rows(m.patterns[i]); ++row)
      for (int ch = 0; ch < m.Channels(); ++ch) {
        const XmCell c = xm_read_cell(cursor, m.patterns[i], row, ch);
        out << " " << int(c.note) << "/" << int(c.instrument) << "/" << int(c.volume) << "/"
            << int(c.effect) << "/" << int(c.parameter);
      }
    out << "\n";
  }
  for (int i = 0; i < m.instrumentCount; ++i) {
    const XmInstrument* ins = m.instruments[i];
    out << "instrument " << i << ":";
    if (!ins) {
      out << " empty\n";
      continue;
    }
    out << " map";
    for (uint8_t b : ins->sampleMap) out << " " << int(b);
    for (const XmEnvelope* e : {&ins->volumeEnvelope, &ins->panningEnvelope}) {
      out << " envelope " << int(e->countAndFlags) << " " << int(e->sustain) << " "
          << int(e->loopStart) << " " << int(e->loopEnd) << ":";
      for (uint16_t point : e->points) out << " " << point;
    }
    out << " fadeout " << ins->fadeout << "\n";
    for (int s = 0; s < ins->sampleCount; ++s) {
      const XmSampleHeader& h = ins->samples[s];
      out << "  sample " << s << ": " << int(h.relativeNote) << " " << int(h.finetune) << " "
          << int(h.volume) << " " << int(h.panning);
      if (const xmtest::UploadedSample* up = Driver().Uploaded(h.slot)) {
        out << " format " << up->formatCode << " frames " << up->frames << " loop " << up->loopStart << ":";
        for (int16_t v : up->data) out << " " << v;
      } else {
        out << " no data";
      }
      out << "\n";
    }
  }
  return out.str();
}

std::string LoadedContents(std::vector<uint8_t> bytes) {
  Player p;
  const int result = p.LoadBytes(std::move(bytes));
  return result == kXmLoaded ? Contents(*p.module) : "result " + std::to_string(result);
}

// Instruments with two samples of each width, loops of both kinds, a sample map and both
// envelopes, an empty instrument between them, and an empty pattern among written ones.
tools::XmModuleDef SizesModule() {
  tools::XmModuleDef def = xmtest::SimpleModule(3);
  def.patterns.assign(3, tools::XmPatternDef(16, 3));
  def.patterns[1].packedOverride = std::vector<uint8_t>();  // written with no cells at all
  for (int row = 0; row < 16; row += 3) {
    def.patterns[0].At(row, row % 3) = xmtest::Cell(uint8_t(40 + row), 1, 0xA, 0x0F);
    def.patterns[2].At(row, 2 - row % 3) = xmtest::Cell(uint8_t(50 + row), 3, 0x4, 0x37, 0x30);
  }
  def.orders = {0, 1, 2};
  tools::XmInstrumentDef& first = def.instruments[0];
  first.samples.push_back(tools::XmWaveSample(tools::XmWave::kSaw, true, 24, 2, false));
  for (int n = 48; n < 96; ++n) first.sampleMap[n] = 1;
  first.volumeEnvelope.points = {{0, 64}, {10, 20}, {30, 50}};
  first.volumeEnvelope.on = first.volumeEnvelope.sustain = true;
  first.volumeEnvelope.sustainPoint = 1;
  first.panningEnvelope.points = {{0, 10}, {20, 60}};
  first.panningEnvelope.on = true;
  first.fadeout = 700;
  tools::XmInstrumentDef third;
  third.samples.push_back(tools::XmWaveSample(tools::XmWave::kSine, true, 40, 1, true));
  third.samples[0].loop = 2;
  third.samples[0].volume = 40;
  third.samples[0].relativeNote = -5;
  third.samples.push_back(tools::XmWaveSample(tools::XmWave::kSquare, false, 16, 3, false));
  third.samples[1].finetune = -20;
  third.sampleMap[10] = 1;
  third.fadeout = 300;
  third.volumeEnvelope = first.volumeEnvelope;
  def.instruments.push_back(tools::XmInstrumentDef());  // no samples
  def.instruments.push_back(third);
  return def;
}

// Pattern and instrument headers of other sizes than the writer's 9 and 263 bytes: the
// file goes on where the size says, before or behind where the fields end, and fields past
// the size are not read from what follows. An instrument stripped to 33 bytes, as packers
// write it, keeps its samples and loses only its sample map, envelopes and fadeout.
TEST(XmLoad, PatternAndInstrumentHeadersAreAsLongAsTheirSizesSay) {
  const tools::XmModuleDef def = SizesModule();
  const std::vector<uint8_t> written = tools::WriteXm(def);
  const tools::XmHeaderOffsets at = tools::FindXmHeaders(written);
  ASSERT_EQ(at.patterns.size(), 3u);
  ASSERT_EQ(at.instruments.size(), 3u);
  const std::string asWritten = LoadedContents(written);
  tools::XmModuleDef bare = def;
  for (tools::XmInstrumentDef& ins : bare.instruments) {
    std::fill(std::begin(ins.sampleMap), std::end(ins.sampleMap), 0);
    ins.volumeEnvelope = ins.panningEnvelope = tools::XmEnvelopeDef();
    ins.fadeout = 0;
  }
  const std::string withoutInstrumentData = LoadedContents(tools::WriteXm(bare));
  ASSERT_NE(asWritten, withoutInstrumentData);

  // Each change made from the last header to the first, so that the offsets found hold.
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    const std::string& expected;
  } cases[] = {
      {"as written", [](std::vector<uint8_t>&) {}, asWritten},
      {"instruments stripped to 33 bytes",
       [](std::vector<uint8_t>& b) { b = tools::StripXmInstruments(b); }, withoutInstrumentData},
      {"instrument headers 40 bytes longer",
       [&](std::vector<uint8_t>& b) {
         for (size_t i = at.instruments.size(); i-- > 0;) tools::ResizeXmHeader(b, at.instruments[i], 263 + 40);
       },
       asWritten},
      {"an empty instrument's header longer, the others stripped",
       [&](std::vector<uint8_t>& b) {
         b = tools::StripXmInstruments(b);
         tools::ResizeXmHeader(b, tools::FindXmHeaders(b).instruments[1], 263);
       },
       withoutInstrumentData},
      {"pattern headers 3 bytes longer",
       [&](std::vector<uint8_t>& b) {
         for (size_t i = at.patterns.size(); i-- > 0;) tools::ResizeXmHeader(b, at.patterns[i], 12);
       },
       asWritten},
      {"an empty pattern's header without its packed size",
       [&](std::vector<uint8_t>& b) { tools::ResizeXmHeader(b, at.patterns[1], 7); }, asWritten},
      {"instruments stripped, pattern headers longer",
       [&](std::vector<uint8_t>& b) {
         b = tools::StripXmInstruments(b);
         for (size_t i = at.patterns.size(); i-- > 0;) tools::ResizeXmHeader(b, at.patterns[i], 16);
       },
       withoutInstrumentData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = written;
    c.change(bytes);
    EXPECT_EQ(LoadedContents(bytes), c.expected);
  }
}

}  // namespace
