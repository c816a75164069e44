// Device_GL's data buffers: making, locking, filling and deleting them from any thread,
// with the OpenGL work done on the OpenGL thread through the task mailbox.
#include <memory>

#include "engine/render/gl/data_buffer.h"
#include "engine/render/gl/device_gl.h"

class Device_GL::DB_maker : public Device_GL::task {
 public:
  DB_maker(DataBuffer*& out, bool useBufferObjects, bool indices, uint32_t size, bool dynamic)
      : out_(out), useBufferObjects_(useBufferObjects), indices_(indices), size_(size),
        dynamic_(dynamic) {}
  void Run() override { out_ = CreateDataBuffer(useBufferObjects_, indices_, size_, dynamic_); }

 private:
  DataBuffer*& out_;
  bool useBufferObjects_;
  bool indices_;
  uint32_t size_;
  bool dynamic_;
};

class Device_GL::DB_filler : public Device_GL::task {
 public:
  explicit DB_filler(DataBuffer& buffer) : buffer_(buffer) {}
  void Run() override { buffer_.Upload(buffer_.shadow.get()); }

 private:
  DataBuffer& buffer_;
};

class Device_GL::DB_killer : public Device_GL::task {
 public:
  explicit DB_killer(DataBuffer* buffer) : buffer_(buffer) {}
  void Run() override { delete buffer_; }

 private:
  DataBuffer* buffer_;
};

namespace {

// One lock for both kinds of buffer: mode 0 reads, 1 reads and writes, 2 writes after
// discarding.
void* Lock(Device_GL& device, DataBuffer* buffer, int mode) {
  if (!buffer) return nullptr;
  if (!device.IsOpenGLThread() && device.UsesBufferObjects()) {
    // The OpenGL thread never maps a buffer for another thread: this block reaches the
    // buffer on unlock.
    buffer->shadow.reset(new uint8_t[buffer->Size() ? buffer->Size() : 1]);
    return buffer->shadow.get();
  }
  if (mode == 2) buffer->Discard();
  return buffer->Map(mode != 2, mode != 0);
}

}  // namespace

DataBuffer* Device_GL::CreateVertexBuffer(uint32_t size, bool dynamic) {
  DataBuffer* buffer = nullptr;
  if (!ready_) return buffer;
  DB_maker make(buffer, useBufferObjects_, false, size, dynamic);
  RunTask(&make);
  return buffer;
}

DataBuffer* Device_GL::CreateIndexBuffer(uint32_t size, bool dynamic) {
  DataBuffer* buffer = nullptr;
  if (!ready_) return buffer;
  DB_maker make(buffer, useBufferObjects_, true, size, dynamic);
  RunTask(&make);
  return buffer;
}

void* Device_GL::LockVertexBuffer(DataBuffer* buffer, int mode) { return Lock(*this, buffer, mode); }

void* Device_GL::LockIndexBuffer(DataBuffer* buffer, int mode) { return Lock(*this, buffer, mode); }

void Device_GL::UnlockVertexBuffer(DataBuffer* buffer) { Unlock(buffer, false); }

void Device_GL::UnlockIndexBuffer(DataBuffer* buffer) { Unlock(buffer, true); }

void Device_GL::Unlock(DataBuffer* buffer, bool indices) {
  if (!buffer) return;
  if (buffer->shadow) {
    DB_filler fill(*buffer);
    RunTask(&fill);
    buffer->shadow.reset();
    return;
  }
  buffer->Unmap();
  if (useBufferObjects_) Oz3::UnbindBufferTarget(indices);
}

void Device_GL::DestroyVertexBuffer(DataBuffer* buffer) {
  if (!buffer) return;
  DB_killer kill(buffer);
  RunTask(&kill);
}

void Device_GL::DestroyIndexBuffer(DataBuffer* buffer) {
  if (!buffer) return;
  DB_killer kill(buffer);
  RunTask(&kill);
}
