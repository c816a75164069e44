#include "tools/demo_tree.h"

#include <filesystem>

#include "tools/xm_writer.h"

namespace tools {

bool WriteDemoTree(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return false;
  return WriteDemoMusic(root);
}

}  // namespace tools
