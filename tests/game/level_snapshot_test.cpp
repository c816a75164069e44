// The level-mode snapshot against the board: capture of a long run, the replay of what it
// holds, indices that name no target brick, and the links of stacked bricks after a replay.
#include <algorithm>
#include <set>

#include "tests/game/game_fixture.h"

using namespace game_test;

namespace {

std::vector<std::unique_ptr<Brick>> manySquares(int n) {
  std::vector<std::unique_ptr<Brick>> v;
  for (int i = 0; i < n; ++i)
    v.emplace_back(square(-6.0f + static_cast<float>(i % 13), -6.0f + static_cast<float>(i / 13 % 10)));
  return v;
}

// The map bricks' indices left on the board, in order; no slot may be empty.
std::vector<int> mapBricksLeft(const game_Brixel_Base& game) {
  std::vector<int> left;
  for (const Brick* b : game.liveBricks) {
    EXPECT_NE(b, nullptr);
    if (b && b->index >= 0) left.push_back(b->index);
  }
  return left;
}

// Resets the game with the snapshot pending.
void replay(TestGame& t, const LevelModeSnapshot& snapshot) {
  t.game.pendingSnapshot = &snapshot;
  t.game.reset();
  t.game.introProgress = 100.0f;
}

TEST(LevelSnapshot, ALongRunKeepsItsFirst2048BricksAndTheReplayRemovesExactlyThose) {
  constexpr int kBricks = 3000;
  TestGame run;
  run.start(manySquares(kBricks));
  // Destroyed from the last to the first: each brick's slot is still its index.
  for (int i = kBricks - 1; i >= 0; --i) {
    ASSERT_EQ(run.game.liveBricks[static_cast<size_t>(i)]->index, i);
    run.game.destroyBrick(run.game.liveBricks[static_cast<size_t>(i)], false);
  }
  ASSERT_EQ(run.game.removedBricks.size(), static_cast<size_t>(kBricks));
  run.game.score = 15000;

  LevelModeSnapshot snapshot;
  snapshot.ids.fill(7);
  LevelModeSnapshot::capture(snapshot, run.game);
  ASSERT_EQ(snapshot.count, LevelModeSnapshot::kMaxIds);
  for (uint32_t k = 0; k < snapshot.count; ++k)
    ASSERT_EQ(snapshot.ids[k], static_cast<uint32_t>(kBricks - 1) - k) << k;
  EXPECT_EQ(snapshot.score, 15000u);

  TestGame resumed;
  resumed.start(manySquares(kBricks));
  replay(resumed, snapshot);
  std::vector<int> expected(kBricks - LevelModeSnapshot::kMaxIds);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  EXPECT_EQ(mapBricksLeft(resumed.game), expected);
  EXPECT_EQ(resumed.game.score, 15000);
  EXPECT_EQ(resumed.game.removedBricks,
            std::vector<uint32_t>(snapshot.ids.begin(), snapshot.ids.end()));
  EXPECT_EQ(resumed.game.countTargetBricks(), static_cast<int>(expected.size()));
}

TEST(LevelSnapshot, AnEmptySnapshotRestoresOnlyTheScore) {
  TestGame t;
  t.start(manySquares(6));
  LevelModeSnapshot snapshot;
  snapshot.ids = {0, 1, 2, 3, 4, 5};
  snapshot.count = 0;
  snapshot.score = 900;
  replay(t, snapshot);
  EXPECT_EQ(mapBricksLeft(t.game), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(t.game.removedBricks.empty());
  EXPECT_EQ(t.game.score, 900);
}

// On a board of five map bricks the replay sees the table as: map bricks 0 to 4, the top,
// left and right walls 5 to 7, the paddle 8. Map brick 4 is no target (nothing in play
// destroys it).
TEST(LevelSnapshot, OnlyTargetBricksOfTheMapAreReplayed) {
  struct Case {
    const char* name;
    std::vector<uint32_t> ids;
    std::vector<int> left;
    std::vector<uint32_t> removed;
  } cases[] = {
      {"the walls and the paddle", {5, 6, 7, 8}, {0, 1, 2, 3, 4}, {}},
      {"a map brick that is no target", {4}, {0, 1, 2, 3, 4}, {}},
      {"past the table", {9, 100, 0xFFFFFFFFu}, {0, 1, 2, 3, 4}, {}},
      {"repeated", {1, 1, 3, 1, 3}, {0, 2, 4}, {1, 3}},
      {"mixed, in the order given", {8, 2, 2, 9, 4, 0, 7}, {1, 3, 4}, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t;
    auto board = manySquares(5);
    board[4]->nonTarget = true;
    t.start(std::move(board));
    LevelModeSnapshot snapshot;
    std::copy(c.ids.begin(), c.ids.end(), snapshot.ids.begin());
    snapshot.count = static_cast<uint32_t>(c.ids.size());
    snapshot.score = 12;
    replay(t, snapshot);
    EXPECT_EQ(mapBricksLeft(t.game), c.left);
    EXPECT_EQ(t.game.removedBricks, c.removed);
    EXPECT_EQ(t.game.score, 12);
    // The walls and the paddle are where reset put them.
    ASSERT_EQ(t.game.liveBricks.size(), c.left.size() + 4);
    EXPECT_EQ(t.game.liveBricks.back(), t.game.paddle);
    for (size_t w = 0; w < 3; ++w) EXPECT_TRUE(t.game.liveBricks[c.left.size() + w]->solid);
  }
}

// Bricks 1 and 3 rest on bricks 0 and 2. Whatever the replay removes, no brick left keeps a
// removed one in its list of resting bricks, a brick whose support went sinks with it, and
// the replay stays silent: no capsule, explosion, sinking brick or score of its own.
TEST(LevelSnapshot, TheReplayLeavesNoRemovedBrickLinkedAndStaysSilent) {
  struct Case {
    const char* name;
    std::vector<uint32_t> ids;
    std::vector<float> z;  // of the bricks left, in order
  } cases[] = {
      {"a resting brick", {1}, {0.0f, 0.0f, 0.5f}},
      {"a support, then what rested on it", {0, 1}, {0.0f, 0.5f}},
      {"what rests, then its support", {3, 2}, {0.0f, 0.5f}},
      {"a support", {2}, {0.0f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame t;
    t.start(bricks({square(-3, 0), square(-3, 0, 0.5f), square(3, 0), square(3, 0, 0.5f)}));
    ASSERT_EQ(t.game.liveBricks[0]->attached.size(), 1u);
    LevelModeSnapshot snapshot;
    std::copy(c.ids.begin(), c.ids.end(), snapshot.ids.begin());
    snapshot.count = static_cast<uint32_t>(c.ids.size());
    snapshot.score = 30;
    replay(t, snapshot);

    const std::set<const Brick*> live(t.game.liveBricks.begin(), t.game.liveBricks.end());
    std::vector<float> z;
    for (const Brick* b : t.game.liveBricks) {
      for (const Brick* resting : b->attached) EXPECT_TRUE(live.count(resting)) << b->index;
      if (b->index >= 0) z.push_back(b->z);
    }
    EXPECT_EQ(z, c.z);
    EXPECT_EQ(t.game.score, 30);
    EXPECT_TRUE(t.game.sinkingBricks.empty());
    EXPECT_TRUE(t.game.sinkingAnims.empty());
    EXPECT_TRUE(t.game.capsules.empty());
    EXPECT_EQ(t.game.bodies.size(), 1u);  // the ball on the paddle
    for (const auto& e : t.game.explosions) EXPECT_FALSE(e.active);

    // Play goes on over the replayed board: every brick left is destroyed and sinks away.
    while (t.mapBrickCount() > 0) {
      for (Brick* b : t.game.liveBricks)
        if (b->index >= 0) {
          t.game.destroyBrick(b, false);
          break;
        }
    }
    for (int i = 0; i < 10; ++i) t.advanceTicks(30);
    EXPECT_TRUE(t.game.sinkingBricks.empty());
  }
}

}  // namespace
