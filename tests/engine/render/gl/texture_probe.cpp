/*
 * Reads state and pixels back from the current OpenGL context as plain values a test can compare,
 * with colours packed as 0xRRGGBBAA.
 */
#include "tests/engine/render/gl/texture_probe.h"

#include <GL/glew.h>

#include <vector>

namespace oztest {

// Faces 0 to 5 are +X, -X, +Y, -Y, +Z, -Z; the result is the first texel of level 0, or 0 when
// that level has no size.
uint32_t CubeFacePixel(uint32_t textureName, int face) {
  GLint size = 0;
  glBindTexture(GL_TEXTURE_CUBE_MAP, textureName);
  glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_TEXTURE_WIDTH, &size);
  if (size <= 0) return 0;
  std::vector<uint8_t> pixels(size_t(size) * size * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return uint32_t(pixels[0]) << 24 | uint32_t(pixels[1]) << 16 | uint32_t(pixels[2]) << 8 | pixels[3];
}

// A generated name counts as a texture only once it has been bound.
bool IsTextureName(uint32_t name) { return glIsTexture(name) == GL_TRUE; }
bool IsRenderBufferName(uint32_t name) { return glIsRenderbufferEXT(name) == GL_TRUE; }

// Each unit has its own array state, so the unit is selected first, and it stays selected
// afterwards.
bool TexCoordArrayEnabled(int unit) {
  glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
  return glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE;
}

const void* TexCoordArrayPointer(int unit) {
  glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
  void* pointer = nullptr;
  glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
  return pointer;
}

bool ColourArrayEnabled() { return glIsEnabled(GL_COLOR_ARRAY) == GL_TRUE; }

uint32_t BoundArrayBuffer() {
  GLint name = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &name);
  return static_cast<uint32_t>(name);
}

// y counts from the bottom row; bytes 10, 20, 30, 255 give 0x0A141EFF.
uint32_t BackBufferPixel(int x, int y) {
  uint8_t p[4] = {};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace oztest
