// The bridge to the image library (DevIL's IL and ILU): decoding image files held in
// memory, alpha from a second image, enlarging the canvas and scaling. The library is one
// global state machine, so every call into it holds the process-wide image-library mutex.
// No library header here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/thread.h"

namespace Oz3 {

// Held around every call into the image library, on any thread.
Mutex& GetImageLibraryMutex();
void BuildImageLibraryMutex();
void DestroyImageLibraryMutex();

// Starts IL and ILU with rows top first and bilinear scaling. Each device's start-up
// calls it; calling it again is harmless.
void StartImageLibrary();

// One image of the library: after Decode, RGBA bytes with rows top first.
class LibraryImage {
 public:
  LibraryImage() = default;
  ~LibraryImage() { Release(); }
  LibraryImage(const LibraryImage&) = delete;
  LibraryImage& operator=(const LibraryImage&) = delete;

  // Decodes a PNG, JPEG, BMP, TGA or DDS file in memory, as the library tells it from its
  // bytes, up to 8192 pixels a side and 4096 x 4096 in all. False when it cannot or the file is
  // outside those bounds; the image is then empty.
  bool Decode(const void* data, size_t size);
  void Release();

  bool Valid() const { return id_ != 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The decoded pixels had an alpha channel (or were given one).
  bool HasAlpha() const { return hasAlpha_; }
  // The library reports its rows bottom first despite the pinned origin.
  bool LowerLeftOrigin() const { return lowerLeft_; }

  // Each pixel's alpha becomes the luminance of alpha at the same place. False, with
  // nothing changed, when the sizes differ.
  bool TakeAlphaFrom(LibraryImage& alpha);
  // A larger canvas with the picture at the upper left and the new area transparent
  // black.
  bool Pad(int width, int height);
  // Scaled (bilinear) to the size.
  bool Scale(int width, int height);

  // width * height * 4 bytes, valid until the image changes or goes. Read them under the
  // image-library mutex.
  const uint8_t* Pixels() const { return pixels_; }

 private:
  void Bind() const;
  void Refresh();

  uint32_t id_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  bool lowerLeft_ = false;
  const uint8_t* pixels_ = nullptr;
};

}  // namespace Oz3
