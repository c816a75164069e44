// The "jpga" container split, on a copy the split may change (it clears the marker bit).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/gl/jpga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  Oz3::LooksLikeJpga(bytes.data(), bytes.size());
  Oz3::JpgaParts parts;
  if (!Oz3::SplitJpga(bytes.data(), bytes.size(), parts)) return 0;
  const uint8_t* begin = bytes.data();
  const uint8_t* end = begin + bytes.size();
  // Both parts must lie inside the block.
  if (parts.colour < begin || parts.colour + parts.colourSize > end) __builtin_trap();
  if (parts.alpha && (parts.alpha < begin || parts.alpha + parts.alphaSize > end)) __builtin_trap();
  volatile uint8_t sink = 0;
  for (size_t i = 0; i < parts.colourSize; ++i) sink = sink + parts.colour[i];
  for (size_t i = 0; parts.alpha && i < parts.alphaSize; ++i) sink = sink + parts.alpha[i];
  return 0;
}
