#include "engine/render/gl/frame_log.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/clock.h"

namespace Oz3 {

namespace {

// The variable is read once: players never set it, and then a frame costs one test.
FILE* Log() {
  static FILE* const log = [] {
    const char* path = std::getenv(kFrameLogVariable);
    return path && *path ? std::fopen(path, "ab") : nullptr;
  }();
  return log;
}

}  // namespace

bool FrameLogging() { return Log() != nullptr; }

void LogPresentedFrame(int width, int height) {
  FILE* const log = Log();
  if (!log || width < kFrameLogStep || height < kFrameLogStep) return;

  static std::vector<uint8_t> frame, last;
  static int lastWidth = 0, lastHeight = 0;
  frame.resize(static_cast<size_t>(width) * height * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());

  const int columns = width / kFrameLogStep, rows = height / kFrameLogStep;
  std::vector<uint8_t> thin(static_cast<size_t>(columns) * rows * 3);
  for (int r = 0; r < rows; ++r) {
    // OpenGL's rows go from the bottom.
    const int y = height - 1 - (r * kFrameLogStep + kFrameLogStep / 2);
    for (int c = 0; c < columns; ++c) {
      const uint8_t* p = &frame[(static_cast<size_t>(y) * width + c * kFrameLogStep +
                                 kFrameLogStep / 2) * 4];
      uint8_t* out = &thin[(static_cast<size_t>(r) * columns + c) * 3];
      out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
  }
  FrameLogHeader header{kFrameLogMagic, static_cast<uint32_t>(width),
                        static_cast<uint32_t>(height), kFrameLogStep, 0, 0, GetMicroseconds()};
  header.same = width == lastWidth && height == lastHeight && thin == last;
  std::fwrite(&header, sizeof header, 1, log);
  if (!header.same) std::fwrite(thin.data(), 1, thin.size(), log);
  // A test may end the program at any moment: each frame is whole on disk as it goes.
  std::fflush(log);
  last.swap(thin);
  lastWidth = width, lastHeight = height;
}

}  // namespace Oz3
