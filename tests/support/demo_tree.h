// The demo tree for tests that run the program on it: written once for each build of the
// writer, then copied (or linked) into each test's own folder. Writing it takes seconds of
// a sanitizer build; a copy takes a few milliseconds.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace oztest {

inline const std::string kBrixelData = std::string(OZ_BINARY_DIR) + "/bin/brixel-data";

// The shared tree, below the build folder; "" when it cannot be written. Tests running side
// by side wait for the one that writes it.
inline std::string SharedDemoTree() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto stamp = fs::last_write_time(kBrixelData, ec).time_since_epoch().count();
  const fs::path folder = fs::path(OZ_BINARY_DIR) / "tests/shell";
  const std::string tree = (folder / ("soak-demo-" + std::to_string(stamp))).string();
  if (fs::exists(tree + "/.complete", ec)) return tree;
  fs::create_directories(folder, ec);
  const int lock = ::open((folder / "soak-demo.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  if (!fs::exists(tree + "/.complete", ec)) {
    const std::string temp = tree + ".tmp" + std::to_string(getpid());
    fs::remove_all(temp, ec);
    if (std::system((kBrixelData + " demo " + temp + " > /dev/null").c_str()) == 0) {
      std::ofstream(temp + "/.complete").put('\n');
      fs::rename(temp, tree, ec);
    }
    fs::remove_all(temp, ec);
    if (!ec) {
      // Trees of an earlier writer are of no more use.
      for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("soak-demo-", 0) == 0 && e.path() != fs::path(tree))
          fs::remove_all(e.path(), ec);
      }
    }
  }
  if (lock >= 0) ::close(lock);
  return fs::exists(tree + "/.complete", ec) ? tree : "";
}

// The demo tree copied into `folder` (which may already hold files of the test's own);
// false when it could not be written or copied.
inline bool CopyDemoTree(const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string tree = SharedDemoTree();
  if (tree.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::copy(tree, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::remove(fs::path(folder) / ".complete", ec);
  return true;
}

}  // namespace oztest
