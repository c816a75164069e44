/*
 * Asks the processor for CPUID leaf 1; without that leaf the zeroed registers leave gHasSse false.
 */
#include "engine/core/cpu_features.h"

#include <cpuid.h>

#include <cstdio>

namespace Oz3 {

bool gHasSse = false;

void DetectSse() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __get_cpuid(1, &eax, &ebx, &ecx, &edx);
  std::printf("CPUID: %08x %08x %08x %08x\n", eax, ebx, ecx, edx);
  gHasSse = (edx >> 25) & 1;
}

}  // namespace Oz3
