// Game on the demo tree with a save of one player, started and closed many times in a
// row: through Exit, Yes and a click on the credits, and through a close request sent at
// a random moment of its start. Every run must end with status 0 and no sanitizer report,
// and leave the save image and "config.bin" as they were, byte for byte.
// OZ_SOAK_RUNS sets the number of runs (scripts/soak-start-exit).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/temp_dir.h"
#include "tools/save_image_writer.h"

namespace {

TEST(GameSoak, StartedAndClosedAgainAndAgainEndsWithStatus0AndKeepsTheFiles) {
  const char* env = std::getenv("OZ_SOAK_RUNS");
  const int runs = env ? std::atoi(env) : 20;
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);

  oztest::TempDir dir;
  const std::string output = dir.file("output");
  std::filesystem::create_directories(output);
  const std::string tree = soak::SharedDemoTree();
  ASSERT_NE(tree, "");
  // One game folder for every run: each start reads what the one before left.
  oztest::DemoTreeGame process(soak::ShotPrefix("game_soak"));
  const std::string game = process.folder();
  ASSERT_TRUE(soak::LinkTree(tree, game));
  tools::SaveImageContent save;
  save.profiles[0].name = u"Ada";
  save.highScores[0].name = u"Ada";
  save.highScores[0].score = 4200;
  const std::string saveFile = game + "/Oz3_Backup_Save.dat", configFile = game + "/config.bin";
  ASSERT_TRUE(oztest::WritePlayer(game, save));
  const std::vector<uint8_t> saveBytes = soak::FileBytes(saveFile);
  const std::vector<uint8_t> configBytes = soak::FileBytes(configFile);

  // Until an exit run has timed the way to the main menu, close requests land within 8 s.
  int64_t toMenuMs = 8000;
  int exits = 0, closes = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int run = 0; run < runs && !testing::Test::HasFailure(); ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(process.StartWithOutput(output)) << process.process().Stderr();
    std::optional<int> status;
    if (run % 2 == 0) {
      ASSERT_TRUE(process.WaitForScreen("menu_mainMenu", "main_menu", 120))
          << process.process().Stdout();
      toMenuMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - begin).count();
      status = soak::ExitThroughCredits(process);
      ++exits;
    } else {
      const int64_t wait = std::uniform_int_distribution<int64_t>(0, toMenuMs)(random);
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
      ASSERT_TRUE(process.RequestClose());
      // A request that lands in the menus' loading is taken when the loading is done.
      status = process.process().WaitForExit(30000 + static_cast<int>(toMenuMs));
      ++closes;
    }
    const std::string out = process.process().Stdout(), err = process.process().Stderr();
    EXPECT_EQ(status, std::optional<int>(0)) << err;
    EXPECT_EQ(soak::SanitizerReport(err), "") << err;
    EXPECT_EQ(out.find("FIRST START"), std::string::npos);
    EXPECT_TRUE(soak::FileBytes(saveFile) == saveBytes) << "the save image changed";
    EXPECT_TRUE(soak::FileBytes(configFile) == configBytes) << "config.bin changed";
    // One line a run, so that a long run stopped early still tells how far it came.
    std::printf("run %d %s (%lld ms)\n", run, testing::Test::HasFailure() ? "failed" : "ok",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - begin).count()));
    std::fflush(stdout);
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - started).count();
  std::printf("%d runs in %lld s: %d through the credits, %d by a close request; %lld ms to "
              "the main menu\n",
              exits + closes, static_cast<long long>(seconds), exits, closes,
              static_cast<long long>(toMenuMs));
}

}  // namespace
