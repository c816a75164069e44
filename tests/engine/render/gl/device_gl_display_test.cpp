// The OpenGL device on the test display: its window, clearing and presenting, input
// through the window, other threads' work and contexts, matrices and debug lines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/core/clock.h"
#include "engine/window/sdl/platform.h"
#include "engine/window/sdl/sdl_platform.h"
#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/gl/display_modes.h"
#include "engine/render/gl/frame_stats.h"
#include "engine/window/screen.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"

namespace {

namespace Platform = Oz3::Platform;

// The variable exists so that the call runs during static initialisation, since gtest must know an
// environment before RUN_ALL_TESTS. gtest takes ownership of the object, so nothing here may
// delete it.
const testing::Environment* const kObjects =
    testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

// The window layer, the event queue and the input state belong to the process, not to a device, so
// they are reset around every test. A device held in a test body is destroyed before TearDown
// runs, so the final reset comes after its window has been given up.
class DeviceDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    Oz3::ResetWindowLayerForTesting();
    Oz3::ClearWindowEvents();
    Oz3::ResetInputState();
  }
  void TearDown() override { Oz3::ResetWindowLayerForTesting(); }

  // Takes the size by value, so whatever SetMode writes back into it is lost to the caller; a test
  // that checks the size actually granted calls SetMode itself. Failures use EXPECT because ASSERT
  // cannot be used in a function that returns a value, so the device comes back even when a step
  // failed.
  static std::unique_ptr<Device_GL_fixed> Open(int mode, int width, int height,
                                               const std::string& options = "") {
    auto device = std::make_unique<Device_GL_fixed>(options);
    EXPECT_TRUE(device->SetMode(mode, width, height, L"")) << Platform::GetLastError();
    EXPECT_TRUE(device->Init(0));
    return device;
  }
  // The window system hands out focus some time after the window is created, so messages are
  // pumped while waiting. Tests that time Present or send keys need this first: an unfocused
  // Present waits, and typed keys go to the focused window.
  static bool WaitForFocus(Device_GL& device) {
    return oztest::PumpUntil([&] { return Platform::IsForegroundWindow(device.GetWindow()); });
  }
  // Asks the window system rather than the window layer, so a size compared with this one is
  // checked against an independent source.
  static Oz3::ScreenRect ClientRect(Device_GL& device) {
    Oz3::ScreenRect rect;
    Platform::GetSystemWindowRect(Platform::GetSystemWindowId(device.GetWindow()), rect);
    return rect;
  }
};

TEST_F(DeviceDisplayTest, WindowHasItsClassAndTheRecordedClientSize) {
  Platform::DisplayModeInfo desktop;
  ASSERT_TRUE(Platform::GetDesktopDisplayMode(desktop)) << Platform::GetLastError();
  struct Case {
    int mode, width, height;
  } cases[] = {{1, 1024, 768}, {1, 1280, 720}, {2, 1024, 768}, {0, 1024, 768}, {0, 1280, 720}};
  for (const Case& c : cases) {
    // SetMode takes the size by reference and may change it, so it gets copies and the case table
    // stays as written.
    int width = c.width, height = c.height;
    int expectedWidth = c.width, expectedHeight = c.height;
    // When no full-screen mode is found for the requested size, the device is expected to use the
    // desktop's size. On a 1920x1080 desktop without a fitting mode, a request for 1024x768 should
    // therefore report 1920x1080.
    if (c.mode == Oz3::kFullScreen &&
        Oz3::FindFullScreenModes(Platform::GetDisplayModes(), desktop, expectedWidth,
                                 expectedHeight)
            .empty()) {
      expectedWidth = desktop.width;
      expectedHeight = desktop.height;
    }
    auto device = std::make_unique<Device_GL_fixed>("");
    ASSERT_TRUE(device->SetMode(c.mode, width, height, L"")) << Platform::GetLastError();
    ASSERT_TRUE(device->Init(0));
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.width << "x" << c.height);
    EXPECT_EQ(width, expectedWidth);
    EXPECT_EQ(height, expectedHeight);
    const uint64_t id = Platform::GetSystemWindowId(device->GetWindow());
    EXPECT_EQ(Platform::GetSystemWindowClass(id), "OZ2LINUX");
    EXPECT_EQ(Platform::FindWindowByClass("OZ2LINUX"), id);
    // The result is ignored on purpose: this only gives the window system time to apply the size,
    // and the comparisons below report the rectangle that was really reached.
    oztest::PumpUntil([&] { return ClientRect(*device).Width() == expectedWidth; });
    const Oz3::ScreenRect rect = ClientRect(*device);
    EXPECT_EQ(rect.Width(), expectedWidth);
    EXPECT_EQ(rect.Height(), expectedHeight);
    // The window layer and the window's render target know the size.
    EXPECT_EQ(Oz3::GetClientWidth(), expectedWidth);
    EXPECT_EQ(Oz3::GetClientHeight(), expectedHeight);
    EXPECT_EQ(device->GetWindowTarget()->viewportWidth, expectedWidth);
    EXPECT_EQ(Oz3::GetGameWindow(), device->GetWindow());
    if (c.mode == Oz3::kFullScreen && Oz3::GetFullScreenSettings().fields == 0) {
      EXPECT_EQ(rect.left, 0);  // covering the desktop
      EXPECT_EQ(rect.top, 0);
    }
  }
  // Each device died at the end of its loop pass, and destroying it must also clear the registered
  // game window.
  EXPECT_EQ(Oz3::GetGameWindow(), nullptr);
}

TEST_F(DeviceDisplayTest, OnlyTheSizeableWindowCanBeResized) {
  // Mode 1 is a framed window of fixed size, mode 2 a framed one the user can resize, and mode 0
  // has no frame at all.
  const struct {
    int mode;
    bool resizable, borderless;
  } cases[] = {{1, false, false}, {2, true, false}, {0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto device = Open(c.mode, 640, 480);
    ASSERT_NE(device->GetWindow(), nullptr);
    const Uint32 flags = SDL_GetWindowFlags(device->GetWindow()->window);
    EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, c.resizable);
    EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, c.borderless);
  }
}

TEST_F(DeviceDisplayTest, ClearedBackBufferHasTheClearColour) {
  auto device = Open(1, 320, 240);
  device->Clear(0.25f, 0.5f, 0.75f, true, true);
  const oztest::Pixel p = oztest::ReadBackPixel(160, 120);
  // With 8 bits a channel, 0.25, 0.5 and 0.75 become 63.75, 127.5 and 191.25. The tolerance of one
  // accepts either rounding of the half.
  EXPECT_NEAR(p.r, 64, 1);
  EXPECT_NEAR(p.g, 128, 1);
  EXPECT_NEAR(p.b, 191, 1);
  device->Clear(1, 0, 0, false, true);  // depth only: the colour stays
  // Had the colour been cleared as well, the red passed above would have brought blue down to 0.
  EXPECT_NEAR(oztest::ReadBackPixel(10, 10).b, 191, 1);
}

TEST_F(DeviceDisplayTest, TitleShowsTheCountsOfEachThirtiethFrame) {
  auto device = Open(1, 320, 240);
  // Without the focus each Present would wait 40 milliseconds, which would slow the frames and
  // distort the measured rate.
  ASSERT_TRUE(WaitForFocus(*device));
  Oz3::WindowHandle window = device->GetWindow();
  // Frames of earlier tests count too: present until a period ends.
  for (int i = 0; i < 30 && Platform::GetWindowTitle(window).rfind("oz2l - ", 0) != 0; ++i)
    device->Present();
  ASSERT_EQ(Platform::GetWindowTitle(window).rfind("oz2l - ", 0), 0u);
  // A marker text: if it is still there after 29 frames, none of them wrote the title.
  Platform::SetWindowTitle(window, "waiting");
  Oz3::FrameStats& stats = Oz3::GetFrameStats();
  // These counts differ from those of the thirtieth frame, so the final title also shows that it
  // reports that single frame and not a sum or an average of the period.
  for (int i = 1; i < 30; ++i) {
    stats.stateSetups = 5, stats.drawCalls = 6, stats.triangles = 100;
    device->Present();
    EXPECT_EQ(stats.stateSetups, 0);  // every frame starts from 0
  }
  EXPECT_EQ(Platform::GetWindowTitle(window), "waiting");
  stats.stateSetups = 3, stats.drawCalls = 2, stats.triangles = 7, stats.modelEvaluations = 4;
  device->Present();
  const std::string title = Platform::GetWindowTitle(window);
  unsigned long fps = 0;
  int us = 0;
  char counts[128] = {};
  // The width of 127 leaves room for the terminator in the 128-byte buffer. A result of 3 means
  // that the rate, the frame time and the rest of the line were all found.
  ASSERT_EQ(std::sscanf(title.c_str(), "oz2l - %lu fps [%d us] / %127[^\n]", &fps, &us, counts),
            3)
      << title;
  EXPECT_STREQ(counts, "3 dips / 2 subdips / 7 tris / 0 4 0 30");
  EXPECT_GT(fps, 0u);
  // Rate and frame time must describe the same period, so their product is about one second: 50
  // fps at 20000 us gives exactly 1.0. The tolerance absorbs the rounding to whole numbers.
  EXPECT_NEAR(static_cast<double>(fps) * us / 1e6, 1.0, 0.2);
  // Outside tools read the same title.
  EXPECT_EQ(oztest::Run("xdotool getwindowname " +
                        std::to_string(Platform::GetSystemWindowId(window))),
            title);
}

TEST_F(DeviceDisplayTest, PresentingInTheBackgroundWaits40Milliseconds) {
  auto game = Open(1, 320, 240);
  ASSERT_TRUE(WaitForFocus(*game));
  auto other = Open(1, 200, 100);  // takes the focus
  // The wait must be over before timing starts, because a first Present made while the game still
  // had the focus would not be held back. Opening a second device also must not replace the
  // registered game window, as the next check shows.
  ASSERT_TRUE(oztest::PumpUntil([&] { return !Platform::IsForegroundWindow(game->GetWindow()); }));
  EXPECT_EQ(Oz3::GetGameWindow(), game->GetWindow());
  for (int i = 0; i < 3; ++i) {
    const uint64_t start = Oz3::GetMicroseconds();
    game->Present();
    // Only a lower bound is checked, since a sleeping thread may wake later than asked.
    EXPECT_GE(Oz3::GetMicroseconds() - start, 40000u);
  }
}

TEST_F(DeviceDisplayTest, MouseAndKeysReachTheInputState) {
  // The virtual screen has the size of the client area, so pointer coordinates can be compared
  // directly with window pixels.
  Oz3::SetVirtualScreenSize(1024, 768);
  auto device = Open(1, 1024, 768);
  ASSERT_TRUE(WaitForFocus(*device));
  const Oz3::ScreenRect rect = ClientRect(*device);
  // One frame's worth of input handling: the client size is latched first, then messages are
  // pumped, and last the input state is updated from what arrived.
  auto step = [] {
    Oz3::SetLatchedClientSize(1024, 768);
    Oz3::PumpWindowMessages(false);
    Oz3::UpdateInput();
  };
  // xdotool's events arrive through the window system with a delay, so frames are stepped until
  // the condition holds. The limit is 1000 steps of 5 milliseconds, at least five seconds, after
  // which the caller's expectation fails.
  auto stepUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  // xdotool works in desktop coordinates, so the client area's corner is added to reach the point
  // 100,200 inside the window.
  oztest::Run("xdotool mousemove " + std::to_string(rect.left + 100) + " " +
              std::to_string(rect.top + 200));
  // The unit cursor's way back to pixels truncates.
  EXPECT_TRUE(stepUntil([] {
    return std::abs(Oz3::GetPointerX(0) - 100) <= 1 && std::abs(Oz3::GetPointerY(0) - 200) <= 1;
  })) << Oz3::GetPointerX(0) << "," << Oz3::GetPointerY(0);
  oztest::Run("xdotool mousedown 1");
  EXPECT_TRUE(stepUntil([] { return Oz3::GetPointerButtons(0) == 1; }));
  oztest::Run("xdotool mouseup 1");
  EXPECT_TRUE(stepUntil([] { return Oz3::GetPointerButtons(0) == 0; }));

  oztest::Run("xdotool keydown a");
  EXPECT_TRUE(stepUntil([] { return Oz3::IsKeyDown('A') == 1; }));
  oztest::Run("xdotool keyup a");
  EXPECT_TRUE(stepUntil([] { return Oz3::IsKeyDown('A') == 0; }));
  // Key state is looked up by the capital letter, while the typed queue holds the character
  // itself, here lower case. Popping it also empties the queue for the next check.
  EXPECT_EQ(Oz3::PopTypedChar(), static_cast<uint32_t>('a'));
  oztest::Run("xdotool key Left BackSpace");
  uint32_t typed = 0;
  // The popped value is kept inside the condition because popping removes it from the queue. Zero
  // means nothing was typed yet; Left produces no character, so the first one seen is BackSpace's
  // code 8.
  EXPECT_TRUE(stepUntil([&] { return (typed = Oz3::PopTypedChar()) != 0; }));
  EXPECT_EQ(typed, 8u);
}

TEST_F(DeviceDisplayTest, AltF4AndTheCloseButtonAskTheGameToQuit) {
  auto device = Open(1, 320, 240);
  ASSERT_TRUE(WaitForFocus(*device));
  oztest::Run("xdotool key alt+F4");
  EXPECT_TRUE(oztest::PumpUntil([] { return Oz3::TakeQuitRequest(); }));
  // The window stays until the pump ends the process.
  EXPECT_NE(Platform::GetSystemWindowClass(Platform::GetSystemWindowId(device->GetWindow())), "");
  ASSERT_TRUE(Platform::SendCloseRequest(Platform::GetSystemWindowId(device->GetWindow())));
  EXPECT_TRUE(oztest::PumpUntil([] { return Oz3::TakeQuitRequest(); }));
  // The whole queue is drained and the results are combined, so the close request is found
  // wherever it stands among other events.
  bool closeEvent = false;
  Oz3::WindowEvent e;
  while (Oz3::PollWindowEvent(e)) closeEvent |= e.kind == Oz3::kEventCloseRequested;
  EXPECT_TRUE(closeEvent);
}

TEST_F(DeviceDisplayTest, WorkPostedFromAnotherThreadRunsAtTheNextClear) {
  auto device = Open(1, 320, 240);
  // RunTask blocks its caller until the device's thread has run the task, so the task can live on
  // this stack as long as the poster is joined before it goes out of scope.
  struct MakeTexture : Device_GL::task {
    std::thread::id ranOn;
    uint32_t name = 0;
    void Run() override {
      ranOn = std::this_thread::get_id();
      name = oztest::MakeProbeTexture();
    }
  } task;
  std::atomic<bool> done{false};
  std::thread poster([&] {
    device->RunTask(&task);
    done = true;
  });
  // This thread has to keep clearing while the poster waits, because Clear is what serves the
  // posted work here. Joining first would leave both threads waiting for each other.
  for (int i = 0; i < 1000 && !done; ++i) {
    device->Clear(0, 0, 0, true, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  poster.join();
  EXPECT_EQ(task.ranOn, std::this_thread::get_id());
  EXPECT_NE(task.name, 0u);
  EXPECT_TRUE(oztest::IsTexture(task.name));
}

// A second poster that reaches the mailbox while the first one's task runs must not take
// the first one's wake-up: the first returns with nothing more served.
TEST_F(DeviceDisplayTest, EveryPosterIsWokenForItsOwnTask) {
  auto device = Open(1, 320, 240);
  struct Nothing : Device_GL::task {
    void Run() override {}
  };
  struct Calls : Device_GL::task {
    std::function<void()> run;
    void Run() override { run(); }
  };
  // The outcome depends on how the threads happen to interleave, so the situation is set up many
  // times.
  for (int round = 0; round < 30; ++round) {
    std::atomic<bool> firstRan{false}, firstDone{false}, secondDone{false};
    Nothing later;
    std::thread second;
    Calls first;
    // Runs on this thread inside ServeTasks. It starts the second poster while the first task is
    // still being served, which puts both posters at the mailbox together.
    first.run = [&] {
      second = std::thread([&] {
        device->RunTask(&later);
        secondDone = true;
      });
      // The second poster now waits for the mailbox this task holds.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      firstRan = true;
    };
    std::thread poster([&] {
      device->RunTask(&first);
      firstDone = true;
    });
    while (!firstRan) {
      device->ServeTasks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Nothing is served during this second. The first poster's task has already run, so it must
    // return by itself; if the second poster had swallowed the wake-up, firstDone would stay false
    // until the time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!firstDone && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(firstDone) << "round " << round;
    // Serving resumes so that the second task runs and both threads end, even after a failed
    // round; otherwise the joins below would never return.
    while (!secondDone || !firstDone) {
      device->ServeTasks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    poster.join();
    second.join();
    if (HasFailure()) break;
  }
}

TEST_F(DeviceDisplayTest, AnAttachedThreadSharesTheDeviceObjects) {
  auto device = Open(1, 320, 240);
  uint32_t name = 0;
  std::thread worker([&] {
    device->AttachThread();
    name = oztest::MakeProbeTexture();
    // The commands are finished before the context is released, so the texture is complete when
    // this thread looks it up through its own context.
    oztest::Finish();
    device->DetachThread();
    EXPECT_EQ(Platform::GetCurrentGLContext(), nullptr);
  });
  worker.join();
  ASSERT_NE(name, 0u);
  EXPECT_TRUE(oztest::IsTexture(name));
}

TEST_F(DeviceDisplayTest, AModeChangeKeepsTexturesInANewWindowAndContext) {
  auto device = Open(1, 320, 240);
  const uint32_t texture = oztest::MakeProbeTexture();
  // Kept only to be compared with the later handle, as the mode change replaces the context it
  // stands for.
  Platform::GLContext before = Platform::GetCurrentGLContext();
  int width = 640, height = 480;
  ASSERT_TRUE(device->SetMode(2, width, height, L""));
  EXPECT_NE(Platform::GetCurrentGLContext(), before);
  EXPECT_TRUE(oztest::IsTexture(texture));
  EXPECT_EQ(Oz3::GetGameWindow(), device->GetWindow());
  EXPECT_EQ(Oz3::GetClientWidth(), 640);
  EXPECT_EQ(Platform::GetSystemWindowClass(Platform::GetSystemWindowId(device->GetWindow())),
            "OZ2LINUX");
  // The same mode again only changes nothing.
  Oz3::WindowHandle window = device->GetWindow();
  ASSERT_TRUE(device->SetMode(2, width, height, L""));
  EXPECT_EQ(device->GetWindow(), window);
}

// A mode whose window cannot be made: the device goes back to the mode it had, with its
// objects; when even that fails it is left without a window and says so.
TEST_F(DeviceDisplayTest, AModeThatCannotBeMadeGivesTheOldModeBack) {
  auto device = Open(1, 320, 240);
  const uint32_t texture = oztest::MakeProbeTexture();
  int width = 640, height = 480;
  // Makes the next window creation fail and leaves later ones alone, so the new mode fails and the
  // return to the old one succeeds.
  device->FailWindowsForTesting(1);
  EXPECT_FALSE(device->SetMode(2, width, height, L""));
  // The failed call writes the restored mode's size back into the caller's variables, which is why
  // they are set again before the second attempt.
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  ASSERT_NE(device->GetWindow(), nullptr);
  EXPECT_EQ(Oz3::GetGameWindow(), device->GetWindow());
  EXPECT_EQ(device->GetMode(), 1);
  EXPECT_EQ(Oz3::GetClientWidth(), 320);
  EXPECT_NE(Platform::GetCurrentGLContext(), nullptr);
  EXPECT_TRUE(oztest::IsTexture(texture));
  // Clearing to green and reading it back shows that the restored context can really draw, beyond
  // merely being current.
  device->Clear(0, 1, 0, true, true);
  EXPECT_EQ(oztest::ReadBackPixel(10, 10).g, 255);

  width = 640, height = 480;
  // Two failures cover both the new mode's window and the one for going back.
  device->FailWindowsForTesting(2);
  EXPECT_FALSE(device->SetMode(2, width, height, L""));
  EXPECT_EQ(device->GetWindow(), nullptr);
  EXPECT_EQ(Oz3::GetGameWindow(), nullptr);
}

TEST_F(DeviceDisplayTest, ViewportAndMatricesReachOpenGL) {
  auto device = Open(1, 1024, 768);
  device->SetViewport(10, 20, 300, 200);
  int viewport[4];
  oztest::GetViewport(viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[3], 200);
  EXPECT_EQ(device->GetCurrentTarget()->viewportWidth, 300);
  // The aspect follows the window, not the viewport: 1024/768 is about 1.33, while the 300x200
  // viewport would give 1.5.
  EXPECT_FLOAT_EQ(device->GetAspect(), 1024.0f / 768.0f);

  Oz3::Matrix4 projection;
  for (int i = 0; i < 16; ++i) projection.m[i] = static_cast<float>(i + 1);
  float view[12];
  for (int i = 0; i < 12; ++i) view[i] = static_cast<float>(20 + i);
  device->SetProjection(projection, view);
  float gl[16];
  oztest::GetProjectionMatrix(gl);
  // The engine stores matrices by rows and OpenGL by columns, so indices are swapped: row 0,
  // column 1 is projection.m[1], value 2, and must appear in gl[4].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(gl[4 * c + r], projection.m[4 * r + c]) << r << c;
  oztest::GetModelViewMatrix(gl);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(gl[4 * c + r], view[4 * r + c]) << r << c;
  // The view has only three rows of four, so the device must supply the last row, 0 0 0 1. In
  // column order its ends are gl[3] and gl[15].
  EXPECT_EQ(gl[3], 0.0f);
  EXPECT_EQ(gl[15], 1.0f);
}

TEST_F(DeviceDisplayTest, DebugLinesDrawAndLeaveTheStateAsItWas) {
  auto device = Open(1, 200, 100);
  Oz3::Matrix4 identity;
  identity.SetIdentity();
  const float view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  device->SetProjection(identity, view);
  device->Clear(0, 0, 0, true, true);
  // Seven floats for each end, three of position and four of colour. With identity matrices this
  // is a red line from the left edge to the right at mid-height, which passes the pixel 100,50 of
  // the 200x100 window.
  const float line[14] = {-1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1};
  device->DrawLines(line, 1);
  const oztest::Pixel p = oztest::ReadBackPixel(100, 50);
  EXPECT_GT(p.r, 100);
  EXPECT_EQ(p.g, 0);
  EXPECT_FALSE(oztest::IsBlendEnabled());
  EXPECT_FLOAT_EQ(oztest::GetLineWidth(), 1.0f);
}

TEST_F(DeviceDisplayTest, SizeMessagesMoveTheWindowViewport) {
  auto device = Open(2, 640, 480);
  Oz3::WindowMessage size;
  size.kind = Oz3::WindowMessageKind::kSize;
  size.width = 800, size.height = 600;
  // The message is handed over directly and the real window keeps its size, so this checks only
  // the device's reaction to it.
  device->HandleMessage(device->GetWindow(), size);
  EXPECT_EQ(device->GetWindowTarget()->viewportWidth, 800);
  EXPECT_EQ(device->GetWindowTarget()->viewportHeight, 600);
  EXPECT_EQ(Oz3::GetClientWidth(), 800);
}

TEST_F(DeviceDisplayTest, DescriptionAndModeAvailability) {
  auto device = Open(1, 320, 240);
  std::string description;
  device->GetDescription(description);
  // A missing space gives npos, which is also greater than 0, so the next check is needed as well.
  // Together they demand some text before the first space.
  EXPECT_GT(description.find(' '), 0u);
  EXPECT_NE(description.find(' '), std::string::npos);
  Platform::DisplayModeInfo desktop;
  ASSERT_TRUE(Platform::GetDesktopDisplayMode(desktop));
  EXPECT_TRUE(device->IsModeAvailable(1, 1024, 768));
  EXPECT_TRUE(device->IsModeAvailable(0, desktop.width, desktop.height));
  EXPECT_FALSE(device->IsModeAvailable(1, desktop.width + 1, 100));
  EXPECT_FALSE(device->IsModeAvailable(2, 100000, 100000));
}

}  // namespace
