// The records that cross the game interface: what the shell hands the game, what it reads
// back at the end, and the level-mode snapshot that a reset replays.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class game_Brixel_Base;

struct GameSetup {
  std::wstring name0, name1;
  int value0 = -1;
  int mapIndex = -1;  // the only field the game reads
  int value2 = -1;
  std::wstring text;
  std::string narrow0, narrow1;
};

struct GameResult {
  std::wstring name0, name1;
  int lost = -1;          // 1 no lives left, 0 map completed
  float seconds = -1.0f;  // seconds played
  float unused = -1.0f;
  int values[4] = {-1, -1, -1, -1};
  std::wstring endText;
};

// A run left in the middle of a map: the bricks removed so far, by their index when the
// map started, and the score. Stored as is in the save image (8204 bytes).
struct LevelModeSnapshot {
  static constexpr uint32_t kMaxIds = 2048;

  uint32_t count = 0;
  std::array<uint32_t, kMaxIds> ids{};
  uint32_t score = 0;
  uint32_t valid = 0;

  static void capture(LevelModeSnapshot& snapshot, const game_Brixel_Base& game);
  // Removes the stored bricks silently, then restores the score. The count comes from a
  // file: it is cut to the table's size, and indices outside the board or naming a brick
  // already removed are skipped.
  static void apply(const LevelModeSnapshot& snapshot, game_Brixel_Base& game);
};
static_assert(sizeof(LevelModeSnapshot) == 8204);
