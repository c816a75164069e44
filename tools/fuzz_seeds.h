// Seed inputs for the fuzz targets: a few small valid files per reader, written by the data
// writers, one folder per target ("<dir>/<target>/").
#pragma once

#include <string>

namespace tools {

// False when a file cannot be written.
bool WriteFuzzSeeds(const std::string& dir);

}  // namespace tools
