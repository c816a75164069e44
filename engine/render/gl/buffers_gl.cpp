// Device_GL's data buffers: making, locking, filling and deleting them from any thread,
// with the OpenGL work done on the OpenGL thread through the task mailbox.
#include <cstring>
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

// Copies the buffer's contents into the shadow block of a loader thread's reading lock.
class Device_GL::DB_reader : public Device_GL::task {
 public:
  explicit DB_reader(DataBuffer& buffer) : buffer_(buffer) {}
  void Run() override {
    const void* contents = buffer_.Map(true, false);
    if (contents)
      std::memcpy(buffer_.shadow.get(), contents, buffer_.Size());
    else
      std::memset(buffer_.shadow.get(), 0, buffer_.Size());
    buffer_.Unmap();
    if (auto* object = dynamic_cast<GLHardwareBuffer*>(&buffer_))
      Oz3::UnbindBufferTarget(object->HoldsIndices());
  }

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

// One lock for both kinds of buffer: mode 0 reads, 1 reads and writes, 2 writes after
// discarding.
void* Device_GL::Lock(DataBuffer* buffer, int mode) {
  if (!buffer) return nullptr;
  if (!IsOpenGLThread() && UsesBufferObjects()) {
    // The OpenGL thread never maps a buffer for another thread: this block holds the
    // contents for a reading lock and reaches the buffer on unlock when the lock writes.
    buffer->shadow.reset(new uint8_t[buffer->Size() ? buffer->Size() : 1]);
    buffer->shadowWrites = mode != 0;
    if (mode != 2 && buffer->Size() > 0) {
      DB_reader read(*buffer);
      RunTask(&read);
    }
    return buffer->shadow.get();
  }
  if (mode == 2) buffer->Discard();
  return buffer->Map(mode != 2, mode != 0);
}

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

void* Device_GL::LockVertexBuffer(DataBuffer* buffer, int mode) { return Lock(buffer, mode); }

void* Device_GL::LockIndexBuffer(DataBuffer* buffer, int mode) { return Lock(buffer, mode); }

void Device_GL::UnlockVertexBuffer(DataBuffer* buffer) { Unlock(buffer, false); }

void Device_GL::UnlockIndexBuffer(DataBuffer* buffer) { Unlock(buffer, true); }

void Device_GL::Unlock(DataBuffer* buffer, bool indices) {
  if (!buffer) return;
  if (buffer->shadow) {
    if (buffer->shadowWrites) {
      DB_filler fill(*buffer);
      RunTask(&fill);
    }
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
