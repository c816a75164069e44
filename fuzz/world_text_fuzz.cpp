// World text bytes through both readers: trigger animations and explosion parts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/world_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto lines = Brixel::splitTextLines(std::string(reinterpret_cast<const char*>(data), size));
  Brixel::parseTriggerAnims(lines);
  Brixel::parseExplosionColours(lines);
  return 0;
}
