// A model built from a scene file's records (everything of the load but the device): the
// records may name one another in any way, and the load builds at most its budget of the
// file's size, or refuses the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/render/scene/model.h"
#include "engine/render/scene/scene_records.h"

namespace {

// The load prints its progress line for every input: not thousands of times a second.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  QuietStdout quiet;
  // Both ways of skinning: on the CPU, and with the bone channels in the vertex layout.
  for (uint32_t caps : {0u, static_cast<uint32_t>(kCapsDeviceSkinning)}) {
    CRender::Object model;
    if (model.BuildScene("fuzz.3dn", bytes, caps) &&
        model.builtBytes > uint64_t{SceneLimits::kBuildFactor} * size)
      std::abort();
  }
  return 0;
}
