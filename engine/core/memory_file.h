// An IFile over bytes in memory: the seam through which tests feed readers byte arrays.
#pragma once

#include <vector>

#include "engine/core/file.h"

namespace Oz3 {

// Owns its bytes: a clone starts with a copy of them and the same position, and later writes to
// either do not show in the other.
class MemoryFile final : public IFile {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes, std::string path = "<memory>")
      : bytes_(std::move(bytes)), path_(std::move(path)) {}

  uint32_t GetCaps() const override { return kSeekable | kReadable | kWritable; }
  const std::string& GetPath() const override { return path_; }
  uint64_t Read(void* buffer, uint64_t count) override;
  uint64_t Write(const void* buffer, uint64_t count) override;
  uint64_t Tell() const override { return position_; }
  bool Seek(uint64_t position) override;
  uint64_t GetSize() override { return bytes_.size(); }
  std::unique_ptr<IFile> Clone() override;

  // A write that grows the vector can invalidate pointers taken from this reference.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::string path_;
  // May lie beyond the end of bytes_; reads there return 0.
  uint64_t position_ = 0;
};

}  // namespace Oz3
