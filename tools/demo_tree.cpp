#include "tools/demo_tree.h"

#include <filesystem>

#include "tools/font_writer.h"
#include "tools/xm_writer.h"

namespace tools {

bool WriteDemoTree(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return false;
  const std::string base = root + "/";
  bool ok = true;
  // The global font: the lower-case "data" folder, apart from the capitalised "Data" tree.
  ok = WriteFont(base + "data/font.png", base + "data/font.data", FontForm::kText) && ok;
  ok = WriteDemoMusic(root) && ok;
  return ok;
}

}  // namespace tools
