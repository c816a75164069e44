/*
 * Keeps one character per part and a closing NUL, which set moves outward as the mask grows.
 */
#include "game/part_mask.h"

namespace Brixel {

PartMask::PartMask() : chars_(kInitialSize, '0') { chars_.back() = '\0'; }

PartMask::PartMask(int part) : PartMask() {
  if (part >= 0) set(part);
}

void PartMask::set(int part) {
  if (part < 0) return;
  size_t i = static_cast<size_t>(part);
  if (i + 1 >= chars_.size()) {
    // The old NUL must become '0', or the string would end there: part 79 grows 80 characters to
    // 81.
    chars_.back() = '0';
    while (chars_.size() < i + 2) chars_.push_back('0');
    chars_.back() = '\0';
  }
  chars_[i] = '1';
}

int PartMask::firstPart() const {
  for (size_t i = 0; i + 1 < chars_.size(); ++i)
    if (chars_[i] == '1') return static_cast<int>(i);
  return -1;
}

}  // namespace Brixel
