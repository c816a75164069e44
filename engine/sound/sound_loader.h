// Sound loaders: objects that tell the format of their samples and hand out frames,
// interleaved or planar, in their own sample format or converted to another. The file
// decoders (WAV, Ogg Vorbis) derive from SoundLoader; the memory loader and the module
// player's sample loader derive from BasicSoundLoader.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/file.h"

namespace Oz3 {

// Sample format codes. 7 and 8 (4-bit) have no reader, converter or hardware format.
enum SampleFormatCode : int32_t {
  kSampleU8 = 1,
  kSampleS8 = 2,
  kSampleS16 = 3,    // little-endian
  kSampleS16BE = 4,
  kSampleF32 = 5,    // little-endian, nominally -1.0 .. 1.0
  kSampleF32BE = 6,
  kSample4BitA = 7,
  kSample4BitB = 8,
};

// 8, 16, 32 or 4 bits; -1 for an unknown code.
int GetBitsPerSample(int format);
// Bytes of n frames: n x bits x channels / 8, computed on the 64-bit product; 0 for an
// unknown format or a negative count.
int64_t FrameBytes(int64_t frames, int format, int channels);

struct SoundFormat {
  int format = 0;
  int channels = 0;
  int rate = 0;
  int samples = -1;  // frames; -1 when the decoder cannot tell its length
};

// The base of every loader. A loader overrides ReadPlanar or ReadInterleaved (or both);
// the defaults of the two call each other, so a loader that overrides neither must not
// be read. Every read returns the frames delivered: fewer than asked at the end of the
// data, 0 (or less) on failure; nothing here prints.
class BasicSoundLoader {
 public:
  BasicSoundLoader() = default;
  BasicSoundLoader(const BasicSoundLoader&) = default;
  BasicSoundLoader& operator=(const BasicSoundLoader&) = delete;

  // Converting reads: one buffer per channel, or all channels of a frame together.
  virtual int ReadPlanarAs(void* const* channels, int frames, int format);
  virtual int ReadPlanar(void* const* channels, int frames);
  virtual int ReadInterleavedAs(void* buffer, int frames, int format);
  virtual int ReadInterleaved(void* buffer, int frames);
  // Fills the four fields and returns the sample count.
  virtual int GetFormat(int& format, int& channels, int& rate, int& samples) = 0;
  virtual int Reserved(int, int) { return 0; }
  virtual ~BasicSoundLoader() = default;

  SoundFormat Format();
};

// A loader over decoded samples in memory that it does not own.
class MemSoundLoader final : public BasicSoundLoader {
 public:
  MemSoundLoader(const void* data, int format, int channels, int rate, int samples);

  int ReadInterleaved(void* buffer, int frames) override;
  int GetFormat(int& format, int& channels, int& rate, int& samples) override;

 private:
  const uint8_t* read_;
  int bits_;
  int format_;
  int channels_;
  int rate_;
  int samples_;
  int remaining_;
};

// The base of the file decoders: the open file and whether the loader owns it.
class SoundLoader : public BasicSoundLoader {
 public:
  SoundLoader() = default;
  // Clones the file and owns the clone (no file: no file, not owned).
  SoundLoader(const SoundLoader& other);
  ~SoundLoader() override;

  // Reads the file's header and prepares decoding. The file is not stored here.
  virtual bool Open(IFile* file) = 0;
  // A new loader of the same kind on its own clone of the file; null when it cannot be
  // made. Where it starts decoding is the kind's choice (WAV: here, Ogg: the start).
  virtual std::unique_ptr<SoundLoader> Clone() = 0;
  // Current frame position.
  virtual int64_t Tell() = 0;
  // Moves to a frame and returns the resulting position; by default moves nothing.
  virtual int64_t Seek(int64_t frame);

  // Opens on the file; on success keeps it (owning it when owns is set), on failure
  // deletes it when owns is set.
  bool OpenFile(IFile* file, bool owns);
  IFile* GetFile() const { return file_; }

 protected:
  // Replaces the file, deleting the old one when it was owned.
  void ReplaceFile(IFile* file, bool owns);

  IFile* file_ = nullptr;
  bool ownsFile_ = false;
};

// A new, not yet opened decoder for a file whose first four bytes are given: "RIFF" a
// WAV loader, "OggS" an Ogg Vorbis loader, anything else (case-sensitive) null.
std::unique_ptr<SoundLoader> CreateSoundLoader(const uint8_t magic[4]);

}  // namespace Oz3
