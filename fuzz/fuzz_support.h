// What the fuzz targets share: a scratch folder of this process for readers that only take
// a path, and the one-time start of the library state some readers need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The scratch folder (made on first use, removed at exit), as an absolute path.
const std::string& ScratchDir();

// Writes the bytes to name in the scratch folder; the absolute path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// Makes the scratch folder the working directory for the guard's life, for readers of a
// fixed file name in the working directory.
class InScratchDir {
 public:
  InScratchDir();
  ~InScratchDir();
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

 private:
  std::string previous_;
};

}  // namespace fuzz
