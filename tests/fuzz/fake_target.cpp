// A libFuzzer target for the test of scripts/fuzz, whose inputs do what the test marks them
// for: with a file "<hex of the input>.slow" in $FAKE_FUZZ_FLAGS the input keeps a processor
// busy until it is stopped, once (the mark is taken away: alone it is quick, as an input
// slowed only by a busy machine is); with "<hex>.hang" it waits five seconds on every run,
// using no processor time. The marks are looked up by name, not compared with the input, so
// the fuzzer cannot find them by mutating.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* flags = std::getenv("FAKE_FUZZ_FLAGS");
  if (flags == nullptr || size == 0 || size > 64) return 0;
  static const char digits[] = "0123456789abcdef";
  std::string mark = std::string(flags) + "/";
  for (size_t i = 0; i < size; ++i) {
    mark += digits[data[i] >> 4];
    mark += digits[data[i] & 15];
  }
  const auto start = std::chrono::steady_clock::now();
  if (access((mark + ".hang").c_str(), F_OK) == 0) {
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) usleep(50000);
  } else if (unlink((mark + ".slow").c_str()) == 0) {
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    }
  }
  return 0;
}
