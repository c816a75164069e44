// What the display tests read back from OpenGL, for the context current on the calling
// thread. The only test code that includes GL.
#pragma once

#include <cstdint>
#include <vector>

namespace oztest {

struct Pixel {
  uint8_t r, g, b, a;
};
// A pixel of the back buffer, x from the left and y from the bottom.
Pixel ReadBackPixel(int x, int y);
// A rectangle of the back buffer as RGBA bytes, rows from the bottom.
std::vector<uint8_t> ReadBackRect(int x, int y, int width, int height);
// A 1x1 texture of this context's objects; 0 when none could be made.
uint32_t MakeProbeTexture();
bool IsTexture(uint32_t name);
void DeleteProbeTexture(uint32_t name);
void GetViewport(int out[4]);
// OpenGL's own column order.
void GetProjectionMatrix(float out[16]);
void GetModelViewMatrix(float out[16]);
bool IsBlendEnabled();
float GetLineWidth();
void Finish();
// Fragment-program environment parameter index of the current context.
void GetFragmentProgramEnvironment(int index, float out[4]);

}  // namespace oztest
