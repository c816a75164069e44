// A load whose memory runs out: any one allocation of a scene load may fail, and the load
// then fails with a line naming the file, gives back what it made, and leaves the thread
// able to load as before. The program's operator new is replaced here so that a test can
// make the n-th allocation of its thread fail; no other test sets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "engine/render/scene/model.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/sample_scene.h"
#include "tools/scene_writer.h"

namespace {

// Allocations of this thread until one fails (that one included); -1: none fails.
thread_local long gAllocationsToFailure = -1;
// Allocations of this thread so far.
thread_local long gAllocations = 0;

void* Allocate(std::size_t size) {
  ++gAllocations;
  if (gAllocationsToFailure >= 0 && gAllocationsToFailure-- == 0) return nullptr;
  return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
