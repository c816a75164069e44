// RIFF/WAVE output: plain PCM files, and files built chunk by chunk for tests that need
// odd layouts (chunks out of order, sizes that do not match the bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct WavChunk {
  WavChunk(std::string id, std::vector<uint8_t> bytes, std::optional<uint32_t> sizeField = {})
      : id(std::move(id)), bytes(std::move(bytes)), sizeField(sizeField) {}

  std::string id;                      // four characters
  std::vector<uint8_t> bytes;
  std::optional<uint32_t> sizeField;   // the size written, when it must differ from the bytes
};

// The 16 bytes of a "fmt " chunk; byte rate and block align follow from the others.
std::vector<uint8_t> WavFmtBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);
// "RIFF", the size, "WAVE" and the chunks in order, each padded to an even length.
std::vector<uint8_t> WavFile(const std::vector<WavChunk>& chunks);
// A PCM file of interleaved samples: 8-bit unsigned or 16-bit signed little-endian bytes.
std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                            const std::vector<uint8_t>& data);
std::vector<uint8_t> PcmWav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);

}  // namespace tools
