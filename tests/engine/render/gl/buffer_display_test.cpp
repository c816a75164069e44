// Data buffers and the indexed draw on the test display: buffer objects and system memory,
// locks from the OpenGL thread and from a loader thread, triangles where they belong, the
// stream cache, and no stale binding after a buffer goes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/render/gl/data_buffer.h"
#include "engine/render/gl/frame_stats.h"
#include "tests/engine/render/gl/texture_display_support.h"
#include "tests/engine/render/gl/texture_fixtures.h"
#include "tests/engine/render/gl/texture_probe.h"

namespace {

struct Path {
  const char* name;
  const char* options;
  bool keepBufferObjects;
};

// Interleaved vertices: position (3 floats), then colour (4 bytes).
struct Vertex {
  float x, y, z;
  uint8_t rgba[4];
};

class BufferTest : public oztest::DisplayFixture, public testing::WithParamInterface<Path> {
 protected:
  void OpenPath() {
    const Device_GL::Features kept{GetParam().keepBufferObjects, true, true, true, true, true, true};
    ASSERT_NO_FATAL_FAILURE(Open(GetParam().options, &kept));
  }

  // A quad in clip space in one colour, in a vertex and an index buffer.
  DataBuffer* Quad(float x0, float y0, float x1, float y1, uint32_t rgba, DataBuffer*& indices) {
    DataBuffer* vertices = device_->CreateVertexBuffer(4 * sizeof(Vertex), false);
    auto* v = static_cast<Vertex*>(device_->LockVertexBuffer(vertices, 2));
    EXPECT_NE(v, nullptr);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
      v[i] = {corners[i][0], corners[i][1], 0,
              {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)}};
    }
    device_->UnlockVertexBuffer(vertices);
    indices = device_->CreateIndexBuffer(12, false);
    auto* index = static_cast<uint16_t*>(device_->LockIndexBuffer(indices, 2));
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(index, quad, sizeof quad);
    device_->UnlockIndexBuffer(indices);
    return vertices;
  }

  void Streams(DataBuffer* vertices, VertexElement streams[2]) {
    streams[0] = VertexElement();
    streams[0].buffer = vertices;
    streams[0].offset = 0;
    streams[0].stride = sizeof(Vertex);
    streams[0].count = 3;
    streams[0].semantic = VertexElement::kPosition;
    streams[1] = streams[0];
    streams[1].offset = offsetof(Vertex, rgba);
    streams[1].type = VertexElement::kUnsignedByte;
    streams[1].count = 4;
    streams[1].semantic = VertexElement::kColour;
  }
};

TEST_P(BufferTest, BuffersOfTheRightKind) {
  ASSERT_NO_FATAL_FAILURE(OpenPath());
  DataBuffer* vertices = device_->CreateVertexBuffer(100, true);
  DataBuffer* indices = device_->CreateIndexBuffer(30, false);
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->Size(), 100u);
  const bool hardware = device_->UsesBufferObjects();
  EXPECT_EQ(dynamic_cast<GLHardwareBuffer*>(vertices) != nullptr, hardware);
  EXPECT_EQ(dynamic_cast<GLHardwareBuffer*>(indices) != nullptr, hardware);
  if (auto* emulated = dynamic_cast<EmulatedBuffer*>(vertices)) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(emulated->Data()) % 16, 0u);
  }

  // Written, then read back through a lock for reading.
  auto* bytes = static_cast<uint8_t*>(device_->LockVertexBuffer(vertices, 2));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 100; ++i) bytes[i] = uint8_t(i * 7);
  device_->UnlockVertexBuffer(vertices);
  bytes = static_cast<uint8_t*>(device_->LockVertexBuffer(vertices, 0));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[99], uint8_t(99 * 7));
  device_->UnlockVertexBuffer(vertices);
  EXPECT_EQ(oztest::BoundArrayBuffer(), 0u);

  // Index widening through the device.
  auto* index = static_cast<uint16_t*>(device_->LockIndexBuffer(indices, 1));
  for (int i = 0; i < 15; ++i) index[i] = uint16_t(1000 + i);
  device_->UnlockIndexBuffer(indices);
  uint32_t out[6] = {};
  EXPECT_EQ(device_->GetIndices(1, indices, 16, 2, 6, out), 2);
  EXPECT_EQ(out[0], 1002u);
  EXPECT_EQ(out[5], 1007u);
  EXPECT_EQ(device_->GetIndices(1, indices, 16, 10, 6, out), 0);  // past the end

  device_->DestroyVertexBuffer(vertices);
  device_->DestroyIndexBuffer(indices);
  device_->DestroyVertexBuffer(nullptr);
}

TEST_P(BufferTest, TrianglesLandWhereTheyBelong) {
  ASSERT_NO_FATAL_FAILURE(OpenPath());
  DataBuffer* indices = nullptr;
  DataBuffer* vertices = Quad(-1, -1, 0, 0, oztest::kGreen, indices);  // the lower left quarter
  device_->Clear(0, 0, 1, true, true);
  VertexElement streams[2];
  Streams(vertices, streams);
  Oz3::GetFrameStats() = Oz3::FrameStats();
  device_->DrawBuffers(1, indices, 16, 0, 6, streams, 2, 0, 0);
  // The position stream is moved to the end of the caller's array.
  EXPECT_EQ(streams[0].semantic, VertexElement::kColour);
  EXPECT_EQ(streams[1].semantic, VertexElement::kPosition);
  device_->DrawBuffers(1, indices, 16, 0, 6, streams, 2, 0, 0);
  const Oz3::FrameStats stats = Oz3::GetFrameStats();
  EXPECT_EQ(stats.stateSetups, 1);  // the second draw finds its streams set up
  EXPECT_EQ(stats.drawCalls, 2);
  EXPECT_EQ(stats.triangles, 4);
  EXPECT_EQ(oztest::BackBufferPixel(10, 10), oztest::kGreen);
  EXPECT_EQ(oztest::BackBufferPixel(60, 60), oztest::kGreen);
  EXPECT_EQ(oztest::BackBufferPixel(70, 10), oztest::kBlue);
  EXPECT_EQ(oztest::BackBufferPixel(10, 70), oztest::kBlue);
  // Indices past the end of their buffer draw nothing.
  device_->DrawBuffers(1, indices, 16, 0, 9, streams, 2, 0, 0);
  EXPECT_EQ(Oz3::GetFrameStats().drawCalls, 2);
  device_->DestroyVertexBuffer(vertices);
  device_->DestroyIndexBuffer(indices);
}

// GL names and memory come back for new buffers: nothing cached may still point at the
// old ones.
TEST_P(BufferTest, ANewBufferAfterADeletedOneIsDrawnFromItsOwnData) {
  ASSERT_NO_FATAL_FAILURE(OpenPath());
  VertexElement streams[2];
  for (uint32_t colour : {oztest::kRed, oztest::kGreen, oztest::kYellow}) {
    SCOPED_TRACE(colour);
    DataBuffer* indices = nullptr;
    DataBuffer* vertices = Quad(-1, -1, 1, 1, colour, indices);
    // A stale binding would make the driver's buffer look too small.
    EXPECT_EQ(dynamic_cast<GLHardwareBuffer*>(vertices) != nullptr, device_->UsesBufferObjects());
    Streams(vertices, streams);
    device_->Clear(0, 0, 0, true, true);
    device_->DrawBuffers(1, indices, 16, 0, 6, streams, 2, 0, 0);
    EXPECT_EQ(oztest::BackBufferPixel(64, 64), colour);
    auto* hardware = dynamic_cast<GLHardwareBuffer*>(vertices);
    const uint32_t name = hardware ? hardware->Name() : 0;
    device_->DestroyVertexBuffer(vertices);
    device_->DestroyIndexBuffer(indices);
    // The driver may hand the name out again at once; the cache must not claim it bound.
    if (name) {
      EXPECT_EQ(Oz3::GetBoundBuffer(false), 0u);
    }
    EXPECT_EQ(Oz3::GetStreamCache().length, -1);
  }
}

TEST_P(BufferTest, ALoaderThreadsLockFillsTheBufferOnUnlock) {
  ASSERT_NO_FATAL_FAILURE(OpenPath());
  DataBuffer* buffer = nullptr;
  std::atomic<bool> done{false};
  std::atomic<bool> shadowed{false};
  std::thread loader([&] {
    buffer = device_->CreateVertexBuffer(64, false);
    auto* bytes = static_cast<uint8_t*>(device_->LockVertexBuffer(buffer, 2));
    shadowed = buffer->shadow != nullptr && bytes == buffer->shadow.get();
    for (int i = 0; i < 64; ++i) bytes[i] = uint8_t(200 - i);
    device_->UnlockVertexBuffer(buffer);
    done = true;
  });
  ASSERT_TRUE(oztest::PumpUntil([&] {
    device_->Clear(0, 0, 0, true, true);
    return done.load();
  }));
  loader.join();
  EXPECT_EQ(shadowed.load(), device_->UsesBufferObjects());
  EXPECT_EQ(buffer->shadow, nullptr);
  auto* bytes = static_cast<uint8_t*>(device_->LockVertexBuffer(buffer, 0));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 200);
  EXPECT_EQ(bytes[63], 200 - 63);
  device_->UnlockVertexBuffer(buffer);
  device_->DestroyVertexBuffer(buffer);
}

// A loader thread's reading lock sees what the buffer holds; a read-write lock changes
// only what it writes; neither loses what the buffer held.
TEST_P(BufferTest, ALoaderThreadsReadingLocksSeeAndKeepTheContents) {
  ASSERT_NO_FATAL_FAILURE(OpenPath());
  DataBuffer* buffer = device_->CreateVertexBuffer(4096, false);
  ASSERT_NE(buffer, nullptr);
  auto* bytes = static_cast<uint8_t*>(device_->LockVertexBuffer(buffer, 2));
  for (int i = 0; i < 4096; ++i) bytes[i] = uint8_t(i * 7 + 1);
  device_->UnlockVertexBuffer(buffer);

  std::atomic<bool> done{false};
  int seen = 0;
  std::thread loader([&] {
    auto* read = static_cast<uint8_t*>(device_->LockVertexBuffer(buffer, 0));
    for (int i = 0; i < 4096; ++i) seen += read[i] == uint8_t(i * 7 + 1);
    device_->UnlockVertexBuffer(buffer);
    auto* edit = static_cast<uint8_t*>(device_->LockVertexBuffer(buffer, 1));
    edit[100] = 0xEE;
    device_->UnlockVertexBuffer(buffer);
    done = true;
  });
  ASSERT_TRUE(oztest::PumpUntil([&] {
    device_->Clear(0, 0, 0, true, true);
    return done.load();
  }));
  loader.join();
  EXPECT_EQ(seen, 4096);
  bytes = static_cast<uint8_t*>(device_->LockVertexBuffer(buffer, 0));
  ASSERT_NE(bytes, nullptr);
  int kept = 0;
  for (int i = 0; i < 4096; ++i) kept += bytes[i] == (i == 100 ? 0xEE : uint8_t(i * 7 + 1));
  EXPECT_EQ(kept, 4096);
  device_->UnlockVertexBuffer(buffer);
  device_->DestroyVertexBuffer(buffer);
}

INSTANTIATE_TEST_SUITE_P(Paths, BufferTest,
                         testing::Values(Path{"BufferObjects", "", true},
                                         Path{"DisableVboOption", "DISABLE_VBO", true},
                                         Path{"DriverWithoutThem", "", false}),
                         [](const testing::TestParamInfo<Path>& info) { return info.param.name; });

class StreamSetupTest : public oztest::DisplayFixture {};

TEST_F(StreamSetupTest, TextureSetsReachTheUnitsThePassChose) {
  ASSERT_NO_FATAL_FAILURE(Open());
  device_->SetTexCoordSet(0, 1);
  device_->SetTexCoordSet(2, 0);
  device_->SetTexCoordSet(5, 0);
  float vertices[4][5] = {};
  const uint16_t indices[3] = {0, 1, 2};
  VertexElement streams[3] = {
      oztest::ClientStream(&vertices[0][0], sizeof vertices[0], 3, VertexElement::kPosition),
      oztest::ClientStream(&vertices[0][3], sizeof vertices[0], 2, VertexElement::kTexCoord, 0),
      oztest::ClientStream(&vertices[0][3], sizeof vertices[0], 2, VertexElement::kTexCoordUnit6)};
  device_->DrawFromMemory(1, indices, 16, 0, 3, streams, 3, 0, 0);
  EXPECT_FALSE(oztest::TexCoordArrayEnabled(0));
  EXPECT_TRUE(oztest::TexCoordArrayEnabled(2));
  EXPECT_EQ(oztest::TexCoordArrayPointer(2), &vertices[0][3]);
  EXPECT_TRUE(oztest::TexCoordArrayEnabled(5));
  EXPECT_TRUE(oztest::TexCoordArrayEnabled(6));
  EXPECT_FALSE(oztest::TexCoordArrayEnabled(7));
  // After the pass every unit's set is -1 again: nothing takes the coordinates.
  device_->EndPass(0);
  device_->DrawFromMemory(1, indices, 16, 0, 3, streams, 3, 0, 0);
  EXPECT_FALSE(oztest::TexCoordArrayEnabled(2));
  EXPECT_TRUE(oztest::TexCoordArrayEnabled(6));
}

// The cache compares streams as the pass sees them: ignored colours are left out.
TEST_F(StreamSetupTest, IgnoredVertexColoursAreLeftOutOfTheComparison) {
  ASSERT_NO_FATAL_FAILURE(Open());
  static const float vertices[3][7] = {{-1, -1, 0, 1, 0, 0, 1}, {1, -1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 0, 0, 1}};
  static const uint16_t indices[3] = {0, 1, 2};
  VertexElement streams[2] = {
      oztest::ClientStream(&vertices[0][3], sizeof vertices[0], 4, VertexElement::kColour),
      oztest::ClientStream(&vertices[0][0], sizeof vertices[0], 3, VertexElement::kPosition)};
  Oz3::GetFrameStats() = Oz3::FrameStats();
  // Each draw from memory counts a set-up of its own; the draw counts one when the
  // streams differ from the last set-up.
  device_->DrawFromMemory(1, indices, 16, 0, 3, streams, 2, 0, 0);
  device_->DrawFromMemory(1, indices, 16, 0, 3, streams, 2, 0, 0);
  EXPECT_EQ(Oz3::GetFrameStats().stateSetups, 2 + 1);
  device_->IgnoreVertexColours(true);
  device_->DrawFromMemory(1, indices, 16, 0, 3, streams, 2, 0, 0);
  EXPECT_EQ(Oz3::GetFrameStats().stateSetups, 3 + 1 + 1);
  EXPECT_TRUE(oztest::ColourArrayEnabled());  // set up all the same
  device_->DrawFromMemory(1, indices, 16, 0, 3, streams + 1, 1, 0, 0);
  EXPECT_EQ(Oz3::GetFrameStats().stateSetups, 5 + 1);
  EXPECT_EQ(Oz3::GetFrameStats().drawCalls, 4);
}

}  // namespace
