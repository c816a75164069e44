// The module player's data: a loaded module with its compacted patterns, instruments and
// sample headers, and the one player state with its channel records. Plain structs: the
// player allocates them through its memory service and clears them with zeros.
#pragma once

#include <cstdint>

inline constexpr int kXmMaxChannels = 32;
inline constexpr int kXmMaxSamplesPerInstrument = 16;
inline constexpr int kXmEnvelopePoints = 24;
// The file supplies the first 12 points of an envelope.
inline constexpr int kXmFileEnvelopePoints = 12;
inline constexpr int kXmOrderTableSize = 256;
inline constexpr int kXmMaxPatterns = 256;
inline constexpr int kXmMaxRows = 256;
// Rows of an empty pattern, or of a pattern number beyond the pattern count.
inline constexpr int kXmEmptyPatternRows = 64;

// One cell of a pattern as the player reads it.
struct XmCell {
  static constexpr uint8_t kNone = 0xFF;  // note, instrument and effect
  static constexpr uint8_t kKeyOff = 97;

  uint8_t note;        // 1-96, 97 key off, kNone
  uint8_t instrument;  // 0-based, kNone
  uint8_t volume;      // the XM volume-column byte, 0 for none
  uint8_t effect;      // kNone for none
  uint8_t parameter;
};

struct XmEnvelope {
  static constexpr uint8_t kOn = 0x80;
  static constexpr uint8_t kSustain = 0x20;
  static constexpr uint8_t kLoop = 0x40;
  static constexpr uint8_t kCountMask = 0x1F;

  uint16_t points[kXmEnvelopePoints];  // (y << 9) | x: x the tick 0-511, y the value 0-64
  uint8_t countAndFlags;
  uint8_t sustain;
  uint8_t loopStart;
  uint8_t loopEnd;

  int Count() const { return countAndFlags & kCountMask; }
  bool Has(uint8_t flag) const { return (countAndFlags & flag) != 0; }
  static int X(uint16_t point) { return point & 0x1FF; }
  static int Y(uint16_t point) { return point >> 9; }
};

struct XmSampleHeader {
  int32_t slot;  // driver slot, -1 without data or when the upload failed
  int8_t relativeNote;
  int8_t finetune;
  uint8_t volume;  // 0-64
  uint8_t panning;
};

struct XmInstrument {
  XmEnvelope volumeEnvelope;
  XmEnvelope panningEnvelope;
  // Read and not used.
  uint32_t vibratoType;
  uint8_t vibratoSweep;
  uint8_t vibratoDepth;
  uint8_t vibratoRate;
  uint16_t fadeout;
  // 96 sample numbers of 4 bits, the even note in the low nibble.
  uint8_t sampleMap[48];
  XmSampleHeader* samples;
  uint8_t sampleCount;

  int SampleForNote(int note) const {
    int i = note - 1;
    return (sampleMap[i >> 1] >> ((i & 1) * 4)) & 0x0F;
  }
};

struct XmModule {
  char name[21];
  uint8_t restartPosition;
  // 0-256: one wider than the file's byte so that a full order table fits.
  uint16_t songLength;
  uint8_t channelByte;  // bits 0-4: channels - 1; bit 7: linear frequency table
  uint16_t patternCount;  // 0-256, wider for the same reason
  uint8_t instrumentCount;
  uint8_t defaultBpm;
  uint8_t defaultSpeed;
  uint8_t** patterns;          // compacted; null entries are empty patterns
  XmInstrument** instruments;  // null entries are empty instruments
  uint8_t orderTable[kXmOrderTableSize];

  static constexpr uint8_t kLinear = 0x80;
  int Channels() const { return (channelByte & 0x1F) + 1; }
  bool Linear() const { return (channelByte & kLinear) != 0; }
};

struct XmEnvelopeState {
  int16_t tick;
  uint8_t point;
  uint8_t value;
  uint8_t finished;
};

struct XmChannel {
  XmEnvelopeState volumeEnvelope;
  XmEnvelopeState panningEnvelope;
  const XmInstrument* instrument;
  const XmSampleHeader* sample;
  int32_t period;
  int32_t previousPeriod;
  int32_t periodOffset;  // arpeggio and vibrato of this tick
  int32_t portamentoTarget;
  uint8_t lastNote;
  uint8_t lastInstrument;
  uint8_t effect;
  uint8_t parameter;
  uint8_t active;
  uint8_t keyReleased;
  uint8_t volume;   // 0-64
  uint8_t panning;  // 0-255
  uint8_t sampleNumber;
  uint8_t newNote;
  uint8_t triggerPending;
  uint32_t sampleOffset;
  int16_t tremoloDelta;
  uint16_t fadeVolume;
  int16_t realNote;  // note + relative note
  int8_t finetune;
  uint8_t noteDelay;
  // Effect memories.
  uint8_t portamentoUp;
  uint8_t portamentoDown;
  uint8_t tonePortamentoSpeed;
  int8_t vibratoPosition;
  uint8_t vibratoSpeed;
  uint8_t vibratoDepth;
  uint8_t vibratoWaveform;
  int8_t tremoloPosition;
  uint8_t tremoloSpeed;
  uint8_t tremoloDepth;
  uint8_t tremoloWaveform;
  uint8_t volumeSlide;
  uint8_t finePortamentoUp;
  uint8_t finePortamentoDown;
  uint8_t fineVolumeUp;
  uint8_t fineVolumeDown;
  uint8_t globalVolumeSlide;
  uint8_t panningSlide;
};

// Where the cell reader stands in the current compacted pattern.
struct XmReadCursor {
  const uint8_t* pattern;
  uint32_t position;
  uint16_t row;
  uint8_t channel;
  int32_t lastRow;  // -1 before the first request
  int32_t lastChannel;
  uint8_t previous[kXmMaxChannels][5];
};

struct XmPlayerState {
  XmChannel channels[kXmMaxChannels];
  const XmModule* module;
  // 16 bits where the file's speed is a byte: speed + pattern delay can reach 270 ticks.
  uint16_t tick;
  uint8_t speed;
  uint8_t bpm;
  uint8_t globalVolume;  // 0-64
  uint16_t order;
  uint16_t row;
  uint16_t pattern;
  uint16_t patternDelay;  // ticks
  uint8_t jumpPending;
  uint16_t jumpOrder;
  uint16_t breakRow;
  uint8_t playing;
  // The order and row being played: the row counter already points at the next one.
  uint16_t playedOrder;
  uint16_t playedRow;
  XmReadCursor cursor;
};
