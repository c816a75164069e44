// The period and frequency arithmetic of the XM standard and its three tables.
#pragma once

#include <cstdint>

// 12 notes x 8 finetune steps + 1.
extern const uint16_t kXmAmigaPeriods[97];
// Entry i = the integer part of 8363 x 2^((4608 - i) / 768).
extern const uint32_t kXmLinearFrequencies[768];
// Entry i = the integer part of 255 x sin(pi x i / 32).
extern const uint8_t kXmVibratoSine[32];

// Period of a real note (1 the lowest) at a finetune of -128..127, in the linear or the
// Amiga table; 0 when the note lies above the table.
int32_t xm_note_period(int realNote, int finetune, bool linear);

// Frequency in Hz of a period. A period at or below 0 gives 0, and so does a period so
// large that the linear table's shift reaches 32: the caller cuts a note of 0 Hz.
uint32_t xm_period_frequency(int32_t period, bool linear);
