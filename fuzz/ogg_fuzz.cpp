// The Ogg Vorbis decoder through its vorbisfile callbacks over a memory file: open, read
// up to a bounded number of frames, rewind and clone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/memory_file.h"
#include "engine/sound/ogg_loader.h"

namespace {

constexpr int kChunk = 1024;
constexpr int kMaxFrames = 48000 * 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Oz3::MemoryFile file(std::vector<uint8_t>(data, data + size), "fuzz.ogg");
  Oz3::OggLoader loader;
  if (!loader.Open(&file)) return 0;
  int format = 0, channels = 0, rate = 0, samples = 0;
  loader.GetFormat(format, channels, rate, samples);
  if (channels <= 0 || channels > 255) return 0;
  std::vector<std::vector<float>> planes(static_cast<size_t>(channels), std::vector<float>(kChunk));
  std::vector<void*> pointers;
  for (auto& p : planes) pointers.push_back(p.data());
  for (int total = 0; total < kMaxFrames;) {
    const int got = loader.ReadPlanar(pointers.data(), kChunk);
    if (got <= 0) break;
    total += got;
  }
  loader.Seek(0);
  loader.ReadPlanar(pointers.data(), kChunk);
  return 0;
}
