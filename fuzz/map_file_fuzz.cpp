// Map file bytes through the reader that builds the bricks.
#include <cstddef>
#include <cstdint>

#include "game/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Brixel::MapInfo info;
  Brixel::parseMapBytes(data, size, info);
  return 0;
}
