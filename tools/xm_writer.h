// XM modules for the tests and the demo tree: the header, patterns packed the way
// FastTracker packs them, instruments with volume and panning envelopes, and samples
// stored as the differences from one value to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Byte offsets of the header fields, for tests that break them on purpose.
inline constexpr size_t kXmOffsetEndOfName = 37;
inline constexpr size_t kXmOffsetHeaderSize = 60;
inline constexpr size_t kXmOffsetSongLength = 64;
inline constexpr size_t kXmOffsetRestart = 66;
inline constexpr size_t kXmOffsetChannels = 68;
inline constexpr size_t kXmOffsetPatternCount = 70;
inline constexpr size_t kXmOffsetInstrumentCount = 72;
inline constexpr size_t kXmOffsetFlags = 74;
inline constexpr size_t kXmOffsetSpeed = 76;
inline constexpr size_t kXmOffsetBpm = 78;
inline constexpr size_t kXmOffsetOrders = 80;
// The first pattern header follows the 276-byte header that starts at offset 60.
inline constexpr size_t kXmOffsetFirstPattern = 336;

// One cell as the file stores it: note 1-96 or 97 key off, instrument from 1, the raw
// volume-column byte, effect and parameter; 0 is "nothing" in each.
struct XmCellDef {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct XmPatternDef {
  XmPatternDef(int rows, int channels) : rows(rows), channels(channels), cells(size_t(rows) * channels) {}
  XmCellDef& At(int row, int channel) { return cells[size_t(row) * channels + channel]; }
  const XmCellDef& At(int row, int channel) const { return cells[size_t(row) * channels + channel]; }

  int rows;
  int channels;
  std::vector<XmCellDef> cells;
  uint8_t packing = 0;
  // Written in place of the packed cells when set.
  std::optional<std::vector<uint8_t>> packedOverride;
};

struct XmEnvelopeDef {
  std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value 0-64), at most 12
  bool on = false;
  bool sustain = false;
  bool loop = false;
  uint8_t sustainPoint = 0;
  uint8_t loopStart = 0;
  uint8_t loopEnd = 0;
};

enum class XmWave { kSine, kSquare, kSaw };

struct XmSampleDef {
  std::string name;
  // Values -128..127 for 8-bit samples, -32768..32767 for 16-bit ones.
  std::vector<int16_t> frames;
  bool sixteenBit = false;
  int loop = 0;  // 0 none, 1 forward, 2 ping-pong
  uint32_t loopStart = 0;  // frames
  uint32_t loopLength = 0;
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
};

// periods repeats of one wave period of periodFrames frames at nearly full scale; with
// loop set the whole sample loops forward.
XmSampleDef XmWaveSample(XmWave wave, bool sixteenBit, int periodFrames, int periods, bool loop);
// `cycles` periods of the wave in periodFrames frames, summed from its partials 1 to
// `partials` (a square has the odd ones only), so that it holds nothing above them: 16-bit,
// peaking at nearly full scale, looping. periodFrames is more than twice the partials times
// the cycles; a loop of several cycles tunes a tone between the pitches whole frames allow.
XmSampleDef XmPartialsSample(XmWave wave, int periodFrames, int partials, int cycles = 1);

struct XmInstrumentDef {
  std::string name;
  std::vector<XmSampleDef> samples;
  uint8_t sampleMap[96] = {};  // sample number of each note
  XmEnvelopeDef volumeEnvelope;
  XmEnvelopeDef panningEnvelope;
  uint16_t fadeout = 0;
};

struct XmModuleDef {
  std::string name = "brixel";
  int channels = 4;
  bool linear = true;
  int speed = 6;
  int bpm = 125;
  int restart = 0;
  std::vector<uint8_t> orders;
  // The header size field; the order table written is header size - 20 bytes long (orders,
  // then zeros). Unset: 276, the full 256-entry table. Trackers that keep only the orders
  // in use write 20 + the song length.
  std::optional<uint32_t> headerSize;
  std::vector<XmPatternDef> patterns;
  std::vector<XmInstrumentDef> instruments;
};

std::vector<uint8_t> WriteXm(const XmModuleDef& module);
// A pattern's cells as the file packs them: 0x80 plus flags and the non-zero fields, or
// all five bytes as they are when every field is set.
std::vector<uint8_t> PackXmCells(const XmPatternDef& pattern);

// A short looping tune on square, saw and sine instruments with envelopes and effects;
// variants 0 (menu) to 4 (world 4) differ in key, tempo and melody.
XmModuleDef DemoModule(int variant);
// The demo tune on 12 channels, its six and the same six an octave up, at 125 BPM: the
// module the benchmarks play.
XmModuleDef WideDemoModule(int variant);
// "Data/music/menu.xm" and "Data/music/world1.xm" to "world4.xm" below root.
bool WriteDemoMusic(const std::string& root);

}  // namespace tools
