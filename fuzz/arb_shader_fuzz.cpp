// The ARB device's shader-folder texts: a program override read by its file name, and a
// folder effect's ".mat" blend descriptor read and parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/gl/device_gl_arb_programs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = ArbPrograms::OverrideFileName(1, 3);
  fuzz::WriteScratchFile(name, data, size);
  fuzz::WriteScratchFile("effect.mat", data, size);
  std::string text;
  const ArbPrograms::ReadResult read = ArbPrograms::ReadShaderText(fuzz::ScratchDir(), name, text);
  if (read == ArbPrograms::ReadResult::kRead && text.size() != size) __builtin_trap();
  if (ArbPrograms::ReadShaderText(fuzz::ScratchDir(), "effect.mat", text) ==
      ArbPrograms::ReadResult::kRead) {
    bool blend = false;
    uint32_t source = 0, destination = 0;
    ArbPrograms::ParseEffectDescriptor(text, blend, source, destination);
  }
  return 0;
}
