// WAV header walking and raw PCM reads. Sizes come from outside: chunk sizes are read
// unsigned, skips only ever move forward, and the data chunk is clamped to the file.
#include "engine/sound/wav_loader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/log.h"

namespace Oz3 {
namespace {

uint32_t Le32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
  // otherwise reach the sign bit of an int. Bytes 10 27 00 00 in hex give 10000.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool SkipForward(IFile* file, uint64_t distance) { return file->Seek(file->Tell() + distance); }

}  // namespace

// Format fields stay in locals until the data chunk is reached, so chunks of other kinds may stand
// before, between or after the two in any number. The loop ends only at a data chunk or a failure.
bool WAVLoader::Open(IFile* file) {
  uint8_t header[12];
  if (file->Read(header, 12) < 12) return false;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
    Log(0, "Invalid wave header (%08x %08x)", Le32(header), Le32(header + 8));
    return false;
  }
  bool fmtSeen = false;
  uint16_t tag = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  for (;;) {
    uint8_t chunk[8];
    if (file->Read(chunk, 8) < 8) {
      Log(0, "Short read on subchunk");
      return false;
    }
    uint32_t size = Le32(chunk + 4);
    // Computed in 64 bits because an odd size of 0xFFFFFFFF plus its pad byte would wrap to 0 in
    // 32.
    uint64_t padded = static_cast<uint64_t>(size) + (size & 1);  // RIFF pads odd chunks
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      if (size < 16 || file->Read(fmt, 16) < 16) {
        Log(0, "Short read on fmt subchunk");
        return false;
      }
      tag = Le16(fmt);
      channels = Le16(fmt + 2);
      rate = Le32(fmt + 4);
      bits = Le16(fmt + 14);
      // Sixteen bytes are already consumed, so an 18-byte chunk skips 2 more. The size check above
      // keeps this subtraction from going below zero.
      if (!SkipForward(file, padded - 16)) {
        Log(0, "Short read on subchunk");
        return false;
      }
      fmtSeen = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!fmtSeen) {
        Log(0, "fmt chunk not found before data chunk");
        return false;
      }
      int bytesPerSample;
      if (tag == 1 && bits == 16) {
        format_ = kSampleS16;
        bytesPerSample = 2;
      } else if (tag == 1 && bits == 8) {
        format_ = kSampleU8;
        bytesPerSample = 1;
      } else {
        // Zero marks an unsupported encoding and is caught below, before it could become a
        // divisor.
        bytesPerSample = 0;
      }
      if (bytesPerSample == 0 || channels == 0) {
        Log(0, "Only uncompressed signed 8/16 bit PCM wav files supported");
        return false;
      }
      channels_ = channels;
      rate_ = static_cast<int>(std::min<uint32_t>(rate, INT_MAX));
      dataStart_ = static_cast<int64_t>(file->Tell());
      uint64_t size64 = file->GetSize();
      // A data start at or past the end of the file counts as no bytes held, instead of wrapping
      // the unsigned subtraction.
      uint64_t held = size64 > static_cast<uint64_t>(dataStart_) ? size64 - dataStart_ : 0;
      // With 1000 bytes declared but 603 held, 16-bit stereo gives 603 / 4 = 150 frames.
      uint64_t dataSize = std::min<uint64_t>(size, held);
      uint64_t frames = dataSize / (static_cast<uint64_t>(channels) * bytesPerSample);
      samples_ = static_cast<int>(std::min<uint64_t>(frames, INT_MAX));
      // Counted from whole frames, so a trailing partial frame lies outside the range; FrameSize
      // relies on the format and channels set above.
      dataEnd_ = dataStart_ + samples_ * FrameSize();
      return true;
    } else if (!SkipForward(file, padded)) {
      Log(0, "Short read on subchunk");
      return false;
    }
  }
}

int64_t WAVLoader::FrameSize() const { return FrameBytes(1, format_, channels_); }

int WAVLoader::ReadInterleaved(void* buffer, int frames) {
  int64_t frameSize = FrameSize();
  if (!file_ || frameSize <= 0 || frames <= 0) return 0;
  int64_t position = static_cast<int64_t>(file_->Tell());
  // The file's own position is the only read cursor. With 8 bytes left before the end and 4-byte
  // frames, a request for 10 frames is cut to 2.
  int64_t left = position < dataEnd_ ? (dataEnd_ - position) / frameSize : 0;
  int64_t want = std::min<int64_t>(frames, left);
  if (want <= 0) return 0;
  uint64_t got = file_->Read(buffer, static_cast<uint64_t>(want * frameSize));
  if (got == 0) return 0;
  return static_cast<int>(static_cast<int64_t>(got) / frameSize);
}

int WAVLoader::GetFormat(int& format, int& channels, int& rate, int& samples) {
  format = format_;
  channels = channels_;
  rate = rate_;
  samples = samples_;
  return samples_;
}

std::unique_ptr<SoundLoader> WAVLoader::Clone() {
  auto copy = std::make_unique<WAVLoader>(*this);
  // A copy that lost its file could not read, so the caller gets null; StreamQueue::Enqueue then
  // adds no entry.
  if (file_ && !copy->file_) return nullptr;
  return copy;
}

int64_t WAVLoader::Tell() {
  int64_t frameSize = FrameSize();
  if (!file_ || frameSize <= 0) return 0;
  return (static_cast<int64_t>(file_->Tell()) - dataStart_) / frameSize;
}

int64_t WAVLoader::Seek(int64_t frame) {
  if (!file_) return 0;
  // The frame count itself is allowed and means the end, where the next read returns 0.
  frame = std::clamp<int64_t>(frame, 0, samples_);
  // Frame 0 is the first sample, not the start of the file: with data at byte 44 and 4-byte
  // frames, frame 10 is byte 84.
  file_->Seek(static_cast<uint64_t>(dataStart_ + frame * FrameSize()));
  return Tell();
}

}  // namespace Oz3
