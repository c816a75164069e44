// What the texture and buffer display tests read back from OpenGL beyond the device's own
// answers, for the context current on the calling thread.
#pragma once

#include <cstdint>

namespace oztest {

// A pixel of level 0 of a cube-map face (0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z) at (0, 0),
// as 0xRRGGBBAA.
uint32_t CubeFacePixel(uint32_t textureName, int face);
bool IsTextureName(uint32_t name);
bool IsRenderBufferName(uint32_t name);
// The texture-coordinate array of a unit: enabled, and its pointer.
bool TexCoordArrayEnabled(int unit);
const void* TexCoordArrayPointer(int unit);
bool ColourArrayEnabled();
uint32_t BoundArrayBuffer();
// 0xRRGGBBAA of a back-buffer pixel, x from the left and y from the bottom.
uint32_t BackBufferPixel(int x, int y);

}  // namespace oztest
