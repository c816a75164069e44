// The world's music through the sound engine's module player (loopback device, the timer
// on the test's clock): a second request for the same world keeps the tune where it is, a
// world outside 1 to 4 plays nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "shell/music.h"
#include "tests/engine/sound/xm/xm_engine_fixture.h"
#include "tools/xm_writer.h"

namespace {

class WorldMusic : public xmtest::LoopbackMusic {
 protected:
  void SetUp() override {
    LoopbackMusic::SetUp();
    ASSERT_TRUE(tools::WriteDemoMusic(dir.path().string()));
  }
  oztest::ScopedWorkingDir cwd{dir.path()};
};

TEST(WorldMusicPath, OneTunePerWorld) {
  const struct {
    int world;
    const char* path;
  } cases[] = {{1, "Data/music/world1.xm"}, {2, "Data/music/world2.xm"}, {4, "Data/music/world4.xm"},
               {0, "WORLD_MUSIC_ERROR"},    {5, "WORLD_MUSIC_ERROR"},    {-1, "WORLD_MUSIC_ERROR"}};
  for (const auto& c : cases) EXPECT_EQ(worldMusicPath(c.world), c.path) << c.world;
}

TEST_F(WorldMusic, TheSameWorldKeepsTheTunePlaying) {
  int musicWorld = 0;
  playWorldMusic(2, musicWorld);
  EXPECT_EQ(musicWorld, 2);
  ASSERT_EQ(PlayingModuleName(), "brixel world 2");
  ASSERT_TRUE(clock.Advance(1500000));
  const XmPlayerState* state = xm_player_state();
  const XmModule* module = state->module;
  const int order = state->playedOrder, row = state->playedRow, tick = state->tick;
  ASSERT_TRUE(order > 0 || row > 0) << "the tune has not moved on";

  // Back from a map of world 2 to another map of world 2. A restart would stop the timer
  // thread, which waits on the held clock: give it the clock then, and fail.
  auto again = std::async(std::launch::async, [&] { playWorldMusic(2, musicWorld); });
  if (again.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
    clock.Release();
    again.wait();
    FAIL() << "the same world restarted its tune";
  }
  EXPECT_EQ(state->module, module);
  EXPECT_EQ(state->playing, 1);
  EXPECT_EQ(state->playedOrder, order);
  EXPECT_EQ(state->playedRow, row);
  EXPECT_EQ(state->tick, tick);
  ASSERT_TRUE(clock.Advance(500000));
  EXPECT_TRUE(state->playedOrder > order || state->playedRow > row) << "the tune stopped";

  clock.Release();
  playWorldMusic(3, musicWorld);
  EXPECT_EQ(PlayingModuleName(), "brixel world 3");

  clock.Release();
  playWorldMusic(5, musicWorld);
  EXPECT_EQ(musicWorld, 5);
  EXPECT_EQ(xm_player_state()->module, nullptr);
  EXPECT_EQ(xm_player_state()->playing, 0);
  EXPECT_EQ(SlotsUsed(), 0);
  // Asked again, the silence stays; a real world starts its tune, and the menu's after it.
  playWorldMusic(5, musicWorld);
  EXPECT_EQ(xm_player_state()->module, nullptr);
  playWorldMusic(1, musicWorld);
  EXPECT_EQ(PlayingModuleName(), "brixel world 1");
  // The clock runs freely from here: every step below stops the tune at once.
  clock.Release();
  playMusic(kMenuMusic, true);
  EXPECT_EQ(PlayingModuleName(), "brixel menu");
  stopMusic();
  EXPECT_EQ(xm_player_state()->module, nullptr);
}

}  // namespace
