// Little-endian reads from a byte range with an error flag that stays set: a reader that
// runs out of bytes returns zeros from then on, so format readers check once at the end
// of a block instead of after every field.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace Oz3 {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  ByteReader(const void* data, size_t size)
      : bytes_(static_cast<const uint8_t*>(data), size) {}

  bool Failed() const { return failed_; }
  size_t Position() const { return pos_; }
  size_t Size() const { return bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - pos_; }
  const uint8_t* Current() const { return bytes_.data() + pos_; }

  uint8_t U8() { return Fixed<uint8_t>(); }
  uint16_t U16() { return Fixed<uint16_t>(); }
  uint32_t U32() { return Fixed<uint32_t>(); }
  uint64_t U64() { return Fixed<uint64_t>(); }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }

  // Copies n bytes out; on a short range the output is zeroed and the reader fails.
  bool Bytes(void* out, size_t n) {
    if (!Take(n)) {
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, bytes_.data() + pos_ - n, n);
    return true;
  }
  // A view of the next n bytes, or an empty one (and failure) when fewer remain.
  std::span<const uint8_t> View(size_t n) {
    if (!Take(n)) return {};
    return bytes_.subspan(pos_ - n, n);
  }
  bool Skip(size_t n) { return Take(n); }
  bool Seek(size_t position) {
    if (position > bytes_.size()) {
      failed_ = true;
      return false;
    }
    pos_ = position;
    return true;
  }
  void Fail() { failed_ = true; }

 private:
  bool Take(size_t n) {
    if (failed_ || n > Remaining()) {
      failed_ = true;
      return false;
    }
    pos_ += n;
    return true;
  }
  template <class T>
  T Fixed() {
    T value = 0;
    if (!Take(sizeof(T))) return 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      value |= static_cast<T>(static_cast<T>(bytes_[pos_ - sizeof(T) + i]) << (8 * i));
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace Oz3
