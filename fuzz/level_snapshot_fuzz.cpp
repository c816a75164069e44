// A level-mode snapshot entry of the save image, decoded by the save store and replayed by
// a reset onto a board with stacked bricks: whatever the bytes, only map bricks go, at most
// the table's size of them, no slot stays empty and no brick left lists a removed one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "game/headless.h"
#include "shell/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(SaveData::kImageSize, 0);
  std::memcpy(image.data() + SaveData::kSnapshotsOffset, data,
              std::min(size, SaveData::kSnapshotSize));
  SaveData store;
  store.reset();
  if (!store.decodeImage(image)) std::abort();
  const LevelModeSnapshot* snapshot = store.getSnapshot(1);
  if (!snapshot) std::abort();

  Brixel::ScriptedHost host;
  game_Brixel_PC game(host);
  Brixel::BoardSpec spec;
  spec.bricks = 120;
  Brixel::installBoard(game, Brixel::buildBoard(spec));
  game.reset();
  const size_t mapBricks = game.liveBricks.size() - 4;  // the walls and the paddle follow

  game.pendingSnapshot = snapshot;
  game.reset();
  if (game.pendingSnapshot) std::abort();
  if (game.score != static_cast<int>(snapshot->score)) std::abort();
  if (game.removedBricks.size() > LevelModeSnapshot::kMaxIds) std::abort();
  if (game.liveBricks.size() + game.removedBricks.size() != mapBricks + 4) std::abort();
  if (game.liveBricks.empty() || game.liveBricks.back() != game.paddle) std::abort();
  const std::set<const Brixel::Brick*> live(game.liveBricks.begin(), game.liveBricks.end());
  for (const Brixel::Brick* b : game.liveBricks) {
    if (!b) std::abort();
    for (const Brixel::Brick* resting : b->attached)
      if (!live.count(resting)) std::abort();
  }
  for (uint32_t id : game.removedBricks)
    if (id >= mapBricks) std::abort();
  // Play goes on over the replayed board.
  for (int i = 0; i < 3 && game.countTargetBricks() > 0; ++i)
    for (Brixel::Brick* b : game.liveBricks)
      if (!b->nonTarget) {
        game.destroyBrick(b, false);
        break;
      }
  game.pendingTicks = 60;
  game.advance();
  return 0;
}
