// The compact pattern stream: what goes in as XM packed cells comes back cell by cell.
#include "engine/sound/xm/xm_pattern.h"

#include <gtest/gtest.h>

#include <random>

#include "tools/xm_writer.h"

namespace {

// The cell the player must read back for a cell of the file.
XmCell Expected(const tools::XmCellDef& c) {
  XmCell e;
  e.note = (c.note == 0 || c.note > 97) ? XmCell::kNone : c.note;
  e.instrument = c.instrument == 0 ? XmCell::kNone : static_cast<uint8_t>(c.instrument - 1);
  e.volume = c.volume < 0x10 ? 0 : c.volume;
  e.effect = (c.effect == 0 && c.parameter == 0) ? XmCell::kNone : c.effect;
  e.parameter = c.parameter;
  return e;
}

void ExpectCell(const XmCell& got, const XmCell& want, int row, int channel) {
  EXPECT_EQ(got.note, want.note) << row << ":" << channel;
  EXPECT_EQ(got.instrument, want.instrument) << row << ":" << channel;
  EXPECT_EQ(got.volume, want.volume) << row << ":" << channel;
  EXPECT_EQ(got.effect, want.effect) << row << ":" << channel;
  EXPECT_EQ(got.parameter, want.parameter) << row << ":" << channel;
}

// Sparse cells whose fields often repeat the channel's last values, as real patterns do,
// with values that the player drops (note 0 or above 97, volume below 0x10).
tools::XmPatternDef RandomPattern(std::mt19937& rng, int rows, int channels) {
  tools::XmPatternDef p(rows, channels);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> percent(0, 99);
  const int density = percent(rng);
  for (tools::XmCellDef& c : p.cells) {
    if (percent(rng) >= density) continue;
    auto pick = [&](uint8_t common) { return static_cast<uint8_t>(percent(rng) < 50 ? common : byte(rng)); };
    if (percent(rng) < 70) c.note = pick(49);
    if (percent(rng) < 60) c.instrument = pick(1);
    if (percent(rng) < 40) c.volume = pick(0x40);
    if (percent(rng) < 40) c.effect = pick(0x0A);
    if (percent(rng) < 40) c.parameter = pick(0x0F);
  }
  return p;
}

// Every cell in its raw five bytes, the other form the file may use.
std::vector<uint8_t> PackRaw(const tools::XmPatternDef& p) {
  std::vector<uint8_t> out;
  for (const tools::XmCellDef& c : p.cells) {
    if (c.note & 0x80) {  // a note byte with bit 7 would read as flags: pack it
      out.insert(out.end(), {0x9F, c.note, c.instrument, c.volume, c.effect, c.parameter});
    } else {
      out.insert(out.end(), {c.note, c.instrument, c.volume, c.effect, c.parameter});
    }
  }
  return out;
}

TEST(XmPattern, RandomPatternsRoundTrip) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> rowCount(1, 256);
  std::uniform_int_distribution<int> channelCount(1, 32);
  for (int round = 0; round < 120; ++round) {
    const int rows = rowCount(rng);
    const int channels = channelCount(rng);
    const tools::XmPatternDef def = RandomPattern(rng, rows, channels);
    const std::vector<uint8_t> packed = round % 2 ? PackRaw(def) : tools::PackXmCells(def);
    const std::vector<uint8_t> stream = xm_compact_pattern(packed, rows, channels);
    ASSERT_EQ(xm_pattern_rows(stream.data()), rows);
    EXPECT_EQ(stream.back(), 0x60);

    XmReadCursor cursor;
    xm_reset_cursor(cursor);
    for (int row = 0; row < rows; ++row)
      for (int ch = 0; ch < channels; ++ch)
        ExpectCell(xm_read_cell(cursor, stream.data(), row, ch), Expected(def.At(row, ch)), row, ch);

    // Out of order: a request before the last one starts the walk again.
    std::uniform_int_distribution<int> anyRow(0, rows - 1);
    std::uniform_int_distribution<int> anyChannel(0, channels - 1);
    for (int i = 0; i < 50; ++i) {
      const int row = anyRow(rng);
      const int ch = anyChannel(rng);
      ExpectCell(xm_read_cell(cursor, stream.data(), row, ch), Expected(def.At(row, ch)), row, ch);
      ExpectCell(xm_read_cell(cursor, stream.data(), row, ch), Expected(def.At(row, ch)), row, ch);
    }
    if (HasFailure()) FAIL() << "round " << round << ": " << rows << " rows, " << channels << " channels";
  }
}

TEST(XmPattern, CellsBeyondThePackedBytesAreEmpty) {
  tools::XmPatternDef def(8, 2);
  for (tools::XmCellDef& c : def.cells) c = {49, 1, 0x30, 0x0C, 0x20};
  std::vector<uint8_t> packed = tools::PackXmCells(def);
  packed.resize(5 * 3 + 2);  // three whole cells and the start of the fourth
  const std::vector<uint8_t> stream = xm_compact_pattern(packed, 8, 2);
  XmReadCursor cursor;
  xm_reset_cursor(cursor);
  for (int row = 0; row < 8; ++row) {
    for (int ch = 0; ch < 2; ++ch) {
      const XmCell cell = xm_read_cell(cursor, stream.data(), row, ch);
      const int index = row * 2 + ch;
      if (index < 3) {
        EXPECT_EQ(cell.note, 49) << index;
      } else if (index > 3) {
        EXPECT_EQ(cell.note, XmCell::kNone) << index;
        EXPECT_EQ(cell.effect, XmCell::kNone) << index;
      }
    }
  }
}

// The stream's own form: channel selects, row steps, skips of up to 32 rows, repeats.
TEST(XmPattern, StreamForm) {
  tools::XmPatternDef def(100, 3);
  def.At(0, 1) = {49, 1, 0, 0, 0};
  def.At(1, 2) = {49, 2, 0, 0, 0};
  def.At(5, 0) = {50, 0, 0, 0, 0};
  def.At(60, 0) = {50, 0, 0, 0x0F, 0};
  const std::vector<uint8_t> stream = xm_compact_pattern(tools::PackXmCells(def), 100, 3);
  const std::vector<uint8_t> expect = {
      99,                         // 100 rows
      0x01, 0x43, 49, 0,          // row 0, channel 1: new note 49 and instrument 0
      0x82, 0x43, 49, 1,          // next row, channel 2: its own first note, instrument 1
      0xE3, 0x41, 50,             // 4 rows on, channel 0: new note 50
      0xFF, 0xF6, 0x21, 0x48, 0x0F,  // 32 + 23 rows on: the note repeated, a new effect
      0x60,
  };
  EXPECT_EQ(stream, expect);
}

TEST(XmPattern, MissingPatternsReadEmptyAnd64RowsLong) {
  XmReadCursor cursor;
  xm_reset_cursor(cursor);
  const XmCell cell = xm_read_cell(cursor, nullptr, 3, 0);
  EXPECT_EQ(cell.note, XmCell::kNone);
  EXPECT_EQ(cell.instrument, XmCell::kNone);
  EXPECT_EQ(cell.volume, 0);
  EXPECT_EQ(cell.effect, XmCell::kNone);
  EXPECT_EQ(cell.parameter, 0);
  EXPECT_EQ(xm_pattern_rows(nullptr), 64);
}

}  // namespace
