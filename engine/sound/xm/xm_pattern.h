// Patterns in the player's own compact form: a command stream that a row-by-row reader
// walks in one pass, built from the XM file's packed cells.
//
// Byte 0 is the row count - 1; then one command byte each, with data:
//   0x00-0x1F  select channel (low 5 bits) in the current row
//   0x20-0x3F  a cell repeating the channel's previous values for the flagged fields
//   0x40-0x5F  a cell with new values for the flagged fields, one data byte each
//   0x60-0x7F  end of the pattern
//   0x80-0x9F  next row, select channel (low 5 bits)
//   0xE0-0xFF  skip (low 5 bits) + 1 rows, channel 0
// Field bits: 0 note, 1 instrument, 2 volume (column byte - 0x10), 3 effect, 4 parameter.
// The previous values start as "none" at the start of every pattern.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/sound/xm/xm_module.h"

// The stream of a pattern of rows (1-256) by channels (1-32) read from the XM packed cells;
// cells beyond the packed bytes are empty.
std::vector<uint8_t> xm_compact_pattern(std::span<const uint8_t> packed, int rows, int channels);

// The first byte + 1, or 64 for a missing pattern.
int xm_pattern_rows(const uint8_t* pattern);

// Forgets the pattern, so the next read starts from its beginning.
void xm_reset_cursor(XmReadCursor& cursor);

// The cell at (row, channel) of a compacted pattern, or an empty cell for a missing one. A
// request not after the previous one restarts the walk from the beginning of the pattern,
// so requests in row order cost one pass over the stream.
XmCell xm_read_cell(XmReadCursor& cursor, const uint8_t* pattern, int row, int channel);
