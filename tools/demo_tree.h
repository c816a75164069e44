// The demo data tree the game runs on: every file the game reads, written by the writers.
#pragma once

#include <string>

namespace tools {

// Writes the tree below root; false when any file could not be written.
bool WriteDemoTree(const std::string& root);

}  // namespace tools
