// The module player's services, its one state, and the module's life in it: set, start,
// stop.
#include <cstring>

#include "engine/sound/xm/xm_internal.h"
#include "engine/sound/xm/xm_pattern.h"
#include "engine/sound/xm/xm_replayer.h"

XmGlobals gXm;

namespace {

// Holds the lock hooks for a scope; a hook that is not set is skipped.
class LockScope {
 public:
  LockScope() {
    if (gXm.lock && gXm.lock->lock) gXm.lock->lock();
  }
  ~LockScope() {
    if (gXm.lock && gXm.lock->unlock) gXm.lock->unlock();
  }
};

}  // namespace

void* xm_allocate(size_t size, int tag) {
  if (!gXm.memory || !gXm.memory->allocate) return nullptr;
  return gXm.memory->allocate(size, tag);
}

void xm_release(void* block, int tag) {
  if (block && gXm.memory && gXm.memory->free) gXm.memory->free(block, tag);
}

void xm_set_lock_hooks(const XmLockHooks* hooks) { gXm.lock = hooks; }

void xm_set_memory_hooks(const XmMemoryHooks* hooks) {
  if (gXm.memory || !hooks) return;
  // Set before the allocation below, which goes through these hooks. If that fails, the state
  // stays null and set, start, stop and tick do nothing.
  gXm.memory = hooks;
  gXm.state = static_cast<XmPlayerState*>(xm_allocate(sizeof(XmPlayerState), kXmTagPlayerState));
  if (!gXm.state) return;
  // xm_reset reads s.module, so it must be null by then.
  std::memset(static_cast<void*>(gXm.state), 0, sizeof(XmPlayerState));
  xm_reset();
}

void xm_set_file_hooks(XmFileHooks* hooks) { gXm.file = hooks; }

void xm_set_driver(Oz3::XmDriver* driver) {
  if (!gXm.memory || gXm.driver || !driver) return;
  gXm.driver = driver;
  driver->SetTickCallback(&xm_tick);
}

const XmPlayerState* xm_player_state() { return gXm.state; }

const uint8_t* xm_pattern_data(const XmModule& module, int number) {
  if (!module.patterns || number >= module.patternCount) return nullptr;
  return module.patterns[number];
}

XmModule* xm_new_module() {
  auto* module = static_cast<XmModule*>(xm_allocate(sizeof(XmModule), kXmTagModule));
  if (!module) return nullptr;
  std::memset(static_cast<void*>(module), 0, sizeof(XmModule));
  module->defaultBpm = 125;
  module->defaultSpeed = 6;
  return module;
}

// Returns to the start of the song, not playing, but keeps the module and takes speed, BPM and
// first pattern from it. Needs the player state to exist.
void xm_reset() {
  XmPlayerState& s = *gXm.state;
  for (XmChannel& c : s.channels) {
    c = XmChannel{};
    c.panning = 32;
  }
  const XmModule* m = s.module;
  s.speed = m ? m->defaultSpeed : 5;
  s.bpm = m ? m->defaultBpm : 120;
  s.tick = s.speed;  // so that the first tick starts row 0
  s.order = 0;
  s.row = 0;
  s.patternDelay = 0;
  s.pattern = m ? m->orderTable[0] : 0;
  s.jumpPending = 0;
  s.jumpOrder = 0;
  s.breakRow = 0;
  s.playing = 0;
  s.globalVolume = 64;
  s.playedOrder = 0;
  s.playedRow = 0;
  xm_reset_cursor(s.cursor);
}

void xm_stop() {
  if (!gXm.state) return;
  {
    // Clearing playing first means that a later tick does nothing and cannot restart a voice after
    // StopAll.
    LockScope lock;
    xm_reset();
  }
  if (gXm.driver) gXm.driver->StopAll();
}

void xm_set_module(XmModule* module) {
  if (!gXm.state) return;
  // Called before the lock is taken, because xm_stop takes it itself and the hooks may not allow
  // nesting.
  if (gXm.state->playing) xm_stop();
  LockScope lock;
  gXm.state->module = module;
  xm_reset();
}

void xm_start() {
  if (!gXm.state || !gXm.state->module) return;
  {
    LockScope lock;
    xm_reset();
  }
  if (gXm.driver) gXm.driver->StopAll();
  LockScope lock;
  // playing is set last, once the voices are silent and the position is back at the start, so no
  // tick plays from a half-reset state.
  xm_reset();
  gXm.state->playing = 1;
}
