#include "tools/demo_tree.h"

#include <filesystem>

namespace tools {

bool WriteDemoTree(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  return !ec;
}

}  // namespace tools
