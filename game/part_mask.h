// Which model parts (layers) draw a thing: a string of '0' and '1' with a NUL at its end.
#pragma once

#include <cstddef>
#include <vector>

namespace Brixel {

class PartMask {
 public:
  static constexpr int kInitialSize = 80;

  PartMask();
  // The mask of one part; part -1 selects nothing.
  explicit PartMask(int part);
  void set(int part);
  int firstPart() const;
  // The layer string handed to the model draw.
  const char* layers() const { return chars_.data(); }
  size_t size() const { return chars_.size(); }
  bool operator==(const PartMask&) const = default;

 private:
  std::vector<char> chars_;
};

}  // namespace Brixel
