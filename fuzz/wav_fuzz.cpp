// The WAV decoder on a memory file: open, read every frame in the file's format and
// converted, seek and clone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/memory_file.h"
#include "engine/sound/wav_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Oz3::MemoryFile file(std::vector<uint8_t>(data, data + size), "fuzz.wav");
  Oz3::WAVLoader loader;
  if (!loader.Open(&file)) return 0;
  int format = 0, channels = 0, rate = 0, samples = 0;
  loader.GetFormat(format, channels, rate, samples);
  if (channels <= 0 || channels > 64) return 0;
  std::vector<uint8_t> buffer(static_cast<size_t>(channels) * 4 * 512);
  // Bounded by the file: a frame takes at least one byte.
  for (size_t read = 0; read <= size;) {
    const int got = loader.ReadInterleaved(buffer.data(), 512);
    if (got <= 0) break;
    read += static_cast<size_t>(got);
  }
  loader.Seek(0);
  loader.ReadInterleavedAs(buffer.data(), 512, Oz3::kSampleF32);
  loader.Seek(samples / 2);
  std::unique_ptr<Oz3::SoundLoader> copy = loader.Clone();
  if (copy) copy->ReadInterleavedAs(buffer.data(), 512, Oz3::kSampleS16);
  return 0;
}
