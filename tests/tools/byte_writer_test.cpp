/*
 * Writes one value of each field kind into a memory buffer and reads them back in the same order,
 * then checks file output on disk in a temporary folder.
 */
#include "tools/byte_writer.h"

#include <gtest/gtest.h>

#include "engine/core/byte_reader.h"
#include "tests/support/temp_dir.h"

namespace {

// What the writers write, the engine's reader reads back.
TEST(ByteWriter, RoundTripsThroughTheEngineReader) {
  tools::ByteWriter w;
  w.U8(0xFE);
  w.U16(0xBEEF);
  w.I32(-5);
  w.F32(0.25f);
  // Six characters cut to four, with no terminator: the reader gets "abcd" and the next field
  // follows directly.
  w.FixedText("abcdef", 4);
  size_t at = w.Size();
  w.U32(0);
  // Overwrites the four placeholder bytes at the remembered offset, so the size stays unchanged.
  w.PatchU32(at, 77);
  Oz3::ByteReader r(w.Data().data(), w.Size());
  EXPECT_EQ(r.U8(), 0xFE);
  EXPECT_EQ(r.U16(), 0xBEEF);
  EXPECT_EQ(r.I32(), -5);
  EXPECT_EQ(r.F32(), 0.25f);
  char text[4];
  r.Bytes(text, 4);
  EXPECT_EQ(std::string(text, 4), "abcd");
  EXPECT_EQ(r.U32(), 77u);
  // Zero left over shows that both sides agree on every field's width.
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(WriteFile, CreatesFoldersAndReportsFailure) {
  oztest::TempDir dir;
  const std::string path = dir.file("a/b/c.bin");
  ASSERT_TRUE(tools::WriteFile(path, {1, 2, 3}));
  EXPECT_EQ(oztest::ReadBytes(path), (std::vector<unsigned char>{1, 2, 3}));
  // A file where a folder must go.
  EXPECT_FALSE(tools::WriteFile(dir.file("a/b/c.bin/d.bin"), {1}));
}

}  // namespace
