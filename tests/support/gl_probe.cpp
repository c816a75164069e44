/*
 * Thin wrappers that query or change the OpenGL context current on the calling thread, so one must
 * be current before each call; GL errors are not checked here, and the two read-back functions
 * leave the read buffer and pack alignment changed.
 */
#include "tests/support/gl_probe.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

namespace oztest {

Pixel ReadBackPixel(int x, int y) {
  Pixel p{};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The four bytes land straight in r, g, b, a; a failed read leaves the zeros.
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
  return p;
}

std::vector<uint8_t> ReadBackRect(int x, int y, int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glReadBuffer(GL_BACK);
  // Rows must be packed without padding to fit the vector: at alignment 8, a 3-pixel row of 12
  // bytes would take 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

uint32_t MakeProbeTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  // A generated name counts as a texture for glIsTexture only once it has been bound.
  glBindTexture(GL_TEXTURE_2D, name);
  const uint8_t texel[4] = {1, 2, 3, 4};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

bool IsTexture(uint32_t name) { return glIsTexture(name) == GL_TRUE; }

void DeleteProbeTexture(uint32_t name) {
  GLuint n = name;
  glDeleteTextures(1, &n);
}

void GetViewport(int out[4]) { glGetIntegerv(GL_VIEWPORT, out); }
void GetProjectionMatrix(float out[16]) { glGetFloatv(GL_PROJECTION_MATRIX, out); }
void GetModelViewMatrix(float out[16]) { glGetFloatv(GL_MODELVIEW_MATRIX, out); }
bool IsBlendEnabled() { return glIsEnabled(GL_BLEND) == GL_TRUE; }

float GetLineWidth() {
  float width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  return width;
}

void Finish() { glFinish(); }

void GetFragmentProgramEnvironment(int index, float out[4]) {
  // An extension entry point: looked up, not linked.
  static const auto get = reinterpret_cast<PFNGLGETPROGRAMENVPARAMETERFVARBPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetProgramEnvParameterfvARB")));
  // Without the entry point, out keeps what the caller put there.
  if (get) get(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(index), out);
}

}  // namespace oztest
