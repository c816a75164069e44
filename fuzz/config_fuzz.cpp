// The options file "config.bin": the record's loader by path, and the start-up hand-over
// that reads it from the working directory.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "options/config.h"

namespace {

class NullSink final : public StartupSink {
 public:
  void SetMusicVolume(float) override {}
  void SetSfxVolume(float) override {}
  void SetVirtualScreenSize(int, int) override {}
  void SetVideoMode(int, int, bool) override {}
  void SetDisplayMode(int, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteScratchFile(ConfigManager::kFileName, data, size);
  ConfigManager manager;
  manager.load(path);
  BrixelConfig record;
  record.deserialize(data, static_cast<uint32_t>(size));
  fuzz::InScratchDir here;
  ConfigManager startup;
  NullSink sink;
  loadStartupConfig(startup, sink, true);
  return 0;
}
