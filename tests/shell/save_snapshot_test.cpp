// A level-mode snapshot from a damaged image replayed by the game: the count is cut to the
// table and only indices naming map bricks of the current board remove anything.
#include <gtest/gtest.h>

#include "shell/save_data.h"
#include "tests/game/game_fixture.h"
#include "tools/save_image_writer.h"

namespace {

using namespace game_test;

TEST(SaveSnapshot, DamagedSnapshotReplaysOnlyBricksOfTheBoard) {
  tools::SaveImageContent content;
  tools::SaveImageSnapshot& s = content.snapshots[1];
  s.count = 0xFFFFFFFF;
  s.ids = {3, 4000000000u, 7, 1, 1, 5};  // the rest of the 2048 are 0
  s.score = 1234;
  s.valid = 1;
  SaveData store;
  store.reset();
  ASSERT_TRUE(store.decodeImage(tools::SaveImageBytes(content)));
  LevelModeSnapshot* snapshot = store.getSnapshot(2);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->count, LevelModeSnapshot::kMaxIds);

  TestGame t;
  t.start(bricks({square(-4, 0), square(-2, 0), square(0, 0), square(2, 0), square(4, 0)}));
  t.game.pendingSnapshot = snapshot;
  t.game.reset();
  std::vector<int> left;
  for (const Brixel::Brick* b : t.game.liveBricks) {
    ASSERT_NE(b, nullptr);
    if (b->index >= 0) left.push_back(b->index);
  }
  EXPECT_EQ(left, (std::vector<int>{2, 4}));  // 3, 1 and then 0 from the zeroed tail
  EXPECT_EQ(t.game.score, 1234);
}

}  // namespace
