// What the scene test program holds through operator new, counted by the replacement in
// scene_memory_test.cpp: the bytes asked for, as the program sees them, in the sanitizer
// and the optimised build alike.
#pragma once

#include <cstdint>

namespace oztest {

// Starts a new peak from what is held now.
void ResetHeldPeak();
// The most held at once since the reset, above what was held at the reset.
uint64_t HeldPeak();

}  // namespace oztest
