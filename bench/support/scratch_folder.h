// A folder of the benchmark process's own under the temporary folder, removed at exit.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace ozbench {

// One object at namespace scope: its path lives as long as the removal needs it (a path in
// a function's static, built after the object, would be gone by then).
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem)
      : path_((std::filesystem::temp_directory_path() / (stem + std::to_string(getpid()))).string()) {}
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace ozbench
