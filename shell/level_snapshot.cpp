/*
 * Carries a level-mode run between the profile's record in the save store and the game, working on
 * that record in place; the valid flag decides whether it counts.
 */
#include "shell/level_snapshot.h"

#include <cstdio>

#include "game/game.h"
#include "shell/save_data.h"

namespace {

void done() {
  std::fputs("DONE\n", stdout);
  std::fflush(stdout);
}

}  // namespace

void readLevelSnapshot(SaveData& store, int profileSlot, game_Brixel_Base& game) {
  std::fputs("Reading level mode snapshot... ", stdout);
  // No profile chosen: no snapshot, and nothing to do.
  if (LevelModeSnapshot* snapshot = store.getSnapshot(profileSlot); snapshot && snapshot->valid)
    game.pendingSnapshot = snapshot;
  done();
}

void writeLevelSnapshot(SaveData& store, int profileSlot, const game_Brixel_Base* game) {
  std::fputs("Wring level mode snapshot... ", stdout);
  if (LevelModeSnapshot* snapshot = store.getSnapshot(profileSlot)) {
    snapshot->valid = 1;
    // Without a game the record keeps what was captured earlier, though it is now marked valid.
    if (game) LevelModeSnapshot::capture(*snapshot, *game);
  }
  done();
}

void resetLevelSnapshot(SaveData& store, int profileSlot) {
  std::fputs("Reseting level mode snapshot... ", stdout);
  // Only the flag is cleared: the captured data stays, and readLevelSnapshot passes over it.
  if (LevelModeSnapshot* snapshot = store.getSnapshot(profileSlot)) snapshot->valid = 0;
  done();
}
