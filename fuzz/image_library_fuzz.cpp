// The image-library bridge on image files (PNG first): decoding, then what the texture
// upload does with a decoded image: alpha from a second image, padding and scaling.
#include <cstddef>
#include <cstdint>

#include "engine/render/gl/image_library.h"

namespace {

// Decoded pictures are bounded before padding and scaling, as the texture fitting is.
constexpr int kMaxSide = 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Oz3::BuildImageLibraryMutex();
  Oz3::StartImageLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Oz3::MutexLock lock(Oz3::GetImageLibraryMutex());
  Oz3::LibraryImage image;
  if (!image.Decode(data, size)) return 0;
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0 || !image.Pixels()) __builtin_trap();
  volatile uint8_t sink = image.Pixels()[static_cast<size_t>(w) * h * 4 - 1];
  (void)sink;
  if (w > kMaxSide || h > kMaxSide) return 0;
  Oz3::LibraryImage alpha;
  if (alpha.Decode(data, size)) image.TakeAlphaFrom(alpha);
  image.Pad(w + (w & 1), h + (h & 1));
  image.Scale(w / 2 + 1, h / 2 + 1);
  return 0;
}
