// Conversion of samples between the sample format codes 1 to 6: one rule for every pair,
// through the common scale of each code (see sample_convert.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Oz3 {

// Converts count samples of srcFormat at src into dstFormat at dst; false (nothing
// written) when either code is outside 1 to 6. src and dst may start at the same address
// (an in-place conversion): a wider target is then written from the last sample back to
// the first, so no sample is overwritten before it is read. Other overlaps are not allowed.
bool ConvertSamples(const void* src, int srcFormat, void* dst, int dstFormat, size_t count);

// Planar floats interleaved into signed 16-bit frames of `channels` samples, by the same
// rule: the same words as interleaving the floats first and converting them. A null plane
// is silence.
void InterleaveFloatsToWords(const float* const* planes, int channels, size_t frames,
                             int16_t* out);

}  // namespace Oz3
