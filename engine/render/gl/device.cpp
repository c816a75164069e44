// The operations every device shares.
#include "engine/render/gl/device.h"

#include <cstring>

#include "engine/render/gl/data_buffer.h"

// Widens count indices from first on to 32 bits in out, which needs room for them all, and returns
// the number of triangles, three indices each. A null out asks for the number alone; a kind other
// than 1 gives 0.
int Device::GetIndices(int kind, DataBuffer* indices, int indexBits, int first, int count,
                       uint32_t* out) {
  if (kind != 1) return 0;
  if (out && count > 0 && first >= 0) {
    const uint64_t width = indexBits == 8 ? 1 : indexBits == 16 ? 2 : 4;
    // Computed in 64 bits, so that a large first plus count cannot wrap past the check.
    if (indices && (uint64_t(first) + uint64_t(count)) * width > indices->Size()) return 0;
    const auto* data = static_cast<const uint8_t*>(LockIndexBuffer(indices, 0));
    if (!data) return 0;
    for (int i = 0; i < count; ++i) {
      const int at = first + i;
      if (indexBits == 8) {
        out[i] = data[at];
      } else if (indexBits == 16) {
        uint16_t v;
        std::memcpy(&v, data + 2 * at, sizeof v);
        out[i] = v;
      } else {
        std::memcpy(&out[i], data + 4 * at, sizeof out[i]);
      }
    }
    UnlockIndexBuffer(indices);
  }
  return count / 3;
}
