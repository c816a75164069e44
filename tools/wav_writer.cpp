/*
 * Builds WAV files in memory as byte vectors. PcmWav16 turns samples into bytes, PcmWav puts a
 * format chunk before them, and WavFile frames the chunks.
 */
#include "tools/wav_writer.h"

#include "tools/byte_writer.h"

namespace tools {

std::vector<uint8_t> WavFmtBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  ByteWriter w;
  // Bits round up to whole bytes: 2 channels of 12 bits take 2 * 2 = 4 bytes.
  uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  w.U16(tag);
  w.U16(channels);
  w.U32(rate);
  w.U32(rate * align);
  w.U16(align);
  w.U16(bits);
  return w.Take();
}

std::vector<uint8_t> WavFile(const std::vector<WavChunk>& chunks) {
  ByteWriter w;
  w.Text("RIFF");
  w.U32(0);
  w.Text("WAVE");
  for (const WavChunk& c : chunks) {
    w.FixedText(c.id, 4);
    w.U32(c.sizeField ? *c.sizeField : static_cast<uint32_t>(c.bytes.size()));
    w.Bytes(c.bytes.data(), c.bytes.size());
    // The chunk's own size leaves this pad byte out; the file's size counts it.
    if (c.bytes.size() & 1) w.U8(0);
  }
  // Known only now; excludes "RIFF" and this field.
  w.PatchU32(4, static_cast<uint32_t>(w.Size() - 8));
  return w.Take();
}

std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                            const std::vector<uint8_t>& data) {
  return WavFile({{"fmt ", WavFmtBytes(1, channels, rate, bits)}, {"data", data}});
}

std::vector<uint8_t> PcmWav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
  ByteWriter w;
  for (int16_t s : samples) w.I16(s);
  return PcmWav(channels, rate, 16, w.Take());
}

}  // namespace tools
