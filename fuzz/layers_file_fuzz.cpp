// Both files of a menu folder: the bytes as "layers_QV.txt" and as "paths.txt".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/layers_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the end is seen.
  std::vector<char> bytes(data, data + size);
  LayersFile file;
  file.ParseLayers(bytes.data(), bytes.size());
  for (const LayerRecord& record : file.layers) (void)file.Find(record.groupPath + "/" + record.name);
  std::vector<PathRecord> paths;
  LayersFile::ParsePaths(paths, bytes.data(), bytes.size());
  return 0;
}
