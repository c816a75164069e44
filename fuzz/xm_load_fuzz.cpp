// The XM loader: header, orders, patterns compacted, instruments and their samples
// uploaded through a driver that reads them.
#include <cstddef>
#include <cstdint>

#include "fuzz/xm_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (XmModule* module = fuzz::LoadModule(data, size)) xm_free_module(module);
  return 0;
}
