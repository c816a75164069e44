// The program starting, playing and exiting cleanly, with OpenAL Soft's null output and
// with no device at all.
#include <gtest/gtest.h>

#include <optional>

#include "tests/engine/sound/sound_test_support.h"
#include "engine/window/sdl/platform.h"
#include "tests/support/demo_tree.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"
#include "tools/ogg_writer.h"
#include "tools/wav_writer.h"

namespace {

using oztest::Has;
using oztest::ProgramRun;
using oztest::RunProgram;

// No output driver offers a device under this name.
const char* kNoDevice = "ALSOFT_DRIVERS=no-such-driver ";
const char* kNullDevice = "ALSOFT_DRIVERS=null ";

// The whole program on the test display: its sound starts before its window opens, and
// closing the window ends it cleanly.
struct GameRun {
  std::optional<int> status;
  std::string output;
};

GameRun RunGameUntilItsWindowShows(const char* drivers) {
  oztest::TempDir dir;
  // Without its data the program stops before its window opens.
  EXPECT_TRUE(oztest::CopyDemoTree(dir.path().string()));
  oztest::GameProcess game(dir.path().string(), true, {}, {std::string("ALSOFT_DRIVERS=") + drivers});
  GameRun run;
  const uint64_t window = game.WaitForWindow();
  if (window != 0) Oz3::Platform::SendCloseRequest(window);
  run.status = game.WaitForExit();
  run.output = game.Stdout();
  return run;
}

TEST(SoundStartup, GameOpensTheNullDeviceAndExits) {
  GameRun run = RunGameUntilItsWindowShows("null");
  EXPECT_EQ(run.status, std::optional<int>(0)) << run.output;
  EXPECT_TRUE(Has(run.output, "Using device: ")) << run.output;
  EXPECT_TRUE(Has(run.output, "OpenAL: created 64 sources\n")) << run.output;
}

TEST(SoundStartup, GameRunsSilentWithoutADevice) {
  // No output driver offers a device under this name.
  GameRun run = RunGameUntilItsWindowShows("no-such-driver");
  EXPECT_EQ(run.status, std::optional<int>(0)) << run.output;
  EXPECT_TRUE(Has(run.output, "No sound available\n")) << run.output;
  EXPECT_FALSE(Has(run.output, "Using device")) << run.output;
}

class SoundSmokeTest : public testing::Test {
 protected:
  void SetUp() override {
    oztest::WriteBytes(dir_.file("effect.wav"),
                       tools::PcmWav(1, 22050, 8, std::vector<uint8_t>(4000, 200)));
    oztest::WriteBytes(dir_.file("music.ogg"),
                       tools::EncodeOggVorbis(oztest::Sine(2, 44100, 300.0), 44100, 0.2f, 1));
    std::vector<int16_t> samples(2 * 30000, 1000);
    oztest::WriteBytes(dir_.file("music.wav"), tools::PcmWav16(2, 22050, samples));
  }
  ProgramRun Smoke(const char* device) {
    return RunProgram(std::string(device) + OZ_BINARY_DIR "/tests/engine/sound/sound_smoke " +
                      dir_.file("effect.wav") + " " + dir_.file("music.ogg") + " " +
                      dir_.file("music.wav"));
  }
  oztest::TempDir dir_;
};

TEST_F(SoundSmokeTest, PlaysAndExitsWithTheNullDevice) {
  ProgramRun run = Smoke(kNullDevice);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "OpenAL: created 64 sources\n")) << run.output;
  EXPECT_TRUE(Has(run.output, "Allocated QPBC")) << run.output;
  EXPECT_TRUE(Has(run.output, "QPBC break due to stream stop\n")) << run.output;
  EXPECT_TRUE(Has(run.output, "Releasing QPBC")) << run.output;
  EXPECT_FALSE(Has(run.output, "Could not allocate channel")) << run.output;
}

TEST_F(SoundSmokeTest, RunsSilentWithoutADevice) {
  ProgramRun run = Smoke(kNoDevice);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "No sound available\n")) << run.output;
  // The streamed music finds no voice.
  EXPECT_TRUE(Has(run.output, "Could not allocate channel\n")) << run.output;
  EXPECT_FALSE(Has(run.output, "QPBC")) << run.output;
}

}  // namespace
