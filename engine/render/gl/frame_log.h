// Every presented frame, for tests that follow what a player sees frame by frame: with
// OZ_LOG_FRAMES=FILE set, each frame is appended to FILE as it goes to the screen, thinned
// to one pixel in kFrameLogStep each way. Without the variable nothing is read or written.
#pragma once

#include <cstdint>

namespace Oz3 {

constexpr const char* kFrameLogVariable = "OZ_LOG_FRAMES";
constexpr int kFrameLogStep = 8;

// One record per frame, little-endian: the header, then (width / step) x (height / step)
// pixels as R, G, B bytes, rows top first; pixel (c, r) is the window's pixel
// (c * step + step / 2, r * step + step / 2). A frame equal to the one before it has
// `same` set and no pixels.
struct FrameLogHeader {
  uint32_t magic;  // kFrameLogMagic
  uint32_t width, height, step;
  uint32_t same;
  uint32_t reserved;
  uint64_t microseconds;  // Oz3::GetMicroseconds when presented
};
constexpr uint32_t kFrameLogMagic = 0x52464F5A;  // "ZOFR"

// Whether OZ_LOG_FRAMES named a file that opened.
bool FrameLogging();
// Called with the finished frame still in the back buffer, before the swap.
void LogPresentedFrame(int width, int height);

}  // namespace Oz3
