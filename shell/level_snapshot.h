// The level-mode snapshot between the save store and the game: a run left in the middle of
// a map is written into the profile's snapshot, and the next start of the map replays it.
// Each operation writes its line to standard output.
#pragma once

class SaveData;
class game_Brixel_Base;

// "Reading level mode snapshot... DONE": a valid snapshot of the profile becomes the
// game's pending snapshot, which its next reset replays (a reference into the store).
void readLevelSnapshot(SaveData& store, int profileSlot, game_Brixel_Base& game);
// "Wring level mode snapshot... DONE": marks the snapshot valid and, with a game (level
// mode), captures its removed bricks and score.
void writeLevelSnapshot(SaveData& store, int profileSlot, const game_Brixel_Base* game);
// "Reseting level mode snapshot... DONE": the run ended; the snapshot is no longer valid.
void resetLevelSnapshot(SaveData& store, int profileSlot);
