// Shared by the module player's files only: the global state and its services.
#pragma once

#include <cstddef>

#include "engine/sound/xm/xm_module.h"
#include "engine/sound/xm/xm_services.h"

// Memory tags.
inline constexpr int kXmTagModule = 0;
inline constexpr int kXmTagInstrument = 1;
inline constexpr int kXmTagSampleHeaders = 2;
inline constexpr int kXmTagPattern = 3;
inline constexpr int kXmTagPlayerState = 5;

// Periods are kept below this, far under any audible note, so slides never overflow.
inline constexpr int32_t kXmMaxPeriod = 0xFFFFF;

struct XmGlobals {
  const XmMemoryHooks* memory = nullptr;
  const XmLockHooks* lock = nullptr;
  XmFileHooks* file = nullptr;
  Oz3::XmDriver* driver = nullptr;
  XmPlayerState* state = nullptr;
};
extern XmGlobals gXm;

void* xm_allocate(size_t size, int tag);
void xm_release(void* block, int tag);

// Every channel record to its start, speed, BPM, order and row to the module's start.
void xm_reset();

// The compacted pattern behind a pattern number, null when empty or beyond the count.
const uint8_t* xm_pattern_data(const XmModule& module, int number);
