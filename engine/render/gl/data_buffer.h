// Vertex and index data of the renderer: DataBuffer, held in an OpenGL buffer object
// (GLHardwareBuffer) when the driver really gives one of the asked size, otherwise in
// 16-byte-aligned system memory (EmulatedBuffer). The device makes, locks and deletes
// them; the OpenGL calls run on its OpenGL thread. No graphics API here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class DataBuffer {
 public:
  explicit DataBuffer(uint32_t size) : size_(size) {}
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;
  virtual ~DataBuffer() = default;

  // The contents for reading and/or writing until Unmap; null when they cannot be had.
  virtual void* Map(bool read, bool write) = 0;
  virtual void Unmap() {}
  // Forgets the contents, so that a following write need not wait for pending draws.
  virtual void Discard() {}
  // Makes the buffer the source of the next draw; returns the address that stream
  // offsets are added to (0 for a buffer object).
  virtual uintptr_t Bind() = 0;
  // Replaces all size bytes.
  virtual void Upload(const void* data) = 0;

  uint32_t Size() const { return size_; }

  // A private block of the buffer's size for a lock from a thread other than the
  // OpenGL thread, filled from the buffer for a reading lock and handed over on unlock
  // when the lock may write. Null otherwise.
  std::unique_ptr<uint8_t[]> shadow;
  bool shadowWrites = false;

 private:
  uint32_t size_;
};

// A buffer object of the driver.
class GLHardwareBuffer final : public DataBuffer {
 public:
  // name is a buffer object already holding size bytes for target.
  GLHardwareBuffer(uint32_t name, bool indices, bool dynamic, uint32_t size)
      : DataBuffer(size), name_(name), indices_(indices), dynamic_(dynamic) {}
  ~GLHardwareBuffer() override;

  void* Map(bool read, bool write) override;
  void Unmap() override;
  void Discard() override;
  uintptr_t Bind() override;
  void Upload(const void* data) override;

  uint32_t Name() const { return name_; }
  bool HoldsIndices() const { return indices_; }

 private:
  uint32_t name_;
  bool indices_;  // element-array target, else array target
  bool dynamic_;  // dynamic draw, else static draw
};

// System memory, 16-byte aligned.
class EmulatedBuffer final : public DataBuffer {
 public:
  // Throws std::bad_alloc when there is no memory.
  explicit EmulatedBuffer(uint32_t size);
  ~EmulatedBuffer() override;

  void* Map(bool, bool) override { return data_; }
  uintptr_t Bind() override { return reinterpret_cast<uintptr_t>(data_); }
  void Upload(const void* data) override;

  uint8_t* Data() { return data_; }

 private:
  uint8_t* data_;
};

// Makes a buffer of size bytes: a buffer object when useBufferObjects is set and the
// driver reports the whole size, otherwise system memory. OpenGL thread only.
DataBuffer* CreateDataBuffer(bool useBufferObjects, bool indices, uint32_t size, bool dynamic);

namespace Oz3 {

// The buffer names last bound to the array and element-array targets (0 none), so that
// binding the same buffer again costs nothing. OpenGL thread only.
void BindBufferCached(bool indices, uint32_t name);
// Unbinds the target when the cache names a buffer there.
void UnbindBufferTarget(bool indices);
// A new context has nothing bound.
void ForgetBufferBindings();
uint32_t GetBoundBuffer(bool indices);

}  // namespace Oz3
