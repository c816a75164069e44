// The program Game on the test display starts on the ARB-program device, and on the
// fixed-function device when the driver hides fragment programs.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/window/sdl/platform.h"
#include "tests/support/display_support.h"
#include "tests/support/demo_tree.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct Started {
  bool windowShown = false;
  std::optional<int> status;
  std::string output;
};

// Runs Game until its window shows frames, then closes it. A device that does not start
// has had a window of its own, gone again by then.
Started RunGame(std::vector<std::string> env) {
  oztest::TempDir dir;
  // Without its data the program stops before its window opens.
  EXPECT_TRUE(oztest::CopyDemoTree(dir.path().string()));
  oztest::GameProcess game(dir.path().string(), true, {}, std::move(env));
  Started run;
  uint64_t window = 0;
  for (int i = 0; i < 500 && !run.windowShown; ++i) {
    window = game.WaitForWindow();
    if (!window) break;
    run.windowShown = oztest::Run("xdotool getwindowname " + std::to_string(window)).rfind("oz2l - ", 0) == 0;
    if (!run.windowShown) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  if (run.windowShown) Oz3::Platform::SendCloseRequest(window);
  run.status = game.WaitForExit();
  run.output = game.Stdout() + game.Stderr();
  return run;
}

TEST(ArbGame, GameStartsOnTheArbDevice) {
  const Started run = RunGame({});
  ASSERT_TRUE(run.windowShown) << run.output;
  EXPECT_EQ(run.status, std::optional<int>(0)) << run.output;
  EXPECT_NE(run.output.find("Render: the ARB-program device runs\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("fixed-function"), std::string::npos) << run.output;
}

TEST(ArbGame, WithoutFragmentProgramsGameFallsBackToTheFixedDevice) {
  const Started run = RunGame({"MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_program"});
  ASSERT_TRUE(run.windowShown) << run.output;
  EXPECT_EQ(run.status, std::optional<int>(0)) << run.output;
  EXPECT_NE(run.output.find("Render: the ARB-program device does not start: the driver has no "
                            "GL_ARB_fragment_program\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Render: the fixed-function device runs\n"), std::string::npos)
      << run.output;
}

}  // namespace
