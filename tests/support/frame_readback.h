// What the last drawn frame shows, for display tests: where a scene point landed through the
// frame's camera, and the whole frame as a picture to keep as a screenshot.
#pragma once

#include <cstdint>

#include "engine/render/render.h"
#include "tests/support/gl_probe.h"
#include "tools/image_writer.h"

namespace oztest {

// The window position (x from the left, y from the top, in pixels of a width x height view)
// of a scene point through the camera the render facade was last given; false when the
// point lies behind the eye.
inline bool ProjectThroughCamera(float x, float y, float z, int width, int height, float& windowX,
                                 float& windowY) {
  const Oz3::Render& render = Oz3::GetRender();
  const float* v = render.GetView();
  float e[3];
  for (int r = 0; r < 3; ++r) e[r] = v[4 * r] * x + v[4 * r + 1] * y + v[4 * r + 2] * z + v[4 * r + 3];
  const float* p = render.GetProjection().m;
  float c[4];
  for (int r = 0; r < 4; ++r) c[r] = p[4 * r] * e[0] + p[4 * r + 1] * e[1] + p[4 * r + 2] * e[2] + p[4 * r + 3];
  if (c[3] <= 0) return false;
  windowX = (c[0] / c[3] + 1) / 2 * static_cast<float>(width);
  windowY = (1 - c[1] / c[3]) / 2 * static_cast<float>(height);
  return true;
}

// The back buffer read back, top row first.
inline tools::Picture ReadBackPicture(int width, int height) {
  tools::Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Pixel p = ReadBackPixel(x, height - 1 - y);
      picture.Set(x, y, (uint32_t(p.r) << 24) | (uint32_t(p.g) << 16) | (uint32_t(p.b) << 8) | 0xFF);
    }
  return picture;
}

}  // namespace oztest
