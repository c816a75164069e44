// Compacting XM packed cells into the player's command stream, and walking it back.
#include "engine/sound/xm/xm_pattern.h"

namespace {

// The top three bits of a stream byte choose the command; the low five carry a channel, a field
// mask or a row count less one.
constexpr uint8_t kSelectChannel = 0x00;
constexpr uint8_t kRepeatCell = 0x20;
constexpr uint8_t kNewCell = 0x40;
constexpr uint8_t kEnd = 0x60;
constexpr uint8_t kNextRow = 0x80;
constexpr uint8_t kSkipRows = 0xE0;
constexpr int kMaxSkip = 32;
constexpr int kFields = 5;
constexpr int kParameter = 4;

// "None" of each field, in field order.
constexpr uint8_t kNoValue[kFields] = {XmCell::kNone, XmCell::kNone, XmCell::kNone, XmCell::kNone, 0};

// Reads the packed bytes; past the end it gives zeros, which make empty cells.
class PackedReader {
 public:
  explicit PackedReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  uint8_t Next() { return pos_ < bytes_.size() ? bytes_[pos_++] : 0; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// One XM packed cell, normalised to the player's field values.
void ReadPackedCell(PackedReader& in, uint8_t out[kFields]) {
  uint8_t raw[kFields] = {0, 0, 0, 0, 0};
  const uint8_t b = in.Next();
  // With bit 7 set, bits 0 to 4 tell which fields follow: 0x83 0x31 0x02 is note 49, instrument 2.
  // Otherwise the byte is the note and four more follow.
  if (b & 0x80) {
    for (int f = 0; f < kFields; ++f)
      if (b & (1 << f)) raw[f] = in.Next();
  } else {
    raw[0] = b;
    for (int f = 1; f < kFields; ++f) raw[f] = in.Next();
  }
  out[0] = (raw[0] == 0 || raw[0] > XmCell::kKeyOff) ? XmCell::kNone : raw[0];
  out[1] = raw[1] == 0 ? XmCell::kNone : static_cast<uint8_t>(raw[1] - 1);
  // 0x50 becomes 0x40 and 0xFF becomes 0xEF, so no real volume collides with kNone; xm_read_cell
  // adds the 0x10 back.
  out[2] = raw[2] < 0x10 ? XmCell::kNone : static_cast<uint8_t>(raw[2] - 0x10);
  out[3] = (raw[3] == 0 && raw[4] == 0) ? XmCell::kNone : raw[3];
  out[4] = raw[4];
}

bool Present(int field, uint8_t value) { return value != kNoValue[field]; }

}  // namespace

// Rows must be 1 to 256 and channels at most kXmMaxChannels. A field equal to the channel's last
// value costs only a mask bit: note 49 with file instrument 1 on channel 0 in rows 0 and 2 gives,
// after the row byte, 0x00 0x43 49 0, then 0xE1 0x23, then 0x60.
std::vector<uint8_t> xm_compact_pattern(std::span<const uint8_t> packed, int rows, int channels) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(rows - 1));
  uint8_t previous[kXmMaxChannels][kFields];
  for (auto& p : previous)
    for (int f = 0; f < kFields; ++f) p[f] = kNoValue[f];

  PackedReader in(packed);
  int lastRow = 0;
  for (int row = 0; row < rows && !in.AtEnd(); ++row) {
    for (int ch = 0; ch < channels && !in.AtEnd(); ++ch) {
      uint8_t cell[kFields];
      ReadPackedCell(in, cell);
      uint8_t repeat = 0;
      uint8_t fresh = 0;
      for (int f = 0; f < kFields; ++f) {
        if (!Present(f, cell[f])) continue;
        if (cell[f] == previous[ch][f]) {
          repeat |= 1 << f;
        } else {
          fresh |= 1 << f;
          previous[ch][f] = cell[f];
        }
      }
      if (!repeat && !fresh) continue;

      if (row == lastRow) {
        out.push_back(kSelectChannel | ch);
      } else if (row == lastRow + 1) {
        out.push_back(kNextRow | ch);
      } else {
        // A gap of 40 becomes 0xFF for 32 rows and 0xE7 for 8. A skip puts the reader on channel
        // 0, so only other channels are then selected.
        int gap = row - lastRow;
        for (; gap > kMaxSkip; gap -= kMaxSkip) out.push_back(kSkipRows | (kMaxSkip - 1));
        out.push_back(static_cast<uint8_t>(kSkipRows | (gap - 1)));
        if (ch != 0) out.push_back(kSelectChannel | ch);
      }
      lastRow = row;
      if (repeat) out.push_back(kRepeatCell | repeat);
      if (fresh) {
        out.push_back(kNewCell | fresh);
        for (int f = 0; f < kFields; ++f)
          if (fresh & (1 << f)) out.push_back(cell[f]);
      }
    }
  }
  out.push_back(kEnd);
  return out;
}

int xm_pattern_rows(const uint8_t* pattern) {
  return pattern ? pattern[0] + 1 : kXmEmptyPatternRows;
}

// The null pattern alone makes the next read rewind and clear the field memory, even for a pattern
// at the same address.
void xm_reset_cursor(XmReadCursor& cursor) {
  cursor.pattern = nullptr;
  cursor.position = 0;
  cursor.row = 0;
  cursor.channel = 0;
  cursor.lastRow = -1;
  cursor.lastChannel = -1;
}

// Resumes where the last call stopped, so cells asked for in row and channel order take one pass
// over the stream. A null pattern gives an empty cell and leaves the cursor untouched.
XmCell xm_read_cell(XmReadCursor& c, const uint8_t* pattern, int row, int channel) {
  XmCell cell{XmCell::kNone, XmCell::kNone, 0, XmCell::kNone, 0};
  if (!pattern) return cell;

  // Asking for the same cell twice also rewinds, because its commands are already consumed.
  const bool notAfter = row < c.lastRow || (row == c.lastRow && channel <= c.lastChannel);
  if (pattern != c.pattern || notAfter) {
    c.pattern = pattern;
    c.position = 1;
    c.row = 0;
    c.channel = 0;
    for (auto& p : c.previous)
      for (int f = 0; f < kFields; ++f) p[f] = kNoValue[f];
  }
  c.lastRow = row;
  c.lastChannel = channel;

  uint8_t fields[kFields];
  for (int f = 0; f < kFields; ++f) fields[f] = kNoValue[f];
  for (;;) {
    // Standing past the wanted cell means it is complete or was empty; the position waits there
    // for a later request.
    if (c.row > row || (c.row == row && c.channel > channel)) break;
    const bool here = c.row == row && c.channel == channel;
    const uint8_t b = pattern[c.position];
    const uint8_t low = b & 0x1F;
    if (b < kRepeatCell) {
      c.channel = low;
      ++c.position;
    } else if (b < kNewCell) {
      if (here)
        for (int f = 0; f < kFields; ++f)
          if (low & (1 << f)) fields[f] = c.previous[c.channel][f];
      ++c.position;
    } else if (b < kEnd) {
      ++c.position;
      for (int f = 0; f < kFields; ++f) {
        if (!(low & (1 << f))) continue;
        const uint8_t v = pattern[c.position++];
        // Cells passed over must update this too, or a later repeat would fetch an older value.
        c.previous[c.channel][f] = v;
        if (here) fields[f] = v;
      }
    } else if (b < kNextRow) {
      // The position stays on the end byte, so later cells also come back empty.
      break;  // end of the pattern
    } else if (b < 0xA0) {
      ++c.row;
      c.channel = low;
      ++c.position;
    } else if (b < kSkipRows) {
      ++c.position;  // never written
    } else {
      c.row += low + 1;
      c.channel = 0;
      ++c.position;
    }
  }
  cell.note = fields[0];
  cell.instrument = fields[1];
  cell.volume = fields[2] == XmCell::kNone ? 0 : static_cast<uint8_t>(fields[2] + 0x10);
  cell.effect = fields[3];
  cell.parameter = fields[kParameter];
  return cell;
}
