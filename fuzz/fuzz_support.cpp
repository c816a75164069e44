/*
 * Keeps one temporary folder per process, which the file writer fills and the guard enters. A
 * failed mkdtemp, open, write or chdir aborts, so callers get no error to check.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

const std::string& ScratchDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/oz-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
      std::perror("fuzz: mkdtemp");
      std::abort();
    }
    std::string path = made;
    // Static because the captureless exit handler cannot hold the path. Built before atexit is
    // called, it is destroyed only after the handler has run.
    static std::string removeAtExit;
    removeAtExit = path;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    return path;
  }();
  return dir;
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchDir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  // Empty input skips fwrite, yet "wb" has already truncated the file to zero bytes.
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

InScratchDir::InScratchDir() {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) std::abort();
  previous_ = cwd;
  std::free(cwd);
  if (::chdir(ScratchDir().c_str()) != 0) std::abort();
}

InScratchDir::~InScratchDir() {
  if (::chdir(previous_.c_str()) != 0) std::abort();
}

}  // namespace fuzz
