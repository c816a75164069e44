// The decoder of RIFF/WAVE files with uncompressed 8-bit or 16-bit PCM.
#pragma once

#include "engine/sound/sound_loader.h"

namespace Oz3 {

class WAVLoader final : public SoundLoader {
 public:
  WAVLoader() = default;

  // Reads raw frames, never past the end of the data chunk.
  int ReadInterleaved(void* buffer, int frames) override;
  int GetFormat(int& format, int& channels, int& rate, int& samples) override;
  // Walks the chunks up to "data"; every failure but a header under 12 bytes prints its line.
  bool Open(IFile* file) override;
  // A copy at the same position on a clone of the file.
  std::unique_ptr<SoundLoader> Clone() override;
  int64_t Tell() override;
  int64_t Seek(int64_t frame) override;

 private:
  int64_t FrameSize() const;

  int format_ = 0;    // 1 for 8-bit, 3 for 16-bit
  int channels_ = 0;
  int rate_ = 0;
  int samples_ = 0;   // frames in the data chunk, as far as the file holds them
  int64_t dataStart_ = 0;
  int64_t dataEnd_ = 0;
};

}  // namespace Oz3
