/*
 * Captures standard output and compares it byte for byte, so a changed line end or cut-off length
 * fails.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Log, WritesLineWithNewline) {
  testing::internal::CaptureStdout();
  Oz3::Log(4, "GL: %s %d", "vendor", 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "GL: vendor 7\n");
}

TEST(Log, TruncatesToTheBuffer) {
  std::string longText(3000, 'x');
  testing::internal::CaptureStdout();
  Oz3::Log(4, "%s", longText.c_str());
  // Of the 3000 characters 1023 remain, and the newline follows them rather than being cut off.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(1023, 'x') + "\n");
}

TEST(DebugStream, PrintsOnlyWhenEnabled) {
  Oz3::DebugStream stream;
  char writable[] = "w";
  testing::internal::CaptureStdout();
  // Output sent while disabled is dropped, not held back: "off" must not appear later.
  stream << "off" << 1 << std::string("s") << writable;
  stream.enabled = true;
  stream << "on " << 42 << std::string(" s ") << writable << Oz3::kDebugLineEnd;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "on 42 s w\n\r");
}

TEST(DebugStream, GlobalStartsDisabled) { EXPECT_FALSE(Oz3::gDebug.enabled); }

}  // namespace
