// Leaving through Oz3::Exit while a stream feeder is stuck in its decoder's read past the
// shutdown's wait: the feeder is let go during the exit-time destructors, after the sound
// mutex's row, and the sound lock still holds it back there.
#include <gtest/gtest.h>

#include "tests/engine/sound/sound_test_support.h"

namespace {

TEST(SoundExit, AFeederStuckPastTheShutdownWaitStillMeetsTheSoundLock) {
  const oztest::ProgramRun run =
      oztest::RunProgram("ALSOFT_DRIVERS=null " OZ_BINARY_DIR "/tests/engine/sound/sound_stuck_feeder");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(oztest::Has(run.output, "Sound shutdown: 1 stream feeder(s) still running, not waited for\n"))
      << run.output;
  EXPECT_TRUE(oztest::Has(run.output, "stuck feeder: waited for the sound lock, then ended\n")) << run.output;
}

}  // namespace
