// Reshaping a written XM module the way other writers shape theirs: headers of other sizes
// than the writer's own, such as the 33-byte instruments that packers leave once they have
// stripped the sample map and the envelopes. For the loader's tests and the fuzz seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

// Where a well-formed module keeps its pattern and instrument headers, in file order.
struct XmHeaderOffsets {
  std::vector<size_t> patterns;
  std::vector<size_t> instruments;
};
XmHeaderOffsets FindXmHeaders(const std::vector<uint8_t>& module);

// Gives the header at offset (a pattern's or an instrument's, which begin with their size)
// the size given: a smaller size drops the header's last bytes, a larger one adds zeros
// behind them. Offsets behind the header move by the difference.
void ResizeXmHeader(std::vector<uint8_t>& module, size_t offset, uint32_t size);

// The header size packers write for an instrument they have stripped: the size, name,
// type, sample count and sample header size, then the sample headers at once.
inline constexpr uint32_t kXmStrippedInstrumentHeaderSize = 33;
// Every instrument that has samples stripped to that size.
std::vector<uint8_t> StripXmInstruments(std::vector<uint8_t> module);

}  // namespace tools
