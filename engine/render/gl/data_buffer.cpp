/*
 * Keeps vertex and index data either in ARB buffer objects or in aligned system memory, with
 * CreateDataBuffer choosing between them. The GL calls that map, fill or unmap act on whatever is
 * bound to a target, so each such method first binds its own name through BindBufferCached. That
 * function and UnbindBufferTarget skip the GL call when gBound already agrees, so a bind made
 * around them would leave the record wrong and a needed bind skipped.
 */
#include "engine/render/gl/data_buffer.h"

#include <GL/glew.h>

#include <cstring>
#include <new>

#include "engine/render/gl/indexed_draw.h"

namespace Oz3 {
namespace {
// Subscripted by the bool `indices`; 0 means that nothing is bound.
uint32_t gBound[2];  // array buffer, element-array buffer

GLenum Target(bool indices) { return indices ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB; }
}  // namespace

void BindBufferCached(bool indices, uint32_t name) {
  if (gBound[indices] == name) return;
  glBindBufferARB(Target(indices), name);
  gBound[indices] = name;
}

void UnbindBufferTarget(bool indices) {
  if (gBound[indices] == 0) return;
  glBindBufferARB(Target(indices), 0);
  gBound[indices] = 0;
}

// Makes no GL call: with a buffer still bound, UnbindBufferTarget would then return early and
// leave it there.
void ForgetBufferBindings() { gBound[0] = gBound[1] = 0; }

uint32_t GetBoundBuffer(bool indices) { return gBound[indices]; }

}  // namespace Oz3

namespace {
GLenum Usage(bool dynamic) { return dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB; }
GLenum Target(bool indices) { return indices ? GL_ELEMENT_ARRAY_BUFFER_ARB : GL_ARRAY_BUFFER_ARB; }
}  // namespace

GLHardwareBuffer::~GLHardwareBuffer() {
  // Names are reused by the driver: neither cache may keep naming this one.
  for (bool indices : {false, true}) {
    if (Oz3::GetBoundBuffer(indices) == name_) Oz3::UnbindBufferTarget(indices);
  }
  GLuint name = name_;
  glDeleteBuffersARB(1, &name);
  Oz3::ForgetStreamsOf(this);
}

void* GLHardwareBuffer::Map(bool read, bool write) {
  Oz3::BindBufferCached(indices_, name_);
  GLenum access = GL_WRITE_ONLY_ARB;
  if (read) access = write ? GL_READ_WRITE_ARB : GL_READ_ONLY_ARB;
  return glMapBufferARB(Target(indices_), access);
}

void GLHardwareBuffer::Unmap() {
  Oz3::BindBufferCached(indices_, name_);
  glUnmapBufferARB(Target(indices_));
}

void GLHardwareBuffer::Discard() {
  Oz3::BindBufferCached(indices_, name_);
  // Null data gives the buffer new storage of the same size with undefined contents, so draws
  // still pending can keep the old.
  glBufferDataARB(Target(indices_), Size(), nullptr, Usage(dynamic_));
}

uintptr_t GLHardwareBuffer::Bind() {
  Oz3::BindBufferCached(indices_, name_);
  // With a buffer object bound, GL takes pointer arguments as byte offsets into it, hence base 0.
  return 0;
}

void GLHardwareBuffer::Upload(const void* data) {
  Oz3::BindBufferCached(indices_, name_);
  glBufferDataARB(Target(indices_), Size(), data, Usage(dynamic_));
  Oz3::UnbindBufferTarget(indices_);
}

EmulatedBuffer::EmulatedBuffer(uint32_t size)
    : DataBuffer(size),
      data_(static_cast<uint8_t*>(::operator new(size ? size : 1, std::align_val_t{16}))) {}

EmulatedBuffer::~EmulatedBuffer() {
  Oz3::ForgetStreamsOf(this);
  ::operator delete(data_, std::align_val_t{16});
}

void EmulatedBuffer::Upload(const void* data) { std::memcpy(data_, data, Size()); }

DataBuffer* CreateDataBuffer(bool useBufferObjects, bool indices, uint32_t size, bool dynamic) {
  if (useBufferObjects) {
    // Clears errors left by earlier calls, so that the check below sees only those of this
    // allocation; the limit of 32 ends the loop if errors never stop.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    glGenBuffersARB(1, &name);
    if (name != 0) {
      Oz3::BindBufferCached(indices, name);
      glBufferDataARB(Target(indices), size, nullptr, Usage(dynamic));
      const bool failed = glGetError() != GL_NO_ERROR;
      GLint reported = 0;
      glGetBufferParameterivARB(Target(indices), GL_BUFFER_SIZE_ARB, &reported);
      if (failed) reported = 0;
      Oz3::UnbindBufferTarget(indices);
      // A driver that silently fails the allocation gets system memory instead.
      if (static_cast<uint32_t>(reported) == size && reported >= 0)
        return new GLHardwareBuffer(name, indices, dynamic, size);
      glDeleteBuffersARB(1, &name);
    }
  }
  return new EmulatedBuffer(size);
}
