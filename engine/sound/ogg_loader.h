// The decoder of Ogg Vorbis files, through vorbisfile with callbacks over Oz3::IFile.
// Delivers 32-bit float planar frames.
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "engine/sound/sound_loader.h"

namespace Oz3 {

class OggLoader final : public SoundLoader {
 public:
  OggLoader();
  ~OggLoader() override;

  int ReadPlanar(void* const* channels, int frames) override;
  // Decodes straight into the target format, a few hundred frames at a time, with the
  // same conversion as the general path.
  int ReadInterleavedAs(void* buffer, int frames, int format) override;
  // Format 5; the sample count of the whole stream, -1 when vorbisfile cannot tell it
  // (an unseekable file).
  int GetFormat(int& format, int& channels, int& rate, int& samples) override;
  // Opens a decoder on the file (closing one already open); an unseekable file gets a
  // seek callback that refuses, so vorbisfile streams it.
  bool Open(IFile* file) override;
  // A new decoder on a clone of the file, from the start of the stream.
  std::unique_ptr<SoundLoader> Clone() override;
  int64_t Tell() override;
  // A failed rewind reopens: an unseekable file by its path through the file system.
  int64_t Seek(int64_t frame) override;

 private:
  static constexpr int kMaxPlanes = 8;

  OggLoader(const OggLoader& other);
  void Close();
  // ReadInterleavedAs into signed 16-bit, for at most kMaxPlanes channels.
  int ReadWords(void* buffer, int frames);
  // Up to `wanted` frames of the decoder's planes, holes skipped; the count, below 1 at the
  // end or on an error. `linkChannels` is the channel count of the link they came from.
  long DecodeFloats(float**& pcm, int wanted, int& linkChannels);

  ov_callbacks callbacks_;
  OggVorbis_File vf_;
  bool open_ = false;
  // Of the link the decoder opened on; later links of a chained file may differ, and
  // reads keep to these.
  int channels_ = 0;
  int rate_ = 0;
};

}  // namespace Oz3
