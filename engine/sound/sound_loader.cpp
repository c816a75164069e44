// The loader base classes: the default reads that bridge planar and interleaved data,
// the converting reads, the memory loader and the decoder factory.
#include "engine/sound/sound_loader.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/ogg_loader.h"
#include "engine/sound/sample_convert.h"
#include "engine/sound/wav_loader.h"

namespace Oz3 {
namespace {

// Conversions never allocate: chunked reads go through one scratch buffer on the stack.
constexpr int kScratchBytes = 4096;
// The planar bridges keep one pointer per channel on the stack; no playable sound comes
// near this.
constexpr int kMaxPlanarChannels = 256;

// Codes 7 and 8 have a bit size but no converter, so a known size alone is not enough to convert.
bool Convertible(int format) { return format >= 1 && format <= 6; }

}  // namespace

int GetBitsPerSample(int format) {
  switch (format) {
    case kSampleU8:
    case kSampleS8: return 8;
    case kSampleS16:
    case kSampleS16BE: return 16;
    case kSampleF32:
    case kSampleF32BE: return 32;
    case kSample4BitA:
    case kSample4BitB: return 4;
    default: return -1;
  }
}

// The division comes last, on the whole product: 3 frames of 16-bit stereo are 3 x 16 x 2 / 8 = 12
// bytes. Bits that do not fill a byte are dropped, so 3 frames of 4-bit mono count as 1.
int64_t FrameBytes(int64_t frames, int format, int channels) {
  int bits = GetBitsPerSample(format);
  if (bits <= 0 || frames <= 0 || channels <= 0) return 0;
  return frames * bits * channels / 8;
}

SoundFormat BasicSoundLoader::Format() {
  SoundFormat f;
  GetFormat(f.format, f.channels, f.rate, f.samples);
  return f;
}

// Equal formats go straight to the plain read. A target at least as wide is converted in place in
// the caller's buffer; a narrower one goes through the scratch, because the source samples would
// not fit in a buffer sized for the target.
int BasicSoundLoader::ReadInterleavedAs(void* buffer, int frames, int format) {
  SoundFormat f = Format();
  if (format == f.format) return ReadInterleaved(buffer, frames);
  if (!Convertible(format) || !Convertible(f.format) || f.channels <= 0 || frames <= 0) return 0;
  int inBits = GetBitsPerSample(f.format);
  int outBits = GetBitsPerSample(format);
  if (outBits >= inBits) {
    // The unconverted samples fill only the front of the buffer: 100 mono frames of 16-bit take
    // 200 of the 400 bytes that floats need. ConvertSamples then widens them from the last back to
    // the first.
    int got = ReadInterleaved(buffer, frames);
    if (got <= 0) return got;
    got = std::min(got, frames);
    ConvertSamples(buffer, f.format, buffer, format, static_cast<size_t>(got) * f.channels);
    return got;
  }
  // Whole source frames that fit the scratch: float stereo gives 4096 x 8 / (2 x 32) = 512. A
  // frame larger than the scratch gives 0 and is refused below, since the loop could never
  // advance.
  int chunk = kScratchBytes * 8 / (f.channels * inBits);
  if (chunk < 1) return 0;
  alignas(16) uint8_t scratch[kScratchBytes];
  auto* out = static_cast<uint8_t*>(buffer);
  int done = 0;
  while (done < frames) {
    int want = std::min(chunk, frames - done);
    int got = ReadInterleaved(scratch, want);
    // A short read does not end the loop, only an empty or failed one does. Frames converted
    // before a failure are still returned.
    if (got < 1) break;
    got = std::min(got, want);
    // The offset counts in the target format, since that is what the output holds: 512 stereo
    // frames of 16-bit put the next chunk at byte 2048.
    ConvertSamples(scratch, f.format, out + FrameBytes(done, format, f.channels), format,
                   static_cast<size_t>(got) * f.channels);
    done += got;
  }
  return done;
}

// Same choice of paths as ReadInterleavedAs, but each channel is converted on its own, with frames
// rather than frames x channels as the sample count.
int BasicSoundLoader::ReadPlanarAs(void* const* channels, int frames, int format) {
  SoundFormat f = Format();
  if (format == f.format) return ReadPlanar(channels, frames);
  if (!Convertible(format) || !Convertible(f.format) || f.channels <= 0 || frames <= 0) return 0;
  int inBits = GetBitsPerSample(f.format);
  int outBits = GetBitsPerSample(format);
  if (outBits >= inBits) {
    int got = ReadPlanar(channels, frames);
    if (got <= 0) return got;
    got = std::min(got, frames);
    for (int c = 0; c < f.channels; ++c)
      ConvertSamples(channels[c], f.format, channels[c], format, static_cast<size_t>(got));
    return got;
  }
  // The scratch is shared out evenly among the channels.
  if (f.channels > kMaxPlanarChannels) return 0;
  // Two channels get 2048 bytes each, room for 512 floats. Even at the limit of 256 channels each
  // has 16 bytes, or 4 floats.
  int region = kScratchBytes / f.channels;
  int chunk = region * 8 / inBits;
  if (chunk < 1) return 0;
  alignas(16) uint8_t scratch[kScratchBytes];
  void* parts[kMaxPlanarChannels];
  for (int c = 0; c < f.channels; ++c) parts[c] = scratch + c * region;
  int done = 0;
  while (done < frames) {
    int want = std::min(chunk, frames - done);
    int got = ReadPlanar(parts, want);
    if (got < 1) break;
    got = std::min(got, want);
    for (int c = 0; c < f.channels; ++c) {
      auto* out = static_cast<uint8_t*>(channels[c]) + FrameBytes(done, format, 1);
      ConvertSamples(parts[c], f.format, out, format, static_cast<size_t>(got));
    }
    done += got;
  }
  return done;
}

// Default for loaders that deliver interleaved data: reads chunks into the scratch and deals the
// samples out to the planes. Samples are copied bytewise, so byte order and format stay as they
// are.
int BasicSoundLoader::ReadPlanar(void* const* channels, int frames) {
  SoundFormat f = Format();
  if (f.channels <= 0 || frames <= 0) return 0;
  // With one channel both layouts are the same, so the caller's buffer is filled directly without
  // the scratch.
  if (f.channels == 1) return ReadInterleaved(channels[0], frames);
  int bits = GetBitsPerSample(f.format);
  // Samples are moved as whole bytes, which rules out the 4-bit codes and unknown formats.
  if (bits != 8 && bits != 16 && bits != 32) return 0;
  int size = bits / 8;
  int chunk = kScratchBytes * 8 / (bits * f.channels);
  if (chunk < 1) return 0;
  alignas(16) uint8_t scratch[kScratchBytes];
  int done = 0;
  while (done < frames) {
    int want = std::min(chunk, frames - done);
    int got = ReadInterleaved(scratch, want);
    if (got < 1) break;
    got = std::min(got, want);
    for (int c = 0; c < f.channels; ++c) {
      auto* out = static_cast<uint8_t*>(channels[c]) + static_cast<size_t>(done) * size;
      // Sample c of frame i lies at (i x channels + c) x size: in 16-bit stereo, frame 2 of the
      // second channel is at byte (2 x 2 + 1) x 2 = 10.
      for (int i = 0; i < got; ++i)
        std::memcpy(out + static_cast<size_t>(i) * size,
                    scratch + (static_cast<size_t>(i) * f.channels + c) * size, size);
    }
    done += got;
  }
  return done;
}

// The reverse bridge, for loaders that deliver planes: reads each channel into its own part of the
// scratch, then weaves the parts into frames.
int BasicSoundLoader::ReadInterleaved(void* buffer, int frames) {
  SoundFormat f = Format();
  if (f.channels <= 0 || frames <= 0) return 0;
  if (f.channels == 1) {
    void* one[1] = {buffer};
    return ReadPlanar(one, frames);
  }
  int bits = GetBitsPerSample(f.format);
  if (bits != 8 && bits != 16 && bits != 32) return 0;
  if (f.channels > kMaxPlanarChannels) return 0;
  int size = bits / 8;
  int chunk = kScratchBytes * 8 / (bits * f.channels);
  if (chunk < 1) return 0;
  alignas(16) uint8_t scratch[kScratchBytes];
  void* parts[kMaxPlanarChannels];
  // Each part holds one full chunk: 16-bit stereo has chunks of 1024 frames, so the parts start at
  // bytes 0 and 2048.
  for (int c = 0; c < f.channels; ++c) parts[c] = scratch + static_cast<size_t>(c) * chunk * size;
  auto* out = static_cast<uint8_t*>(buffer);
  int done = 0;
  while (done < frames) {
    int want = std::min(chunk, frames - done);
    int got = ReadPlanar(parts, want);
    if (got < 1) break;
    got = std::min(got, want);
    for (int i = 0; i < got; ++i) {
      for (int c = 0; c < f.channels; ++c)
        std::memcpy(out + (static_cast<size_t>(done + i) * f.channels + c) * size,
                    static_cast<uint8_t*>(parts[c]) + static_cast<size_t>(i) * size, size);
    }
    done += got;
  }
  return done;
}

// A negative sample count is still reported by GetFormat, but counts as nothing left to read.
MemSoundLoader::MemSoundLoader(const void* data, int format, int channels, int rate, int samples)
    : read_(static_cast<const uint8_t*>(data)),
      bits_(GetBitsPerSample(format)),
      format_(format),
      channels_(channels),
      rate_(rate),
      samples_(samples),
      remaining_(std::max(samples, 0)) {}

// Copies at most what remains and moves the read pointer on. There is no way back: reading the
// data again takes a new loader. The count from GetFormat stays the full length throughout.
int MemSoundLoader::ReadInterleaved(void* buffer, int frames) {
  int n = std::min(std::max(frames, 0), remaining_);
  if (n == 0) return 0;
  int64_t bytes = FrameBytes(n, format_, channels_);
  std::memcpy(buffer, read_, static_cast<size_t>(bytes));
  read_ += bytes;
  remaining_ -= n;
  return n;
}

int MemSoundLoader::GetFormat(int& format, int& channels, int& rate, int& samples) {
  format = format_;
  channels = channels_;
  rate = rate_;
  samples = samples_;
  return samples_;
}

SoundLoader::SoundLoader(const SoundLoader& other) : BasicSoundLoader(other) {
  if (other.file_) {
    // The copy never shares the original's file, so neither can move the other's read position or
    // delete its file. If cloning fails, the copy has no file and owns none.
    file_ = other.file_->Clone().release();
    ownsFile_ = file_ != nullptr;
  }
}

SoundLoader::~SoundLoader() {
  if (ownsFile_) delete file_;
}

// Returning the unchanged position lets a caller see that the move did not happen.
int64_t SoundLoader::Seek(int64_t) { return Tell(); }

bool SoundLoader::OpenFile(IFile* file, bool owns) {
  // The file is stored only after Open succeeds, so a failed attempt leaves the file held before
  // in place.
  if (file && Open(file)) {
    ReplaceFile(file, owns);
    return true;
  }
  if (owns) delete file;
  return false;
}

void SoundLoader::ReplaceFile(IFile* file, bool owns) {
  // Passing the file already held only updates the ownership flag; deleting it here would leave
  // file_ dangling.
  if (file_ != file && ownsFile_) delete file_;
  file_ = file;
  ownsFile_ = owns;
}

// Compares exactly four raw bytes, so magic needs no closing zero. The decoder returned has no
// file until OpenFile succeeds.
std::unique_ptr<SoundLoader> CreateSoundLoader(const uint8_t magic[4]) {
  if (std::memcmp(magic, "RIFF", 4) == 0) return std::make_unique<WAVLoader>();
  if (std::memcmp(magic, "OggS", 4) == 0) return std::make_unique<OggLoader>();
  return nullptr;
}

}  // namespace Oz3
