/*
 * Works out texture and render-target sizes as plain arithmetic, and keeps one process-wide name
 * for log messages. FitTexture rounds up through NextPowerOfTwo, then may reduce, and only at the
 * end picks the action by comparing with the original size.
 */
#include "engine/render/gl/texture_formats.h"

#include <cstdio>

#include "engine/render/gl/device.h"

namespace Oz3 {
namespace {
// Plain storage: the name outlives every loader, with nothing to destroy at exit.
char gLoadingName[260] = "<unknown>";
}  // namespace

uint32_t NextPowerOfTwo(uint32_t size) {
  // The loop stops at 0x80000000, where another shift would give 0 and never end. 300 gives 512.
  uint32_t p = 1;
  while (p < size && p < 0x80000000u) p <<= 1;
  return p;
}

TextureFit FitTexture(int width, int height, uint32_t flags, bool nonPowerOfTwo, bool reduce) {
  TextureFit fit;
  fit.width = width;
  fit.height = height;
  if (width <= 0 || height <= 0) return fit;
  if (!nonPowerOfTwo && !(flags & DeviceTexture::kPadToPow2)) flags |= DeviceTexture::kScaleToPow2;
  if (flags & (DeviceTexture::kScaleToPow2 | DeviceTexture::kPadToPow2)) {
    fit.width = static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(width)));
    fit.height = static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(height)));
  }
  if (reduce && !(flags & DeviceTexture::kPadToPow2) &&
      (!(flags & DeviceTexture::kNoMipmaps) || width > 1024)) {
    // Applied after rounding: 1000 x 600 becomes 1024 x 1024 and then 256 x 256. Images without
    // mipmaps are reduced only when wider than 1024.
    if (fit.width >= 512) fit.width = 256;
    if (fit.height >= 512) fit.height = 256;
  }
  if (fit.width != width || fit.height != height)
    fit.action = (flags & DeviceTexture::kPadToPow2) ? TextureFit::kPad : TextureFit::kScale;
  return fit;
}

int TargetExtentWithin(int size, int windowSize) {
  // Size 600 in a window of 768 stops at 512, since 1024 would not fit.
  int p = 1;
  while (p < size && p * 2 <= windowSize) p *= 2;
  return p;
}

void SetLoadingTextureName(const char* name) {
  std::snprintf(gLoadingName, sizeof gLoadingName, "%s", name ? name : "<unknown>");
}

void ClearLoadingTextureName() { SetLoadingTextureName(nullptr); }

const char* GetLoadingTextureName() { return gLoadingName; }

}  // namespace Oz3
