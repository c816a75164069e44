// The device parts that need no window: the shared index widening, the options, the
// mode and placement choices, and the task mailbox.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/clock.h"
#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/gl/display_modes.h"
#include "tests/support/recording_device.h"

namespace {

using Oz3::Platform::DisplayModeInfo;

TEST(DeviceIndices, WidensTriangleListIndices) {
  oztest::RecordingDevice device;
  const uint16_t source[] = {9, 9, 1, 2, 3, 400, 500, 65535};
  device.indexBytes.assign(reinterpret_cast<const uint8_t*>(source),
                           reinterpret_cast<const uint8_t*>(source) + sizeof source);
  uint32_t out[6] = {};
  // The start index of 2 skips the two leading 9s, so the remaining six values make two triangles.
  // 65535 is in the source because it must stay 65535 in 32 bits; a widening that extended the
  // sign would turn it into 4294967295.
  EXPECT_EQ(device.GetIndices(1, nullptr, 16, 2, 6, out), 2);
  const uint32_t expected[] = {1, 2, 3, 400, 500, 65535};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(device.indexLocks, 1);
  EXPECT_EQ(device.indexUnlocks, 1);

  // One byte per index now, with the width argument 8 in place of 16. The three bytes make one
  // triangle, so only the first three entries of out matter here.
  device.indexBytes = {7, 8, 9};
  EXPECT_EQ(device.GetIndices(1, nullptr, 8, 0, 3, out), 1);
  EXPECT_EQ(out[2], 9u);
  // Only triangle lists; without an output nothing is read.
  EXPECT_EQ(device.GetIndices(2, nullptr, 8, 0, 3, out), 0);
  // Seven indices hold two whole triangles and one index over, which is dropped: 7 / 3 = 2. With a
  // null output the call only counts.
  EXPECT_EQ(device.GetIndices(1, nullptr, 8, 0, 7, nullptr), 2);
  // The two reads that gave indices took one lock each. Neither the refused primitive type nor the
  // count alone has locked the buffer.
  EXPECT_EQ(device.indexLocks, 2);
}

TEST(DeviceOptions, WordsAnywhereInTheTextChangeTheDefaults) {
  Device_GL_fixed defaults("");
  EXPECT_TRUE(defaults.UsesBufferObjects());
  EXPECT_TRUE(defaults.UsesFrameBufferObjects());
  EXPECT_FLOAT_EQ(defaults.GetAnisotropy(), 4.0f);
  EXPECT_FALSE(defaults.ReducesTextures());
  EXPECT_FALSE(defaults.ImageOriginUnreliable());
  EXPECT_TRUE(defaults.SleepsInBackground());

  // A word changes its own option only: the frame buffer objects stay on although the buffer
  // objects are turned off.
  Device_GL_fixed some("DISABLE_VBO ANISO=2");
  EXPECT_FALSE(some.UsesBufferObjects());
  EXPECT_TRUE(some.UsesFrameBufferObjects());
  EXPECT_FLOAT_EQ(some.GetAnisotropy(), 2.0f);

  // The words have no clean separators here: an x runs into the first, and REDUCE_TEXTURES and
  // NO_SLEEP touch. They still count, so the text is searched for each word rather than split into
  // a list.
  Device_GL_fixed all("xDISABLE_FBO,BROKEN_DEVIL;REDUCE_TEXTURESNO_SLEEP ANISO=0.5");
  EXPECT_FALSE(all.UsesFrameBufferObjects());
  EXPECT_TRUE(all.ImageOriginUnreliable());
  EXPECT_TRUE(all.ReducesTextures());
  EXPECT_FALSE(all.SleepsInBackground());
  EXPECT_FLOAT_EQ(all.GetAnisotropy(), 0.5f);
}

TEST(DeviceWithoutWindow, FailsSafely) {
  Device_GL_fixed device("");
  // Init fails without a window, and the calls after it run on the device in that state. Creators
  // must answer null and GetEffect 0 instead of reaching for OpenGL.
  EXPECT_FALSE(device.Init(0));
  EXPECT_EQ(device.GetWindow(), nullptr);
  EXPECT_EQ(device.CreateTexture(2, 4, 4, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(device.CreateVertexBuffer(64, false), nullptr);
  EXPECT_EQ(device.GetEffect(nullptr, nullptr, "default3d"), 0u);
  EXPECT_EQ(device.GetCaps(), 41u);
  // The sizes start at 1, so a sum of 0 shows that GetTextureInfo writes zeros for a null texture
  // and does not just return early.
  int w = 1, h = 1, kind = 1;
  device.GetTextureInfo(nullptr, &w, &h, &kind);
  EXPECT_EQ(w + h + kind, 0);
  EXPECT_EQ(device.GetCurrentTarget(), device.GetWindowTarget());
}

DisplayModeInfo Mode(int w, int h, int bits = 32, int hz = 60) { return {w, h, bits, hz}; }

TEST(FullScreenModes, ExactSizeAtTheDesktopDepthHighestRefreshFirst) {
  const std::vector<DisplayModeInfo> modes = {Mode(1024, 768, 32, 60), Mode(1024, 768, 16, 85),
                                              Mode(1024, 768, 32, 75), Mode(1024, 768, 32, 120),
                                              Mode(1920, 1080, 32, 60)};
  int w = 1024, h = 768;
  // The desktop's refresh rate of 75 is the upper limit and its depth of 32 must match. The 60 Hz
  // mode comes first in the list but second in the result, so the order is by refresh rate and not
  // as given.
  auto found = Oz3::FindFullScreenModes(modes, Mode(1920, 1080, 32, 75), w, h);
  ASSERT_EQ(found.size(), 2u);  // 16-bit and 120 Hz are left out
  EXPECT_EQ(found[0].refreshRate, 75);
  EXPECT_EQ(found[1].refreshRate, 60);
}

TEST(FullScreenModes, RequestIsLoweredToTheLargestModeInsideIt) {
  const std::vector<DisplayModeInfo> modes = {Mode(800, 600), Mode(1152, 720), Mode(640, 480)};
  // All three modes fit inside 1280x720, and 1152x720 is the largest of them. The width and height
  // are passed by reference and come back as the size chosen, so a caller must read them again
  // after the call.
  int w = 1280, h = 720;
  auto found = Oz3::FindFullScreenModes(modes, Mode(1920, 1080, 32, 50), w, h);
  EXPECT_EQ(w, 1152);
  EXPECT_EQ(h, 720);
  ASSERT_EQ(found.size(), 1u);  // a desktop below 60 Hz still allows 60
  EXPECT_EQ(found[0].width, 1152);
}

TEST(FullScreenModes, NoModeInsideTheRequestFindsNone) {
  // Xvfb's display has only its own size.
  int w = 1024, h = 768;
  EXPECT_TRUE(Oz3::FindFullScreenModes({Mode(1920, 1080, 24, 0)}, Mode(1920, 1080, 24, 0), w, h)
                  .empty());
  // When nothing fits, the request comes back as it went in, so the caller still has the size it
  // asked for.
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST(FullScreenModes, Availability) {
  const std::vector<DisplayModeInfo> modes = {Mode(1920, 1080), Mode(1024, 768)};
  const DisplayModeInfo desktop = Mode(1600, 900);
  EXPECT_TRUE(Oz3::IsDisplayModeAvailable(modes, desktop, 1, 1280, 720));
  // 1700x800 would fit inside the 1920x1080 mode, so it is the 1600 wide desktop that refuses it.
  EXPECT_FALSE(Oz3::IsDisplayModeAvailable(modes, desktop, 2, 1700, 800));  // wider than desktop
  EXPECT_FALSE(Oz3::IsDisplayModeAvailable(modes, desktop, 1, 2000, 100));  // wider than any mode
  EXPECT_TRUE(Oz3::IsDisplayModeAvailable(modes, desktop, 0, 1024, 768));
  EXPECT_TRUE(Oz3::IsDisplayModeAvailable(modes, desktop, 0, 1280, 800));  // lowered to 1024x768
  // Both modes are larger than 800x600, and a request is only ever lowered, so there is nothing to
  // fall back to.
  EXPECT_FALSE(Oz3::IsDisplayModeAvailable(modes, desktop, 0, 800, 600));
}

TEST(WindowPlacement, CentresOnTheFirstMonitorWithoutAGameWindow) {
  // Each rectangle is left, top, right, bottom in desktop coordinates, so the second monitor is
  // 1280 wide and begins at x 1920.
  const std::vector<Oz3::ScreenRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  int x = -1, y = -1;
  EXPECT_FALSE(Oz3::ChooseWindowPlacement(monitors, {}, 1030, 800, x, y));
  // The game window lies on the first monitor, which leaves the second. Centring 1030x800 there
  // leaves 125 pixels on either side, so x is 1920 + 125 = 2045, and y is (1024 - 800) / 2 = 112.
  EXPECT_TRUE(Oz3::ChooseWindowPlacement(monitors, {{100, 50, 1124, 818}}, 1030, 800, x, y));
  EXPECT_EQ(x, (3200 - 1030 + 1920) / 2);
  EXPECT_EQ(y, (1024 - 800 + 0) / 2);
  // A window whose corner lies on the edge counts for that monitor too.
  EXPECT_FALSE(Oz3::ChooseWindowPlacement(monitors, {{1920, 0, 2000, 100}, {5, 5, 6, 6}}, 1030,
                                          800, x, y));
  EXPECT_FALSE(Oz3::ChooseWindowPlacement({}, {{0, 0, 1, 1}}, 1030, 800, x, y));
}

// A task that notes the thread it ran on.
struct NoteThread : Device_GL::task {
  // Atomic because the test thread reads these while a poster thread may be inside RunTask with
  // the same task. The default id stands for no thread, so it equals no running thread's id before
  // the first run.
  std::atomic<std::thread::id> ranOn{};
  std::atomic<int> runs{0};
  void Run() override {
    ranOn = std::this_thread::get_id();
    ++runs;
  }
};

// Makes the mailbox mutex reachable from the tests, so that one of them can hold it from another
// thread.
class MailboxDevice : public Device_GL_fixed {
 public:
  MailboxDevice() : Device_GL_fixed("") {}
  using Device_GL::MailboxMutex;
};

// Polls about every 10 ms, for some five seconds at most. The condition is called once more for
// the result, even after it came true, so it must stay true and put up with the extra call; the
// tests below also serve tasks inside it.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(DeviceTasks, OnTheOpenGLThreadATaskRunsAtOnceWithoutTheMailbox) {
  MailboxDevice device;
  std::atomic<bool> held{false}, release{false};
  // Holds the mailbox lock until told to let go. If RunTask took the lock on this thread, the test
  // would hang instead of passing by luck.
  std::thread holder([&] {
    device.MailboxMutex().Lock();
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    device.MailboxMutex().Unlock();
  });
  // RunTask must not be called before the lock is really held, or the test would prove nothing.
  ASSERT_TRUE(WaitFor([&] { return held.load(); }));
  NoteThread task;
  device.RunTask(&task);
  EXPECT_EQ(task.runs, 1);
  EXPECT_EQ(task.ranOn.load(), std::this_thread::get_id());
  device.RunTask(nullptr);
  // Must come before the join, since the holder loops until it sees the flag.
  release = true;
  holder.join();
}

TEST(DeviceTasks, APostedTaskRunsWhenTheOpenGLThreadServes) {
  MailboxDevice device;
  NoteThread task;
  std::atomic<bool> returned{false};
  std::thread poster([&] {
    device.RunTask(&task);
    returned = true;
  });
  // Nothing runs it until the OpenGL thread serves.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(task.runs, 0);
  EXPECT_FALSE(returned);
  // This thread is the one that has to serve, so the condition serves before it looks at the flag.
  // Merely waiting for the flag would leave the poster blocked in RunTask.
  ASSERT_TRUE(WaitFor([&] {
    device.ServeTasks();
    return returned.load();
  }));
  poster.join();
  EXPECT_EQ(task.runs, 1);
  EXPECT_EQ(task.ranOn.load(), std::this_thread::get_id());
}

TEST(DeviceTasks, ASecondPosterWaitsForTheFirstTask) {
  MailboxDevice device;
  NoteThread first, second;
  std::atomic<int> finished{0};
  std::thread a([&] {
    device.RunTask(&first);
    ++finished;
  });
  // Gives the first poster time to take the slot before the second arrives. The checks hold for
  // either order, as they only count runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::thread b([&] {
    device.RunTask(&second);
    ++finished;
  });
  // One task a serve: the second poster gets the slot only once the first task ran.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(first.runs + second.runs, 0);
  ASSERT_TRUE(WaitFor([&] {
    device.ServeTasks();
    return finished == 2;
  }));
  a.join();
  b.join();
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 1);
}

TEST(DeviceTasks, WithTheServeFlagTheOpenGLThreadServesUntilItIsCleared) {
  MailboxDevice device;
  NoteThread tasks[3];
  device.ServeTasks();  // the first serve records the device that wakes on the flag
  // Without the flag a serve handles at most one task. The loader would then stay blocked on its
  // second task while this thread waited for it in join.
  Device_GL::SetServeTasks(true);
  std::thread loader([&] {
    for (NoteThread& task : tasks) device.RunTask(&task);
    // RunTask returns only after its task has run, so the flag is cleared after the third task and
    // none is left behind.
    Device_GL::SetServeTasks(false);
  });
  device.ServeTasks();  // returns only when the loader clears the flag
  loader.join();
  for (NoteThread& task : tasks) EXPECT_EQ(task.runs, 1);
}

}  // namespace
