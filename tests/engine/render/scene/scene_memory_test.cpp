// A load whose memory runs out: any one allocation of a scene load may fail, and the load
// then fails with a line naming the file, gives back what it made, and leaves the thread
// able to load as before. The program's operator new is replaced here so that a test can
// make the n-th allocation of its thread fail; no other test sets it. It also counts what
// the program holds (held_bytes.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "engine/render/scene/model.h"
#include "tests/engine/render/scene/held_bytes.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/sample_scene.h"
#include "tools/scene_writer.h"

namespace {

// Allocations of this thread until one fails (that one included); -1: none fails.
thread_local long gAllocationsToFailure = -1;
// Allocations of this thread so far.
thread_local long gAllocations = 0;

// Bytes held by every thread, and the most held since the last reset.
std::atomic<uint64_t> gHeld{0};
std::atomic<uint64_t> gHeldPeak{0};

// Each block is preceded by a header of its alignment (at least the default one), whose
// last word is the block's size.
constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* Allocate(std::size_t size, std::size_t alignment = kDefaultAlignment) {
  ++gAllocations;
  if (gAllocationsToFailure >= 0 && gAllocationsToFailure-- == 0) return nullptr;
  const std::size_t header = std::max(alignment, kDefaultAlignment);
  const std::size_t total = (header + size + header - 1) / header * header;
  auto* block = static_cast<unsigned char*>(header == kDefaultAlignment ? std::malloc(total)
                                                                        : std::aligned_alloc(header, total));
  if (!block) return nullptr;
  reinterpret_cast<std::size_t*>(block + header)[-1] = size;
  const uint64_t held = gHeld.fetch_add(size, std::memory_order_relaxed) + size;
  uint64_t peak = gHeldPeak.load(std::memory_order_relaxed);
  while (held > peak && !gHeldPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
  return block + header;
}

void Free(void* p, std::size_t alignment = kDefaultAlignment) {
  if (!p) return;
  gHeld.fetch_sub(static_cast<std::size_t*>(p)[-1], std::memory_order_relaxed);
  std::free(static_cast<unsigned char*>(p) - std::max(alignment, kDefaultAlignment));
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = kDefaultAlignment) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

// The aligned forms too: the model's arena takes its blocks through them.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t a) noexcept { Free(p, std::size_t(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { Free(p, std::size_t(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { Free(p, std::size_t(a)); }

namespace oztest {

// The peak is kept as an absolute figure; the reset's own level is taken off again.
uint64_t gHeldAtReset = 0;

void ResetHeldPeak() {
  gHeldAtReset = gHeld.load(std::memory_order_relaxed);
  gHeldPeak.store(gHeldAtReset, std::memory_order_relaxed);
}

uint64_t HeldPeak() {
  return gHeldPeak.load(std::memory_order_relaxed) - gHeldAtReset;
}

}  // namespace oztest

namespace {

struct Attempt {
  bool ok = false;
  std::string printed;
  long allocations = 0;  // the load's own
  bool failing = false;  // one of them failed
};

// Runs f on a thread of its own, whose first load finds none of the storage a thread
// keeps between loads: the most allocations a load can make.
template <class F>
void OnFreshThread(F f) {
  std::thread(f).join();
}

// Runs the load with the n-th of its allocations failing (none for -1).
template <class Load>
Attempt FailingAt(long n, Load load) {
  Attempt out;
  testing::internal::CaptureStdout();
  const long before = gAllocations;
  gAllocationsToFailure = n;
  out.ok = load();
  out.failing = n >= 0 && gAllocationsToFailure < 0;
  gAllocationsToFailure = -1;
  out.allocations = gAllocations - before;
  out.printed = testing::internal::GetCapturedStdout();
  return out;
}

class SceneMemory : public testing::Test {
 protected:
  void SetUp() override {
    // A mesh, a light, a camera, a material library and an embedded texture.
    ASSERT_TRUE(tools::WriteScene(path, tools::SampleScene()));
  }

  // The load's allocations on a fresh thread, then each of them made to fail in turn, each
  // time on a fresh thread, checked by check(n), which tells whether the n-th came (the
  // recording device's logs grow in steps, so a load may make a few fewer).
  template <class Load, class Check>
  void ForEachFailure(Load load, Check check) {
    // The first load of the program also makes what the process keeps (the device's
    // lists, the core's): the second is counted.
    long allocations = 0;
    for (int run = 0; run < 2; ++run) {
      OnFreshThread([&] {
        const Attempt whole = load(-1);
        EXPECT_TRUE(whole.ok);
        allocations = whole.allocations;
      });
    }
    ASSERT_GT(allocations, 0);
    long failing = 0;
    for (long n = 0; n < allocations; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations));
      OnFreshThread([&] { failing += check(n) ? 1 : 0; });
      if (testing::Test::HasFailure()) return;
    }
    EXPECT_GE(failing, allocations - 5);
  }

  const std::string outOfMemory() const { return "Load(" + path + "): out of memory; the scene is not loaded\n"; }

  oztest::TempDir dir;
  const std::string path = dir.file("s.3dn");
};

TEST_F(SceneMemory, AnAllocationFailingInTheBuildFailsTheLoadAndTheNextBuildsAsBefore) {
  std::string fresh;
  OnFreshThread([&] {
    CRender::Object model;
    ASSERT_TRUE(FailingAt(-1, [&] { return model.BuildScene(path); }).ok);
    fresh = oztest::ModelBytes(model, true);
  });
  auto build = [&](long n) {
    CRender::Object model;
    return FailingAt(n, [&] { return model.BuildScene(path); });
  };
  ForEachFailure(build, [&](long n) {
    CRender::Object model;
    const Attempt attempt = FailingAt(n, [&] { return model.BuildScene(path); });
    if (!attempt.failing) return false;
    EXPECT_FALSE(attempt.ok);
    EXPECT_NE(attempt.printed.find(outOfMemory()), std::string::npos) << attempt.printed;
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_TRUE(model.nodes.empty() && model.meshes.empty() && model.vertexBuffers.empty());
    // What the thread keeps between loads is whole: the next load builds the same model.
    CRender::Object next;
    EXPECT_EQ(oztest::ModelBytes(next, FailingAt(-1, [&] { return next.BuildScene(path); }).ok), fresh);
    return true;
  });
}

TEST_F(SceneMemory, AnAllocationFailingInTheUploadGivesTheDevicesBuffersBack) {
  oztest::RecordingDevice& device = oztest::SceneCore().device;
  const int liveBefore = device.LiveBuffers();
  auto load = [&](long n) {
    CRender::Object model;
    const Attempt attempt = FailingAt(n, [&] { return model.Load(path, nullptr); });
    EXPECT_GT(device.LiveBuffers(), liveBefore);
    EXPECT_TRUE(model.Unload());
    return attempt;
  };
  ForEachFailure(load, [&](long n) {
    CRender::Object model;
    const Attempt attempt = FailingAt(n, [&] { return model.Load(path, nullptr); });
    if (!attempt.failing) return !model.Unload();
    EXPECT_FALSE(attempt.ok);
    EXPECT_NE(attempt.printed.find(outOfMemory()), std::string::npos) << attempt.printed;
    EXPECT_EQ(model.device, nullptr);
    EXPECT_EQ(device.LiveBuffers(), liveBefore);
    return true;
  });
  EXPECT_EQ(device.LiveBuffers(), liveBefore);
}

}  // namespace
