// Data buffers in system memory, index widening with its bounds, and the indexed draw's
// stream expansion and cache, all without OpenGL.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/gl/data_buffer.h"
#include "engine/render/gl/indexed_draw.h"
#include "tests/support/recording_device.h"

namespace {

// The sizes sit on both sides of the 16-byte step, and zero must also give an aligned address and
// a size of 0. The vector keeps every buffer alive until the end, so no size can pass merely by
// getting back the block an earlier one freed.
TEST(EmulatedBuffer, SixteenByteAlignedForEverySize) {
  std::vector<std::unique_ptr<EmulatedBuffer>> buffers;
  for (uint32_t size : {0u, 1u, 3u, 15u, 16u, 17u, 100u, 4099u, 65536u}) {
    buffers.push_back(std::make_unique<EmulatedBuffer>(size));
    EmulatedBuffer& b = *buffers.back();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Data()) % 16, 0u) << size;
    EXPECT_EQ(b.Size(), size);
    EXPECT_EQ(b.Map(true, true), b.Data());
    // For a buffer in system memory, Bind returns the data's own address as an integer.
    EXPECT_EQ(b.Bind(), reinterpret_cast<uintptr_t>(b.Data()));
  }
  std::vector<uint8_t> source(100);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 3);
  // Index 6 is the buffer of 100 bytes, matching the source's length; changing the list of sizes
  // means changing this index too.
  EmulatedBuffer& hundred = *buffers[6];
  hundred.Upload(source.data());
  EXPECT_EQ(std::vector<uint8_t>(hundred.Data(), hundred.Data() + 100), source);
}

TEST(EmulatedBuffer, CreatedWhenBufferObjectsAreNotUsed) {
  std::unique_ptr<DataBuffer> buffer(CreateDataBuffer(false, true, 48, false));
  ASSERT_NE(dynamic_cast<EmulatedBuffer*>(buffer.get()), nullptr);
  EXPECT_EQ(buffer->Size(), 48u);
}

// A device whose index locks map the buffer given.
class MappingDevice : public oztest::RecordingDevice {
 public:
  // Each call is counted, even one with a null buffer, so a test can tell a range refused before
  // locking from one refused afterwards.
  void* LockIndexBuffer(DataBuffer* buffer, int mode) override {
    ++indexLocks;
    return buffer ? buffer->Map(true, mode != 0) : nullptr;
  }
};

TEST(GetIndices, WidensInsideTheBufferOnly) {
  EmulatedBuffer buffer(12);
  const uint16_t shorts[6] = {1, 2, 3, 400, 500, 65535};
  buffer.Upload(shorts);
  MappingDevice device;
  uint32_t out[6] = {};
  // The result counts triangles, not indices: six indices give 2.
  EXPECT_EQ(device.GetIndices(1, &buffer, 16, 0, 6, out), 2);
  EXPECT_EQ(out[3], 400u);
  EXPECT_EQ(out[5], 65535u);
  // 32-bit indices: three of them fill the twelve bytes.
  EXPECT_EQ(device.GetIndices(1, &buffer, 32, 0, 3, out), 1);
  // Two neighbouring shorts are read as one little-endian word: 1 and 2 give 0x00020001.
  EXPECT_EQ(out[0], 1u | 2u << 16);
  // Reaching past the end reads nothing.
  const int locks = device.indexLocks;
  // A marker value: it must survive the refused calls, which shows that they write no output.
  out[0] = 77;
  EXPECT_EQ(device.GetIndices(1, &buffer, 16, 1, 6, out), 0);
  EXPECT_EQ(device.GetIndices(1, &buffer, 8, 10, 3, out), 0);
  // The end of this range is (0x40000000 + 3) * 4 bytes, which wraps to 12 in 32 bits and would
  // seem to fit exactly, so the bounds check must not overflow.
  EXPECT_EQ(device.GetIndices(1, &buffer, 32, 0x40000000, 3, out), 0);
  EXPECT_EQ(device.indexLocks, locks);
  EXPECT_EQ(out[0], 77u);
  // 8-bit indices from the middle.
  EXPECT_EQ(device.GetIndices(1, &buffer, 8, 6, 6, out), 2);
  // Byte 6 is the low byte of the fourth short: 400 is 0x190, so 0x90 comes out.
  EXPECT_EQ(out[0], 400u & 0xFF);
}

VertexElement Stream(uint32_t semantic, uint32_t set = 0, uintptr_t offset = 0) {
  VertexElement e;
  e.semantic = semantic;
  e.set = set;
  e.offset = offset;
  e.count = 3;
  e.stride = 32;
  return e;
}

// The sets array is indexed by texture unit and holds the set that unit takes, or -1 for none.
// Units 0 and 2 take set 0, units 1 and 7 take set 1. The output follows the order of the streams,
// then of the units, hence 0, 2, 1, 7; with position and colour that makes six entries.
TEST(StreamExpansion, TextureSetsGoToEveryUnitThatUsesThem) {
  const VertexElement streams[] = {Stream(VertexElement::kPosition), Stream(VertexElement::kTexCoord, 0, 12),
                                   Stream(VertexElement::kTexCoord, 1, 20), Stream(VertexElement::kColour)};
  const int32_t sets[8] = {0, 1, 0, -1, -1, -1, -1, 1};
  VertexElement out[Oz3::kMaxExpandedStreams];
  ASSERT_EQ(Oz3::ExpandStreams(streams, 4, sets, false, out), 6);
  EXPECT_EQ(out[0].semantic, VertexElement::kPosition);
  const uint32_t units[] = {0, 2, 1, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[1 + i].semantic, VertexElement::kTexCoord);
    EXPECT_EQ(out[1 + i].set, units[i]);
  }
  EXPECT_EQ(out[2].offset, 12u);
  EXPECT_EQ(out[3].offset, 20u);
  EXPECT_EQ(out[5].semantic, VertexElement::kColour);

  // Ignored colours give no entry; unused sets give none either.
  const int32_t none[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Only the position is left of the four streams.
  EXPECT_EQ(Oz3::ExpandStreams(streams, 4, none, true, out), 1);
}

// Four streams for eight units each would make 32 entries; the expansion has to stop at the size
// of the output array or it would write past its end.
TEST(StreamExpansion, NeverMoreThanTwentyEntries) {
  std::vector<VertexElement> streams(4, Stream(VertexElement::kTexCoord, 0));
  const int32_t sets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  VertexElement out[Oz3::kMaxExpandedStreams];
  EXPECT_EQ(Oz3::ExpandStreams(streams.data(), 4, sets, false, out), Oz3::kMaxExpandedStreams);
}

TEST(StreamExpansion, PositionMovesToTheEnd) {
  VertexElement streams[] = {Stream(VertexElement::kPosition, 0, 0), Stream(VertexElement::kNormal, 0, 16),
                             Stream(VertexElement::kTexCoord, 0, 28)};
  // The position changes places with the last stream rather than shifting the others down, so the
  // texture coordinates land in slot 0 and the normal stays put.
  Oz3::MovePositionLast(streams, 3);
  EXPECT_EQ(streams[0].semantic, VertexElement::kTexCoord);
  EXPECT_EQ(streams[1].semantic, VertexElement::kNormal);
  EXPECT_EQ(streams[2].semantic, VertexElement::kPosition);
  Oz3::MovePositionLast(streams, 3);  // already last: stays
  EXPECT_EQ(streams[2].semantic, VertexElement::kPosition);
}

TEST(StreamCache, MatchesTheLastSetUpUntilItsBufferGoes) {
  // The cache is shared by the whole process, so whatever an earlier test left there is dropped
  // first.
  Oz3::ClearStreamCache();
  EmulatedBuffer* buffer = new EmulatedBuffer(64);
  VertexElement a[2] = {Stream(VertexElement::kNormal), Stream(VertexElement::kPosition)};
  a[0].buffer = a[1].buffer = buffer;
  EXPECT_FALSE(Oz3::MatchesStreamCache(a, 2));
  Oz3::StoreStreamCache(a, 2);
  EXPECT_TRUE(Oz3::MatchesStreamCache(a, 2));
  // The number of streams is compared too: a matching first part is not enough.
  EXPECT_FALSE(Oz3::MatchesStreamCache(a, 1));
  VertexElement moved[2] = {a[0], a[1]};
  moved[1].offset = 4;
  EXPECT_FALSE(Oz3::MatchesStreamCache(moved, 2));
  // Another buffer going leaves the cache alone; this one's going empties it.
  EmulatedBuffer* other = new EmulatedBuffer(16);
  delete other;
  EXPECT_TRUE(Oz3::MatchesStreamCache(a, 2));
  // The array still holds the old pointer, so an entry left in the cache would go on matching,
  // even for a new buffer at the same address.
  delete buffer;
  EXPECT_FALSE(Oz3::MatchesStreamCache(a, 2));
  // A length of -1 marks the cache as empty.
  EXPECT_EQ(Oz3::GetStreamCache().length, -1);
}

}  // namespace
