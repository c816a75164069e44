// An XM module loaded and then played: about ten seconds of ticks at its tempo, through
// every row, effect and envelope the file asks for.
#include <cstddef>
#include <cstdint>

#include "fuzz/xm_fuzz_support.h"

namespace {

constexpr int kTicks = 500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XmModule* module = fuzz::LoadModule(data, size);
  if (!module) return 0;
  xm_set_module(module);
  xm_start();
  for (int i = 0; i < kTicks; ++i) xm_tick();
  xm_stop();
  xm_set_module(nullptr);
  xm_free_module(module);
  return 0;
}
