/*
 * Checks process start and exit, the size comparison and globals built in place. Exit and a size
 * mismatch end the process, so both run in death-test children whose standard error is matched as
 * text; the row functions print there to make their order visible. The global's lifetime is
 * followed through a count of live objects instead.
 */
#include "engine/core/process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace {

// Rows that report their building and teardown on standard error, where the death test
// reads them.
void BuildA() { std::fputs("build A\n", stderr); }
void BuildB() { std::fputs("build B\n", stderr); }
void DestroyA() { std::fputs("destroy A\n", stderr); }
void DestroyB() { std::fputs("destroy B\n", stderr); }
void StopThreads() { std::fputs("shutdown step\n", stderr); }

// The middle row has neither function, so building and teardown must both skip null pointers.
constexpr Oz3::ProcessObject kRows[] = {
    {"a", &BuildA, &DestroyA},
    {"plain", nullptr, nullptr},
    {"b", &BuildB, &DestroyB},
};

struct MadeOnFirstUse {
  ~MadeOnFirstUse() { std::fputs("function-local static\n", stderr); }
};

void BuildUseAndExit() {
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  Oz3::BuildProcessObjects(kRows);
  Oz3::AddShutdownStep(&StopThreads);
  // Constructed after the rows, so at exit its destructor runs before theirs.
  static MadeOnFirstUse later;
  Oz3::Exit();
}

TEST(ProcessDeathTest, ExitRunsShutdownThenDestructorsOnceInReverse) {
  EXPECT_EXIT(BuildUseAndExit(), testing::ExitedWithCode(0),
              "^build A\nbuild B\nshutdown step\nfunction-local static\ndestroy B\ndestroy A\n$");
}

TEST(Process, MatchingSizesSayNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Oz3::CheckLowerLayerSizes({1956, 272, 64}, {1956, 272, 64});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ProcessDeathTest, SizeMismatchPrintsAllThreeLinesAndAborts) {
  // stderr carries both streams here so the death test sees their order.
  auto mismatch = [] {
    // Runs only in the death-test child, so the parent's standard output stays where it was.
    dup2(2, 1);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Only the second size differs (272 against 280), yet all three lines are expected.
    Oz3::CheckLowerLayerSizes({1956, 272, 64}, {1956, 280, 64});
  };
  EXPECT_DEATH(mismatch(),
               "FIX THIS:\n"
               "#define SIZEOF_RENDER\t1956\t// was: 1956\n"
               "#define SIZEOF_OBJECT\t272\t// was: 280\n"
               "#define SIZEOF_IMAGE\t64\t// was: 64\n");
}

TEST(Process, PlatformIsThePc) { EXPECT_EQ(Oz3::GetPlatform(), 1); }

struct Counted {
  static inline int alive = 0;
  int value;
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() { --alive; }
};

TEST(ProcessGlobal, BuildsInPlaceAndDestroysOnce) {
  static Oz3::ProcessGlobal<Counted> global;
  EXPECT_FALSE(global);
  global.Build(5);
  EXPECT_EQ(global->value, 5);
  EXPECT_EQ(Counted::alive, 1);
  global.Build(6);  // rebuilding replaces
  EXPECT_EQ(Counted::alive, 1);
  global.Destroy();
  // The repeated call must do nothing: a second destructor run would take alive to -1.
  global.Destroy();
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(global.Get(), nullptr);
}

}  // namespace
