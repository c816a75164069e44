// The processor probe that chooses the vertex-skinning kernels.
#pragma once

namespace Oz3 {

// Set by DetectSse: the processor has SSE (CPUID leaf 1, EDX bit 25).
extern bool gHasSse;
// Prints "CPUID: %08x %08x %08x %08x" with EAX, EBX, ECX and EDX of leaf 1.
void DetectSse();

}  // namespace Oz3
