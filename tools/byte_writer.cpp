/*
 * Saves a whole buffer as one file, replacing what was there; the text variant copies its
 * characters into bytes and takes the same path, so both report failure alike.
 */
#include "tools/byte_writer.h"

#include <filesystem>
#include <fstream>

namespace tools {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tools
