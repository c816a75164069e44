/*
 * Reads hand-laid byte arrays and expects exact little-endian values, a failure that sticks after
 * an overrun, and a memory-file clone that starts at the same position but misses later writes.
 */
#include "engine/core/byte_reader.h"

#include <gtest/gtest.h>

#include "engine/core/memory_file.h"

namespace {

TEST(ByteReader, ReadsLittleEndian) {
  // 1.0f is 0x3F800000, stored as 00 00 80 3F; the reads take 1+2+4+4 = 11 bytes, leaving none.
  const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F};
  Oz3::ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U8(), 0x01);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0x12345678u);
  EXPECT_EQ(r.F32(), 1.0f);
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteReader, FailureStaysAndYieldsZeros) {
  const uint8_t bytes[] = {0xFF, 0xFF, 0xFF};
  Oz3::ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U32(), 0u);  // only three bytes
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.U8(), 0);  // still failed, though a byte is there
  uint8_t out[2] = {9, 9};
  EXPECT_FALSE(r.Bytes(out, 2));
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(r.View(1).empty());
}

TEST(ByteReader, HugeLengthDoesNotWrap) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  Oz3::ByteReader r(bytes, sizeof bytes);
  r.U8();
  // One byte is consumed, so offset plus SIZE_MAX would wrap to 0 and seem in range.
  EXPECT_FALSE(r.Skip(SIZE_MAX));
  EXPECT_TRUE(r.Failed());
}

TEST(MemoryFile, ReadsWritesAndClones) {
  Oz3::MemoryFile f({1, 2, 3, 4, 5});
  uint8_t buf[8] = {};
  EXPECT_EQ(f.Read(buf, 2), 2u);
  auto clone = f.Clone();
  EXPECT_EQ(clone->Tell(), 2u);
  EXPECT_EQ(f.Read(buf, 8), 3u);
  EXPECT_EQ(buf[0], 3);
  EXPECT_EQ(f.Read(buf, 8), 0u);
  // Offset 7 is past the 5-byte end, so writing two bytes there makes the size 9.
  f.Seek(7);
  EXPECT_EQ(f.Write("ab", 2), 2u);
  EXPECT_EQ(f.GetSize(), 9u);
  EXPECT_EQ(clone->GetSize(), 5u);  // a copy, not a view
}

}  // namespace
