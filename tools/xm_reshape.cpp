/*
 * Finds the headers of an XM module by walking the sizes stored in it, and resizes them in place.
 * StripXmInstruments takes the offsets from FindXmHeaders and passes them to ResizeXmHeader.
 */
#include "tools/xm_reshape.h"

namespace tools {
namespace {

constexpr size_t kHeaderSizeAt = 60;
constexpr size_t kPatternCountAt = 70;
constexpr size_t kInstrumentCountAt = 72;
constexpr size_t kPatternPackedSizeAt = 7;
constexpr size_t kInstrumentSampleCountAt = 27;
constexpr size_t kSampleHeaderSize = 40;

// Little-endian; 0 past the end.
uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
  return v;
}

}  // namespace

XmHeaderOffsets FindXmHeaders(const std::vector<uint8_t>& module) {
  XmHeaderOffsets found;
  size_t at = kHeaderSizeAt + Get(module, kHeaderSizeAt, 4);
  for (uint32_t p = Get(module, kPatternCountAt, 2); p > 0 && at < module.size(); --p) {
    found.patterns.push_back(at);
    at += Get(module, at, 4) + Get(module, at + kPatternPackedSizeAt, 2);
  }
  for (uint32_t i = Get(module, kInstrumentCountAt, 2); i > 0 && at < module.size(); --i) {
    found.instruments.push_back(at);
    // Read before at moves past the header that holds the count.
    const uint32_t samples = Get(module, at + kInstrumentSampleCountAt, 2);
    at += Get(module, at, 4);
    size_t data = 0;
    // The sample headers stand together ahead of the sample data: two samples of 100 and 50 bytes
    // advance at by 2 * 40 + 150 = 230.
    for (uint32_t s = 0; s < samples; ++s) data += Get(module, at + s * kSampleHeaderSize, 4);
    at += samples * kSampleHeaderSize + data;
  }
  return found;
}

void ResizeXmHeader(std::vector<uint8_t>& module, size_t offset, uint32_t size) {
  // Read before the new size overwrites it; the old header must lie wholly within the module.
  // Going from 263 to 33 erases bytes 33 to 262 of the header.
  const uint32_t old = Get(module, offset, 4);
  for (int i = 0; i < 4; ++i) module[offset + i] = static_cast<uint8_t>(size >> (8 * i));
  const auto from = module.begin() + static_cast<std::ptrdiff_t>(offset);
  if (size < old)
    module.erase(from + size, from + old);
  else
    module.insert(from + old, size - old, 0);
}

// Instruments without samples are left alone, as a 29-byte header would grow to 33.
std::vector<uint8_t> StripXmInstruments(std::vector<uint8_t> module) {
  const std::vector<size_t> instruments = FindXmHeaders(module).instruments;
  // From the last: the offsets of the earlier ones stay.
  for (size_t i = instruments.size(); i-- > 0;)
    if (Get(module, instruments[i] + kInstrumentSampleCountAt, 2) > 0)
      ResizeXmHeader(module, instruments[i], kXmStrippedInstrumentHeaderSize);
  return module;
}

}  // namespace tools
