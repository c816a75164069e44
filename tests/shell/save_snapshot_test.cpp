// Level-mode snapshots between the store and the game: written, saved, replayed; and one
// from a damaged image, whose count is cut to the table and whose indices remove only map
// bricks of the current board.
#include <gtest/gtest.h>

#include "shell/level_snapshot.h"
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

namespace {

std::string Captured() {
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Leave a run, save, start the map again: the same bricks are gone and the score is back;
// a profile slot that names no profile does nothing but say so.
TEST(SaveSnapshot, WriteReadAndResetThroughTheStore) {
  SaveData store;
  store.reset();
  game_test::TestGame left;
  left.start(game_test::bricks({game_test::square(-4, 0), game_test::square(-2, 0),
                                game_test::square(0, 0), game_test::square(2, 0)}));
  LevelModeSnapshot removed;
  removed.count = 2;
  removed.ids[0] = 3;
  removed.ids[1] = 1;
  removed.score = 77;
  left.game.pendingSnapshot = &removed;
  left.game.reset();

  testing::internal::CaptureStdout();
  writeLevelSnapshot(store, 2, &left.game);
  EXPECT_EQ(Captured(), "Wring level mode snapshot... DONE\n");
  const LevelModeSnapshot& stored = *store.getSnapshot(2);
  EXPECT_EQ(stored.valid, 1u);
  EXPECT_EQ(stored.count, 2u);
  EXPECT_EQ(stored.score, 77u);

  SaveData reread;
  reread.reset();
  ASSERT_TRUE(reread.decodeImage(store.encodeImage()));
  game_test::TestGame again;
  again.start(game_test::bricks({game_test::square(-4, 0), game_test::square(-2, 0),
                                 game_test::square(0, 0), game_test::square(2, 0)}));
  testing::internal::CaptureStdout();
  readLevelSnapshot(reread, 2, again.game);
  EXPECT_EQ(Captured(), "Reading level mode snapshot... DONE\n");
  ASSERT_EQ(again.game.pendingSnapshot, reread.getSnapshot(2));
  again.game.reset();
  EXPECT_EQ(again.mapBrickCount(), 2);
  EXPECT_EQ(again.game.score, 77);

  testing::internal::CaptureStdout();
  resetLevelSnapshot(reread, 2);
  readLevelSnapshot(reread, 2, again.game);
  writeLevelSnapshot(reread, -1, &again.game);
  readLevelSnapshot(reread, 6, again.game);
  resetLevelSnapshot(reread, 0);
  EXPECT_EQ(Captured(),
            "Reseting level mode snapshot... DONE\nReading level mode snapshot... DONE\n"
            "Wring level mode snapshot... DONE\nReading level mode snapshot... DONE\n"
            "Reseting level mode snapshot... DONE\n");
  EXPECT_EQ(reread.getSnapshot(2)->valid, 0u);
  EXPECT_EQ(again.game.pendingSnapshot, nullptr);
}

}  // namespace
