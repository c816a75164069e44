// The module player: plain functions over one global player state. It loads an XM module
// into memory, compacts its patterns, and plays it tick by tick, telling the voice driver
// which sample to start on which channel with what volume, panning and frequency. It
// makes no sound itself and knows no files or threads but the services it is given.
#pragma once

#include <cstdint>

#include "engine/sound/xm/xm_module.h"
#include "engine/sound/xm/xm_services.h"

// Results of xm_load_module.
inline constexpr int kXmLoaded = 0;
inline constexpr int kXmMissingService = 1;  // file, driver or memory
inline constexpr int kXmFileBusy = 2;        // another file is open
inline constexpr int kXmOpenFailed = 3;
inline constexpr int kXmNotAModule = 4;      // the byte after the name is not 0x1A
inline constexpr int kXmOutOfMemory = 5;
// A count out of its bounds: channels outside 1-32, more than 16 samples in an
// instrument, a song length or pattern count above 256, more than 255 instruments, or
// a pattern of more than 256 rows.
inline constexpr int kXmCountOutOfRange = 6;

// The services, kept by pointer: they must outlive their use.
void xm_set_lock_hooks(const XmLockHooks* hooks);
// The first call only: keeps the hooks, allocates the player state and resets it.
void xm_set_memory_hooks(const XmMemoryHooks* hooks);
void xm_set_file_hooks(XmFileHooks* hooks);
// Only once memory is set and while no driver is: keeps it and registers xm_tick as its
// tick callback.
void xm_set_driver(Oz3::XmDriver* driver);

// A module with every field 0, default BPM 125 and speed 6; null without memory.
XmModule* xm_new_module();
// Loads the parts asked for (the engine always asks for both). The file is always closed
// again; on kXmOutOfMemory and kXmCountOutOfRange the module is emptied, on other failures
// the caller frees what it holds.
int xm_load_module(const char* path, XmModule* module, bool loadPatterns, bool loadInstruments);
// Frees the patterns, the instruments with their driver samples, and the module.
void xm_free_module(XmModule* module);

// Stops play when playing, then under the lock hooks sets the module (or none) and resets.
void xm_set_module(XmModule* module);
void xm_start();
void xm_stop();
// One tick: a new row when the row's ticks are done, the effects and envelopes of the
// tick, then the output to the driver. Nothing unless a module is set and playing.
void xm_tick();

// The parts of a tick, on the global state.
XmCell xm_fetch_cell(int row, int channel);
void xm_process_row();
void xm_process_effects();
void xm_update_channels();

// The player state, for inspection; null before the memory service is set.
const XmPlayerState* xm_player_state();
