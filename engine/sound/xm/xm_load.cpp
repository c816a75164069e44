// Loading an XM module through the player's file service: the header, the patterns
// (compacted on the way in), the instruments with their envelopes and sample headers, and
// the delta-coded sample data, which goes straight to the driver.
//
// Modules come from outside: every count and length read from the file is bounded before
// it sizes anything, and reads past the end of the file give zeros.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/sound/xm/xm_internal.h"
#include "engine/sound/xm/xm_pattern.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_sample_loader.h"

namespace {

constexpr uint8_t kEndOfName = 0x1A;
constexpr int kIdLength = 17;
constexpr int kNameLength = 20;
constexpr int kTrackerNameLength = 20;
constexpr uint64_t kHeaderBase = 60;  // the header size counts from here
constexpr uint32_t kHeaderFields = 20;  // header size to song flags and BPM, before the orders
constexpr int kInstrumentNameLength = 22;
constexpr int kSampleNameLength = 22;
constexpr int kMaxInstruments = 255;
constexpr int kEnvelopeMaxX = 0x1FF;
constexpr int kEnvelopeMaxY = 64;

// Thrown inside the loader only, and turned into its result at the edge.
struct LoadFailure {
  int code;
};

void Skip(XmFileHooks& f, uint64_t bytes) { f.Seek(f.Tell() + bytes); }

// The fields of a header that begins with its own size: the bytes the size counts behind
// the size field, up to kFields of them; fields past the size are not the header's and
// read as 0 (packers strip an instrument to its first 33 bytes). Reading it leaves the file
// at the header's end, whether that lies before or behind the fields' end.
template <size_t kFields>
class SizedHeader {
 public:
  SizedHeader(XmFileHooks& f, uint64_t start, uint32_t size) {
    const uint64_t counted = size > 4 ? size - 4 : 0;
    f.Read(bytes_, static_cast<uint32_t>(std::min<uint64_t>(counted, kFields)));
    f.Seek(start + size);
  }
  uint8_t Read8() { return at_ < kFields ? bytes_[at_++] : 0; }
  // Low part first: the two reads must not be left to the operands' unsequenced order.
  uint16_t Read16() {
    const uint16_t low = Read8();
    return static_cast<uint16_t>(low | Read8() << 8);
  }
  uint32_t Read32() {
    const uint32_t low = Read16();
    return low | static_cast<uint32_t>(Read16()) << 16;
  }
  void Skip(size_t count) { at_ += count; }

 private:
  uint8_t bytes_[kFields] = {};
  size_t at_ = 0;
};

// Behind their size fields: packing type, rows and packed size; the instrument's name, type,
// sample count, sample header size, sample map, envelopes and their points, envelope types,
// vibrato, fadeout and a reserved word.
using PatternHeader = SizedHeader<5>;
using InstrumentHeader = SizedHeader<239>;

uint64_t BytesLeft(XmFileHooks& f) {
  const uint64_t size = f.Size();
  const uint64_t at = f.Tell();
  return at < size ? size - at : 0;
}

void* AllocateCleared(size_t size, int tag) {
  void* block = xm_allocate(size, tag);
  if (!block) throw LoadFailure{kXmOutOfMemory};
  std::memset(block, 0, size);
  return block;
}

void FreePatterns(XmModule& m) {
  if (m.patterns) {
    for (int i = 0; i < m.patternCount; ++i) xm_release(m.patterns[i], kXmTagPattern);
    xm_release(static_cast<void*>(m.patterns), kXmTagPattern);
  }
  m.patterns = nullptr;
  m.patternCount = 0;
}

void FreeInstrument(XmInstrument* instrument) {
  if (!instrument) return;
  if (instrument->samples) {
    for (int s = 0; s < instrument->sampleCount; ++s) {
      const int32_t slot = instrument->samples[s].slot;
      if (slot >= 0 && gXm.driver) gXm.driver->FreeSample(slot);
    }
    xm_release(instrument->samples, kXmTagSampleHeaders);
  }
  xm_release(instrument, kXmTagInstrument);
}

void FreeInstruments(XmModule& m) {
  if (m.instruments) {
    for (int i = 0; i < m.instrumentCount; ++i) FreeInstrument(m.instruments[i]);
    xm_release(static_cast<void*>(m.instruments), kXmTagInstrument);
  }
  m.instruments = nullptr;
  m.instrumentCount = 0;
}

struct Header {
  uint16_t songLength;
  uint16_t restart;
  uint16_t channels;
  uint16_t patterns;
  uint16_t instruments;
  uint16_t flags;
  uint16_t speed;
  uint16_t bpm;
};

void ReadHeader(XmFileHooks& f, XmModule& m, Header& h) {
  Skip(f, kIdLength);  // the identification text is not compared
  f.Read(m.name, kNameLength);
  m.name[kNameLength] = 0;
  if (f.Read8() != kEndOfName) throw LoadFailure{kXmNotAModule};
  Skip(f, kTrackerNameLength + 2);  // tracker name, version
  const uint32_t headerSize = f.Read32();
  h.songLength = f.Read16();
  h.restart = f.Read16();
  h.channels = f.Read16();
  h.patterns = f.Read16();
  h.instruments = f.Read16();
  h.flags = f.Read16();
  h.speed = f.Read16();
  h.bpm = f.Read16();
  if (h.channels < 1 || h.channels > kXmMaxChannels || h.songLength > kXmOrderTableSize ||
      h.patterns > kXmMaxPatterns || h.instruments > kMaxInstruments)
    throw LoadFailure{kXmCountOutOfRange};

  m.songLength = h.songLength;
  m.restartPosition = h.restart < h.songLength ? static_cast<uint8_t>(h.restart) : 0;
  m.channelByte = static_cast<uint8_t>(((h.channels - 1) & 0x1F) | (h.flags ? XmModule::kLinear : 0));
  // A speed of 0 would make every tick a row and a BPM of 0 no tick period at all: both
  // take the format's defaults.
  m.defaultSpeed = static_cast<uint8_t>(h.speed == 0 ? 6 : std::min<int>(h.speed, 255));
  m.defaultBpm = static_cast<uint8_t>(h.bpm == 0 ? 125 : std::min<int>(h.bpm, 255));
  // The header size counts the 20 bytes of fields above and the orders: trackers that
  // keep only the orders in use write 20 + song length, so the table holds header size - 20
  // entries (the rest stay 0) and the first pattern header starts at 60 + header size,
  // which may lie before the end of a full 256-entry table.
  const uint64_t orders = std::min<uint64_t>(headerSize > kHeaderFields ? headerSize - kHeaderFields : 0,
                                             kXmOrderTableSize);
  std::memset(m.orderTable, 0, sizeof m.orderTable);
  f.Read(m.orderTable, static_cast<uint32_t>(orders));
  f.Seek(kHeaderBase + headerSize);
}

void LoadPatterns(XmFileHooks& f, XmModule& m, const Header& h, bool keep) {
  if (keep && h.patterns > 0) {
    m.patterns = static_cast<uint8_t**>(AllocateCleared(h.patterns * sizeof(uint8_t*), kXmTagPattern));
    m.patternCount = h.patterns;
  }
  std::vector<uint8_t> packed;
  for (int i = 0; i < h.patterns; ++i) {
    const uint64_t start = f.Tell();
    const uint32_t headerLength = f.Read32();
    PatternHeader header(f, start, headerLength);
    const uint8_t packing = header.Read8();
    int rows = header.Read16();
    const uint16_t packedSize = header.Read16();
    if (rows > kXmMaxRows) throw LoadFailure{kXmCountOutOfRange};
    // 0 rows wrap to 256 in the row-count byte, as other players read it too.
    if (rows == 0) rows = kXmMaxRows;
    if (keep && packedSize != 0 && packing != 1) {
      packed.resize(packedSize);
      f.Read(packed.data(), packedSize);
      const std::vector<uint8_t> stream = xm_compact_pattern(packed, rows, m.Channels());
      auto* block = static_cast<uint8_t*>(xm_allocate(stream.size(), kXmTagPattern));
      if (!block) throw LoadFailure{kXmOutOfMemory};
      std::memcpy(block, stream.data(), stream.size());
      m.patterns[i] = block;
    }
    f.Seek(start + headerLength + packedSize);
  }
}

// Points, count and flags of one envelope, bounded to what the player can index.
void ReadEnvelopePoints(InstrumentHeader& f, XmEnvelope& e) {
  for (int p = 0; p < kXmFileEnvelopePoints; ++p) {
    const int x = std::min<int>(f.Read16(), kEnvelopeMaxX);
    const int y = std::min<int>(f.Read16(), kEnvelopeMaxY);
    e.points[p] = static_cast<uint16_t>((y << 9) | x);
  }
}

void FinishEnvelope(XmEnvelope& e, int count, uint8_t type) {
  count = std::min(count, kXmFileEnvelopePoints);
  uint8_t flags = 0;
  if (count > 0) {
    if (type & 1) flags |= XmEnvelope::kOn;
    if ((type & 2) && e.sustain < count) flags |= XmEnvelope::kSustain;
    if ((type & 4) && e.loopStart <= e.loopEnd && e.loopEnd < count) flags |= XmEnvelope::kLoop;
  }
  e.countAndFlags = static_cast<uint8_t>(count | flags);
}

struct SampleData {
  uint32_t length;  // bytes in the file
  uint32_t loopStart;
  uint32_t loopLength;
  uint8_t type;
};

int SampleFormat(uint8_t type) {
  switch (type & 0x18) {
    case 0x00: return XmSampleUpload::kFormat8;
    case 0x10: return XmSampleUpload::kFormat16;
    case 0x08: return XmSampleUpload::kFormat4;
    default: return XmSampleUpload::kFormatNone;
  }
}

// Reads one sample's data and hands it to the driver; the slot, or -1.
int32_t UploadSample(XmFileHooks& f, const SampleData& d) {
  // A length running past the end of the file is cut to what the file holds.
  const uint64_t bytes = std::min<uint64_t>(d.length, BytesLeft(f));
  const int format = SampleFormat(d.type);
  uint64_t frames = bytes;
  uint64_t loopStart = d.loopStart;
  uint64_t loopLength = d.loopLength;
  if (format == XmSampleUpload::kFormat16) {
    frames /= 2;
    loopStart /= 2;
    loopLength /= 2;
  }
  // Ping-pong loops play forward; a loop outside the sample or of no length is no loop.
  int loopKind = d.type & 3;
  if (loopKind == 3) loopKind = 0;
  if (loopKind != 0 && (loopLength == 0 || loopStart >= frames)) loopKind = 0;
  const uint64_t loopEnd = loopKind ? std::min(loopStart + loopLength, frames) : 0;
  if (loopKind == 0) loopStart = 0;

  if (frames == 0) {
    Skip(f, bytes);
    return -1;
  }
  const uint64_t dataBytes = format == XmSampleUpload::kFormat4 ? (bytes + 1) / 2 : bytes;
  XMSoundLoader loader(f, format, static_cast<uint32_t>(loopKind ? loopEnd : frames), dataBytes);
  XmSampleUpload upload{format,
                        loopKind,
                        static_cast<uint32_t>(loopStart),
                        static_cast<uint32_t>(loopEnd),
                        static_cast<uint32_t>(frames),
                        &loader};
  return gXm.driver->UploadSample(upload);
}

void LoadInstrument(XmFileHooks& file, XmModule& m, int index) {
  const uint64_t start = file.Tell();
  const uint32_t headerSize = file.Read32();
  // The file stands at the sample headers from here on.
  InstrumentHeader f(file, start, headerSize);
  f.Skip(kInstrumentNameLength + 1);  // name, type
  const uint16_t sampleCount = f.Read16();
  if (sampleCount == 0) return;
  if (sampleCount > kXmMaxSamplesPerInstrument) throw LoadFailure{kXmCountOutOfRange};

  auto* ins = static_cast<XmInstrument*>(AllocateCleared(sizeof(XmInstrument), kXmTagInstrument));
  m.instruments[index] = ins;
  f.Read32();  // sample header size, not used
  for (int n = 0; n < 96; ++n)
    ins->sampleMap[n >> 1] |= static_cast<uint8_t>((f.Read8() & 0x0F) << ((n & 1) * 4));
  ReadEnvelopePoints(f, ins->volumeEnvelope);
  ReadEnvelopePoints(f, ins->panningEnvelope);
  const uint8_t volumeCount = f.Read8();
  const uint8_t panningCount = f.Read8();
  ins->volumeEnvelope.sustain = f.Read8();
  ins->volumeEnvelope.loopStart = f.Read8();
  ins->volumeEnvelope.loopEnd = f.Read8();
  ins->panningEnvelope.sustain = f.Read8();
  ins->panningEnvelope.loopStart = f.Read8();
  ins->panningEnvelope.loopEnd = f.Read8();
  FinishEnvelope(ins->volumeEnvelope, volumeCount, f.Read8());
  FinishEnvelope(ins->panningEnvelope, panningCount, f.Read8());
  ins->vibratoType = f.Read8();
  ins->vibratoSweep = f.Read8();
  ins->vibratoDepth = f.Read8();
  ins->vibratoRate = f.Read8();
  ins->fadeout = f.Read16();
  f.Read16();  // reserved

  ins->samples = static_cast<XmSampleHeader*>(
      AllocateCleared(sampleCount * sizeof(XmSampleHeader), kXmTagSampleHeaders));
  ins->sampleCount = static_cast<uint8_t>(sampleCount);
  SampleData data[kXmMaxSamplesPerInstrument];
  for (int s = 0; s < sampleCount; ++s) {
    XmSampleHeader& header = ins->samples[s];
    header.slot = -1;
    data[s].length = file.Read32();
    data[s].loopStart = file.Read32();
    data[s].loopLength = file.Read32();
    header.volume = static_cast<uint8_t>(std::min<int>(file.Read8(), 64));
    header.finetune = static_cast<int8_t>(file.Read8());
    data[s].type = file.Read8();
    header.panning = file.Read8();
    header.relativeNote = static_cast<int8_t>(file.Read8());
    file.Read8();  // reserved
    Skip(file, kSampleNameLength);
  }
  for (int s = 0; s < sampleCount; ++s) ins->samples[s].slot = UploadSample(file, data[s]);
}

void LoadInstruments(XmFileHooks& f, XmModule& m, const Header& h) {
  if (h.instruments == 0) return;
  m.instruments = static_cast<XmInstrument**>(
      AllocateCleared(h.instruments * sizeof(XmInstrument*), kXmTagInstrument));
  m.instrumentCount = static_cast<uint8_t>(h.instruments);
  for (int i = 0; i < h.instruments; ++i) LoadInstrument(f, m, i);
}

}  // namespace

int xm_load_module(const char* path, XmModule* module, bool loadPatterns, bool loadInstruments) {
  if (!gXm.file || !gXm.driver || !gXm.memory || !gXm.state || !module || !path)
    return kXmMissingService;
  XmFileHooks& f = *gXm.file;
  const int opened = f.Open(path, false);
  if (opened == XmFileHooks::kAlreadyOpen) return kXmFileBusy;
  if (opened != XmFileHooks::kOpened) return kXmOpenFailed;

  if (loadPatterns) FreePatterns(*module);
  if (loadInstruments) FreeInstruments(*module);
  int result = kXmLoaded;
  try {
    Header h{};
    ReadHeader(f, *module, h);
    if (loadPatterns || loadInstruments) LoadPatterns(f, *module, h, loadPatterns);
    if (loadInstruments) LoadInstruments(f, *module, h);
  } catch (const LoadFailure& failure) {
    result = failure.code;
  }
  if (result == kXmOutOfMemory || result == kXmCountOutOfRange) {
    FreePatterns(*module);
    FreeInstruments(*module);
  }
  f.Close();
  return result;
}

void xm_free_module(XmModule* module) {
  if (!module) return;
  FreePatterns(*module);
  FreeInstruments(*module);
  xm_release(module, kXmTagModule);
}
