/*
 * Drives the window layer without a real window: a fake platform supplies the cursor, the window's
 * rectangle and queued messages, and the tests read back the layer's state and the events it
 * pushed. Messages enter either directly or through the platform's queue, which the layer's pump
 * dispatches; they become window events, and PumpEvents goes on to hand those to the input state.
 * The layer's state is global, so the fixture resets it and registers its own platform for each
 * test. Cases that end the process run in a child process and are judged by its exit status and
 * standard error.
 */
#include "engine/window/window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/process.h"
#include "engine/window/debug_menu.h"
#include "engine/window/input.h"
#include "engine/window/screen.h"
#include "engine/window/window_events.h"

namespace {

// A screen with one window whose client area starts at (originX, originY).
class FakePlatform : public Oz3::WindowPlatform {
 public:
  // In screen pixels, as the system reports it; the layer has to take off the client origin to get
  // a client position.
  int cursorX = 0, cursorY = 0;
  int originX = 0, originY = 0;
  int clientWidth = 1024, clientHeight = 768;
  bool quit = false;
  bool systemCursorShown = true;
  Oz3::WindowHandle confined = nullptr;
  int leftFullScreen = 0, returnedToFullScreen = 0;
  // The entry the popup menu reports as chosen; 0 stands for none.
  int menuChoice = 0;
  std::vector<Oz3::MenuItem> shownMenu;
  std::vector<Oz3::WindowMessage> queued;  // handed to HandleWindowMessage on dispatch
  Oz3::WindowHandle window = nullptr;

  // Messages go through the same entry point that a real window procedure would use. The result is
  // false once a quit is pending, which the pump takes as the order to end the process.
  bool DispatchMessages() override {
    for (const Oz3::WindowMessage& m : queued) Oz3::HandleWindowMessage(window, m);
    queued.clear();
    return !quit;
  }
  bool GetCursorPosition(int& x, int& y) override {
    x = cursorX, y = cursorY;
    return true;
  }
  void SetCursorPosition(int x, int y) override { cursorX = x, cursorY = y; }
  void ShowSystemCursor(bool visible) override { systemCursorShown = visible; }
  void ConfineCursor(Oz3::WindowHandle w) override { confined = w; }
  bool GetWindowRect(Oz3::WindowHandle, Oz3::ScreenRect& rect) override {
    rect = {originX, originY, originX + clientWidth, originY + clientHeight};
    return true;
  }
  bool GetClientOrigin(Oz3::WindowHandle, int& x, int& y) override {
    x = originX, y = originY;
    return true;
  }
  void LeaveFullScreen(Oz3::WindowHandle) override { ++leftFullScreen; }
  void ReturnToFullScreen(Oz3::WindowHandle) override { ++returnedToFullScreen; }
  int TrackPopupMenu(Oz3::WindowHandle, const Oz3::MenuItem* items, int count) override {
    // Copied, because the array belongs to the caller and the test looks at it only after the
    // call.
    shownMenu.assign(items, items + count);
    return menuChoice;
  }
  // Seen from outside a process that ends right after it: on standard error.
  void ShowMessageBox(Oz3::WindowHandle owner, const char* title, const char* text) override {
    std::fprintf(stderr, "box over %s: %s: %s\n", owner == window ? "the window" : "another",
                 title, text);
  }
};

class RecordingWindowDevice : public Oz3::WindowDevice {
 public:
  std::vector<Oz3::DisplayMode> modes;
  int viewportWidth = 1280, viewportHeight = 960;
  void ChangeMode(const Oz3::DisplayMode& mode) override { modes.push_back(mode); }
  void GetViewportSize(int& w, int& h) override { w = viewportWidth, h = viewportHeight; }
};

// The layer needs a handle that is not null and compares equal on each call. The address of a
// static serves for that, and nothing here looks behind it.
Oz3::WindowHandle FakeWindow() {
  static int storage;
  return reinterpret_cast<Oz3::WindowHandle>(&storage);
}

Oz3::WindowMessage Message(Oz3::WindowMessageKind kind) {
  Oz3::WindowMessage m;
  m.kind = kind;
  return m;
}

Oz3::WindowMessage Key(Oz3::WindowMessageKind kind, int32_t key, bool repeat = false) {
  Oz3::WindowMessage m = Message(kind);
  m.key = key;
  m.repeat = repeat;
  return m;
}

// Empties the queue whatever the stamps say, so a second call within a test would see only events
// pushed since the first.
std::vector<Oz3::WindowEvent> DrainEvents() {
  std::vector<Oz3::WindowEvent> events;
  Oz3::WindowEvent e;
  while (Oz3::PollWindowEvent(e)) events.push_back(e);
  return events;
}

// Gives each test a layer with a 1024 by 768 client area at pixel aspect 1, a game window and no
// device.
class WindowLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    Oz3::SetWindowPlatform(&platform_);
    Oz3::SetWindowDevice(nullptr);
    // The reset also drops the client area, so the game window and the geometry have to be set
    // after it.
    Oz3::ResetWindowLayerForTesting();
    Oz3::ClearWindowEvents();
    Oz3::ResetInputState();
    // Zero leaves the virtual screen without a size, so the first video mode a test sets can
    // supply it.
    Oz3::SetVirtualScreenSize(0, 0);
    platform_.window = FakeWindow();
    Oz3::SetGameWindow(FakeWindow());
    Oz3::SetScreenGeometry(1024, 768, 1.0f);
  }
  void TearDown() override {
    Oz3::SetWindowDevice(nullptr);
    // The platform is a member of the fixture, so the layer must let go of it before the fixture
    // is destroyed.
    Oz3::SetWindowPlatform(nullptr);
    Oz3::ResetWindowLayerForTesting();
    Oz3::ClearWindowEvents();
  }
  // Hands a message straight to the layer, past the platform's queue. False means that the window
  // procedure should still pass the message to the system's default handling; it doesn't mean that
  // the message had no effect.
  bool Handle(const Oz3::WindowMessage& m) { return Oz3::HandleWindowMessage(FakeWindow(), m); }

  FakePlatform platform_;
};

// A negative width means full screen whatever the sign of the height. A negative height alone
// means a fixed window, and two positive sizes a sizeable one. The recorded size is positive in
// each case.
TEST_F(WindowLayerTest, DisplayModeFollowsTheSigns) {
  struct Case {
    int width, height;
    Oz3::DisplayMode expected;
  } cases[] = {
      {-1024, -768, {1024, 768, Oz3::kFullScreen}},
      {-1024, 768, {1024, 768, Oz3::kFullScreen}},
      {1024, -768, {1024, 768, Oz3::kFixedWindow}},
      {1024, 768, {1024, 768, Oz3::kSizeableWindow}},
  };
  for (const Case& c : cases) {
    Oz3::SetDisplayMode(c.width, c.height);
    const Oz3::DisplayMode& m = Oz3::GetDisplayMode();
    EXPECT_EQ(m.width, c.expected.width) << c.width << "," << c.height;
    EXPECT_EQ(m.height, c.expected.height) << c.width << "," << c.height;
    EXPECT_EQ(m.mode, c.expected.mode) << c.width << "," << c.height;
  }
}

TEST_F(WindowLayerTest, InitialModeIsASizeable640By480Window) {
  const Oz3::DisplayMode& m = Oz3::GetDisplayMode();
  EXPECT_EQ(m.width, 640);
  EXPECT_EQ(m.height, 480);
  EXPECT_EQ(m.mode, Oz3::kSizeableWindow);
}

TEST_F(WindowLayerTest, VideoModeThenNegativeHeightIsAFixedWindow) {
  Oz3::SetVideoMode(1280, 720, false);
  EXPECT_EQ(Oz3::GetDisplayMode().mode, Oz3::kSizeableWindow);
  Oz3::SetDisplayMode(1280, -720);
  EXPECT_EQ(Oz3::GetDisplayMode().mode, Oz3::kFixedWindow);
  EXPECT_EQ(Oz3::GetDisplayMode().width, 1280);
  EXPECT_EQ(Oz3::GetDisplayMode().height, 720);
  // The virtual screen had no size, so it took that of the first mode. The later change to 1024 by
  // 768 leaves it alone, and the game's coordinates don't shift with the mode.
  EXPECT_EQ(Oz3::GetVirtualScreenWidth(), 1280);

  Oz3::SetVideoMode(1024, 768, true);
  EXPECT_EQ(Oz3::GetDisplayMode().mode, Oz3::kFullScreen);
  // The virtual screen keeps the size it had.
  EXPECT_EQ(Oz3::GetVirtualScreenWidth(), 1280);
  EXPECT_EQ(Oz3::GetVirtualScreenHeight(), 720);
}

// The 800 by 600 mode is recorded before there is a device, and registering one doesn't replay it.
// Only the two later calls reach the device, each at once and with the sign already resolved into
// a mode.
TEST_F(WindowLayerTest, AModeRecordedWithADeviceIsSetAtOnce) {
  Oz3::SetDisplayMode(800, 600);
  RecordingWindowDevice device;
  Oz3::SetWindowDevice(&device);
  Oz3::SetVideoMode(1024, 768, false);
  Oz3::SetDisplayMode(1024, -768);
  ASSERT_EQ(device.modes.size(), 2u);
  EXPECT_EQ(device.modes[0].mode, Oz3::kSizeableWindow);
  EXPECT_EQ(device.modes[1].mode, Oz3::kFixedWindow);
  EXPECT_EQ(device.modes[1].width, 1024);
  EXPECT_EQ(device.modes[1].height, 768);
}

TEST_F(WindowLayerTest, UnitCursorSpansTheWiderScreen) {
  platform_.originX = 100, platform_.originY = 50;
  platform_.cursorX = 100, platform_.cursorY = 50;  // client pixel (0, 0)
  Oz3::ReadMouseMotion(nullptr, nullptr);
  // One unit is the screen's height, and x is centred on 0.5. At 1024 by 768 the width is 1.3333
  // units, so x runs from 0.5 - 0.6667 = -0.1667 to 1.1667, while y runs from 0 to 1.
  EXPECT_NEAR(Oz3::GetUnitCursorX(), 0.5f - 1024.0f / 768.0f / 2, 1e-5);
  EXPECT_NEAR(Oz3::GetUnitCursorX(), -0.1667f, 1e-4);
  EXPECT_FLOAT_EQ(Oz3::GetUnitCursorY(), 0.0f);

  platform_.cursorX = 100 + 1024, platform_.cursorY = 50 + 768;  // the far corner
  Oz3::ReadMouseMotion(nullptr, nullptr);
  EXPECT_NEAR(Oz3::GetUnitCursorX(), 1.1667f, 1e-4);
  EXPECT_FLOAT_EQ(Oz3::GetUnitCursorY(), 1.0f);

  // Outside the client area the cursor stays on the screen's edge.
  platform_.cursorX = 5000, platform_.cursorY = -300;
  Oz3::ReadMouseMotion(nullptr, nullptr);
  // Without the origin the cursor is at (4900, -350), beyond the right and the top edge, so x
  // stops at 1.1667 and y at 0.
  EXPECT_NEAR(Oz3::GetUnitCursorX(), 0.5f + 1024.0f / 768.0f / 2, 1e-5);
  EXPECT_FLOAT_EQ(Oz3::GetUnitCursorY(), 0.0f);
}

TEST_F(WindowLayerTest, ConversionsGoBothWays) {
  // The way back may lose a fraction of a pixel, hence the tolerance of one.
  for (int x : {0, 1, 200, 512, 1023}) {
    EXPECT_NEAR(Oz3::UnitXToPixel(Oz3::PixelXToUnit(static_cast<float>(x))), x, 1) << x;
  }
  EXPECT_EQ(Oz3::UnitYToPixel(0.5f), 384);
  EXPECT_FLOAT_EQ(Oz3::PixelYToUnit(192), 0.25f);
  EXPECT_FLOAT_EQ(Oz3::PixelDXToUnit(768), 1.0f);
  EXPECT_FLOAT_EQ(Oz3::GetHorizontalScale(), 1024.0f / 768.0f);
  // A pixel aspect narrows the screen.
  Oz3::SetScreenGeometry(0, 0, 2.0f);
  // The zero sizes left the client area at 1024 by 768 and only the pixel aspect changed: 1.3333 /
  // 2 = 0.6667.
  EXPECT_FLOAT_EQ(Oz3::GetHorizontalScale(), 1024.0f / 768.0f / 2.0f);
}

// The conversions divide by the client height, so before the first size is known they answer 0
// instead.
TEST_F(WindowLayerTest, WithoutAClientAreaTheConversionsGiveZero) {
  Oz3::ResetWindowLayerForTesting();
  EXPECT_EQ(Oz3::PixelXToUnit(100), 0.0f);
  EXPECT_EQ(Oz3::UnitXToPixel(0.5f), 0);
  EXPECT_EQ(Oz3::PixelYToUnit(100), 0.0f);
  EXPECT_EQ(Oz3::PixelDXToUnit(100), 0.0f);
  Oz3::ReadMouseMotion(nullptr, nullptr);
  EXPECT_EQ(Oz3::GetUnitCursorX(), 0.0f);
}

TEST_F(WindowLayerTest, HiddenCursorMovesByItsMotion) {
  // The middle of the client area, so that the unit cursor starts from (0.5, 0.5) and the motion
  // below is easy to follow.
  platform_.cursorX = 512, platform_.cursorY = 384;
  Oz3::ReadMouseMotion(nullptr, nullptr);
  EXPECT_FLOAT_EQ(Oz3::GetUnitCursorX(), 0.5f);
  Oz3::ApplyCursorVisibility(false);
  EXPECT_FALSE(platform_.systemCursorShown);
  EXPECT_EQ(platform_.confined, FakeWindow());

  float dx = 0, dy = 0;
  // 76 pixels to the right are 76 / 768 = 0.099 units and 192 up are -0.25, and the unit cursor
  // moves from its old place by just that much.
  platform_.cursorX += 76, platform_.cursorY -= 192;
  Oz3::ReadMouseMotion(&dx, &dy);
  EXPECT_FLOAT_EQ(dx, 76.0f / 768.0f);
  EXPECT_FLOAT_EQ(dy, -0.25f);
  EXPECT_FLOAT_EQ(Oz3::GetUnitCursorX(), 0.5f + 76.0f / 768.0f);
  EXPECT_FLOAT_EQ(Oz3::GetUnitCursorY(), 0.25f);
  // The pump puts a hidden cursor back in the middle and counts motion from there.
  Oz3::PumpWindowMessages(false);
  EXPECT_EQ(platform_.cursorX, 512);
  EXPECT_EQ(platform_.cursorY, 384);
  platform_.cursorY += 768;
  Oz3::ReadMouseMotion(nullptr, nullptr);
  // 768 pixels are a whole unit, which would take y from 0.25 to 1.25. Motion is held to the
  // screen's edge just as a position is.
  EXPECT_FLOAT_EQ(Oz3::GetUnitCursorY(), 1.0f);
}

TEST_F(WindowLayerTest, ACursorShownOrHiddenAgainIsNotShownOrHiddenTwice) {
  // The layer already counts the cursor as shown. The fake's flag is turned off behind its back,
  // so a needless second call to show it would turn the flag on again and be noticed.
  platform_.systemCursorShown = false;  // only a change reaches the system
  Oz3::ApplyCursorVisibility(true);
  EXPECT_FALSE(platform_.systemCursorShown);
  EXPECT_EQ(platform_.confined, nullptr);
}

TEST_F(WindowLayerTest, ActivationAppliesTheCursorWish) {
  Oz3::WindowMessage activate = Message(Oz3::WindowMessageKind::kActivate);
  activate.active = false;
  EXPECT_TRUE(Handle(activate));
  EXPECT_FALSE(Oz3::IsWindowActive());
  // While inactive the wish is only recorded.
  Oz3::SetCursorVisible(false);
  EXPECT_TRUE(Oz3::IsCursorShown());
  // Activation carries out the recorded wish: the cursor is hidden and confined to the window.
  activate.active = true;
  EXPECT_TRUE(Handle(activate));
  EXPECT_TRUE(Oz3::IsWindowActive());
  EXPECT_FALSE(Oz3::IsCursorShown());
  EXPECT_EQ(platform_.confined, FakeWindow());
  activate.active = false;
  Handle(activate);
  // Losing the focus shows and frees the cursor although the game still wants it hidden, so that
  // the user can work in other windows.
  EXPECT_TRUE(Oz3::IsCursorShown());
  EXPECT_EQ(platform_.confined, nullptr);
  // No full-screen settings were given, so there is no full screen to leave.
  EXPECT_EQ(platform_.leftFullScreen, 0);
}

TEST_F(WindowLayerTest, FullScreenIsLeftInTheBackgroundAndEnteredAgain) {
  // With these settings in place, each loss of activation leaves full screen and each return
  // enters it again, one call apiece.
  Oz3::SetFullScreenSettings({7, 1024, 768, 60});
  Oz3::WindowMessage activate = Message(Oz3::WindowMessageKind::kActivate);
  activate.active = false;
  Handle(activate);
  EXPECT_EQ(platform_.leftFullScreen, 1);
  activate.active = true;
  Handle(activate);
  EXPECT_EQ(platform_.returnedToFullScreen, 1);
}

TEST_F(WindowLayerTest, MessagesBecomeEventsInOrder) {
  // The move comes first on purpose: it sets the unit cursor, from which the button event below
  // takes its position.
  platform_.cursorX = 256, platform_.cursorY = 192;
  EXPECT_FALSE(Handle(Message(Oz3::WindowMessageKind::kMouseMove)));
  Oz3::WindowMessage down = Message(Oz3::WindowMessageKind::kButtonDown);
  down.button = 2;
  EXPECT_FALSE(Handle(down));
  // Five messages give four events, since the double click adds none. Moves and buttons give
  // events and still go on to the default handling, while the wheel and the character are used up
  // here.
  EXPECT_FALSE(Handle(Message(Oz3::WindowMessageKind::kDoubleClick)));
  Oz3::WindowMessage wheel = Message(Oz3::WindowMessageKind::kWheel);
  wheel.wheelDelta = -120;
  EXPECT_TRUE(Handle(wheel));
  Oz3::WindowMessage character = Message(Oz3::WindowMessageKind::kCharacter);
  character.character = 0xE9;
  EXPECT_TRUE(Handle(character));

  std::vector<Oz3::WindowEvent> events = DrainEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Oz3::kEventPointerMoved);
  EXPECT_EQ(events[0].payload.i[0], 256);
  EXPECT_EQ(events[0].payload.i[1], 192);
  // The payload carries the position twice, in pixels and in units: 192 / 768 = 0.25.
  EXPECT_FLOAT_EQ(events[0].payload.f[6], 0.25f);
  EXPECT_EQ(events[1].kind, Oz3::kEventButtonDown);
  EXPECT_EQ(events[1].payload.i[2], 2);
  // A button reports the unit cursor's position, converted back to pixels.
  EXPECT_EQ(events[1].payload.i[0], 256);
  EXPECT_NEAR(events[1].payload.f[3], Oz3::PixelXToUnit(256), 1e-6);
  EXPECT_EQ(events[2].kind, Oz3::kEventWheel);
  EXPECT_EQ(events[2].payload.i[1], -120);
  EXPECT_EQ(events[3].kind, Oz3::kEventCharacter);
  EXPECT_EQ(events[3].payload.u[0], 0xE9u);
  EXPECT_LE(events[0].time, events[3].time);
}

TEST_F(WindowLayerTest, AHeldKeyIsOnePress) {
  Handle(Key(Oz3::WindowMessageKind::kKeyDown, 'A'));
  Handle(Key(Oz3::WindowMessageKind::kKeyDown, 'A', true));
  Handle(Key(Oz3::WindowMessageKind::kKeyDown, 'A', true));
  // System keys share the event kinds of ordinary keys, and their repeats are dropped in the same
  // way. Seven messages leave two presses and two releases.
  Handle(Key(Oz3::WindowMessageKind::kSysKeyDown, 18));
  Handle(Key(Oz3::WindowMessageKind::kSysKeyDown, 18, true));
  Handle(Key(Oz3::WindowMessageKind::kKeyUp, 'A'));
  Handle(Key(Oz3::WindowMessageKind::kSysKeyUp, 18));
  std::vector<Oz3::WindowEvent> events = DrainEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Oz3::kEventKeyDown);
  EXPECT_EQ(events[0].payload.i[0], 'A');
  EXPECT_EQ(events[1].kind, Oz3::kEventKeyDown);
  EXPECT_EQ(events[1].payload.i[0], 18);
  EXPECT_EQ(events[2].kind, Oz3::kEventKeyUp);
  EXPECT_EQ(events[3].kind, Oz3::kEventKeyUp);
}

TEST_F(WindowLayerTest, SizeMessagesSetTheGeometry) {
  Oz3::WindowMessage size = Message(Oz3::WindowMessageKind::kSize);
  size.width = 1280, size.height = 720;
  EXPECT_TRUE(Handle(size));
  EXPECT_EQ(Oz3::GetClientWidth(), 1280);
  EXPECT_FLOAT_EQ(Oz3::GetHorizontalScale(), 1280.0f / 720.0f);
  // A minimised window reports no size. The message counts as handled, but the geometry stays and
  // no event is pushed, so the conversions keep working until the window is restored.
  size.minimised = true;
  size.width = size.height = 0;
  EXPECT_TRUE(Handle(size));
  size.minimised = false;
  EXPECT_FALSE(Handle(size));  // a zero size is not a client area
  EXPECT_EQ(Oz3::GetClientWidth(), 1280);
  std::vector<Oz3::WindowEvent> events = DrainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Oz3::kEventClientResized);
  EXPECT_EQ(events[0].payload.i[0], 1280);
  EXPECT_EQ(events[0].payload.i[1], 720);
}

TEST_F(WindowLayerTest, CloseRequestsQuitOnce) {
  EXPECT_FALSE(Oz3::TakeQuitRequest());
  // Closing only notes a request and pushes an event; nothing ends here. Handling the message
  // keeps it from the default procedure, so the game decides when to stop.
  EXPECT_TRUE(Handle(Message(Oz3::WindowMessageKind::kClose)));
  std::vector<Oz3::WindowEvent> events = DrainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Oz3::kEventCloseRequested);
  EXPECT_TRUE(Oz3::TakeQuitRequest());
  // Taking the request clears it, so one close can't be acted on twice.
  EXPECT_FALSE(Oz3::TakeQuitRequest());
}

TEST_F(WindowLayerTest, PumpHandsDueEventsToTheInputState) {
  RecordingWindowDevice device;
  Oz3::SetWindowDevice(&device);
  // The fixture left the virtual screen without a size, and the pointer check below needs a target
  // to scale to.
  Oz3::SetVirtualScreenSize(1024, 768);
  Oz3::SetScreenGeometry(1280, 960, 0);
  platform_.clientWidth = 1280, platform_.clientHeight = 960;
  platform_.cursorX = 640, platform_.cursorY = 480;
  platform_.queued = {Message(Oz3::WindowMessageKind::kMouseMove),
                      Key(Oz3::WindowMessageKind::kKeyDown, 'Q')};
  Oz3::PumpEvents();
  EXPECT_EQ(Oz3::IsKeyDown('Q'), 1);
  EXPECT_EQ(Oz3::WasKeyDown('Q'), 0);
  // Pointer pixels are scaled from the render target's client size to the virtual screen.
  EXPECT_EQ(Oz3::GetPointerX(0), 512);
  EXPECT_EQ(Oz3::GetPointerY(0), 384);
}

TEST_F(WindowLayerTest, PumpWithClearDropsQueuedEvents) {
  Oz3::PushWindowEvent(Oz3::WindowEvent::Key(Oz3::kEventKeyDown, 1, 'Z'));
  platform_.queued = {Key(Oz3::WindowMessageKind::kKeyDown, 'Y')};
  // The clearing comes before the dispatch: the old 'Z' goes, but the 'Y' that this very pump
  // brings in survives.
  Oz3::PumpWindowMessages(true);
  std::vector<Oz3::WindowEvent> events = DrainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload.i[0], 'Y');
}

using WindowLayerDeathTest = WindowLayerTest;

TEST_F(WindowLayerDeathTest, ACloseEndsTheProcessAtTheNextPump) {
  Handle(Message(Oz3::WindowMessageKind::kClose));
  // The close itself only left a request behind. The next PumpEvents finds it and, with no handler
  // set, ends the process with status 0.
  EXPECT_EXIT(Oz3::PumpEvents(), testing::ExitedWithCode(0), "");
}

TEST_F(WindowLayerDeathTest, AQuitMessageEndsTheProcessAtOnce) {
  platform_.quit = true;
  // Here the platform's false is enough: PumpWindowMessages ends the process itself, without
  // waiting for PumpEvents.
  EXPECT_EXIT(Oz3::PumpWindowMessages(false), testing::ExitedWithCode(0), "");
}

// Raised only inside the child process of a death test, so each case starts from 0.
int gEndCalls = 0;

// A handler that must run once: its own pump meets a close and a signal, which may not run
// it again. It ends with the status its context holds, or returns for -1.
void EndOnce(void* context) {
  // No case expects status 9, so a second run fails the test at once. _exit skips the exit
  // handlers, which could otherwise lead back into code under test.
  if (++gEndCalls > 1) _exit(9);
  std::fputs("handler ran\n", stderr);
  // From here on the handler provokes its own repetition: a close, a caught signal and a nested
  // pump all arrive while the first request is still being served.
  Oz3::HandleWindowMessage(FakeWindow(), Message(Oz3::WindowMessageKind::kClose));
  raise(SIGTERM);
  Oz3::PumpEvents();
  const int status = *static_cast<const int*>(context);
  if (status >= 0) Oz3::Exit(status);
}

// The window's close, a quit message and each signal a shutdown, a logout or Ctrl+C sends
// are one request to end: the handler runs once, and the process ends with the status it
// chose, or 0 when it returns.
TEST_F(WindowLayerDeathTest, EachRequestToEndRunsTheHandlerOnceAndEndsWithItsStatus) {
  // Only kClose is ever sent. kCreate fills the field in the cases that come by signal or quit
  // flag.
  struct Case {
    const char* what;
    int signal;  // 0: a message
    Oz3::WindowMessageKind message;
    bool quit;
  } cases[] = {
      {"close", 0, Oz3::WindowMessageKind::kClose, false},
      {"quit message", 0, Oz3::WindowMessageKind::kCreate, true},
      {"SIGTERM", SIGTERM, Oz3::WindowMessageKind::kCreate, false},
      {"SIGINT", SIGINT, Oz3::WindowMessageKind::kCreate, false},
      {"SIGHUP", SIGHUP, Oz3::WindowMessageKind::kCreate, false},
  };
  for (const Case& c : cases) {
    // -1 makes the handler return, after which the layer ends the process with 0; 7 is the status
    // the handler chooses itself.
    for (int status : {-1, 7}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(status));
      // The signals must be caught before one is raised, or its default action would kill the
      // child before the pump. Reaching the end of the block gives status 8, which matches no
      // expectation.
      EXPECT_EXIT(
          {
            Oz3::CatchEndSignals();
            Oz3::SetEndRequestHandler(&EndOnce, &status);
            if (c.signal) raise(c.signal);
            if (c.message == Oz3::WindowMessageKind::kClose) Handle(Message(c.message));
            platform_.quit = c.quit;
            Oz3::PumpEvents();
            std::fputs("not ended\n", stderr);
            std::exit(8);
          },
          testing::ExitedWithCode(status < 0 ? 0 : status), "handler ran\n");
    }
  }
}

// Without a handler a caught signal ends the process at the next pump, as a quit does.
TEST_F(WindowLayerDeathTest, ACaughtSignalWithoutAHandlerEndsWithStatus0AtTheNextPump) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // The line written after raise shows that the signal was only noted and the process ran on.
    // The pump then ends it with 0, and the anchored pattern allows no other output.
    EXPECT_EXIT(
        {
          Oz3::CatchEndSignals();
          raise(signal);
          std::fputs("noted\n", stderr);
          Oz3::PumpWindowMessages(false);
          std::exit(8);
        },
        testing::ExitedWithCode(0), "^noted\n$");
  }
}

TEST_F(WindowLayerTest, DebugMenuShowsAndTogglesTheSwitches) {
  Oz3::MessageSettings messages;
  Oz3::DebugSettings debug;
  messages.ignoreErrors = true;
  Oz3::MenuItem items[Oz3::kDebugMenuItemCount];
  Oz3::BuildDebugMenu(messages, debug, items);
  const char* texts[] = {"Ignore all asserts (dangerous)", "Ignore all errors",
                         "Ignore all warnings", "", "Show status line", "Free camera override"};
  // The fourth entry has no text and the id 0, the same value that stands for no choice, so it
  // can't trigger a command.
  const int ids[] = {1, 2, 3, 0, 5, 6};
  for (int i = 0; i < Oz3::kDebugMenuItemCount; ++i) {
    EXPECT_STREQ(items[i].text, texts[i]);
    EXPECT_EQ(items[i].id, ids[i]);
    // Only ignoreErrors was set, so only the second entry carries a check mark.
    EXPECT_EQ(items[i].checked, i == 1);
  }
  Oz3::ApplyDebugMenuCommand(Oz3::kMenuFreeCamera, messages, debug);
  EXPECT_TRUE(debug.freeCameraOverride);
  // Switching the camera override doesn't mark the debug settings as changed, whereas the status
  // line does.
  EXPECT_FALSE(debug.changed);
  Oz3::ApplyDebugMenuCommand(Oz3::kMenuShowStatusLine, messages, debug);
  EXPECT_TRUE(debug.showStatusLine);
  EXPECT_TRUE(debug.changed);
  Oz3::ApplyDebugMenuCommand(Oz3::kMenuIgnoreErrors, messages, debug);
  EXPECT_FALSE(messages.ignoreErrors);
  // A menu closed without a choice reports 0, which must leave the switches as they are.
  Oz3::ApplyDebugMenuCommand(0, messages, debug);
  EXPECT_FALSE(messages.ignoreAsserts);
}

TEST_F(WindowLayerTest, ShiftClickOnTheFrameOpensTheDebugMenu) {
  Oz3::WindowMessage click = Message(Oz3::WindowMessageKind::kNonClientButtonDown);
  // Without Shift the click on the frame is left to the system, which moves or sizes the window
  // with it.
  EXPECT_FALSE(Handle(click));
  EXPECT_TRUE(platform_.shownMenu.empty());
  click.leftShift = true;
  platform_.menuChoice = Oz3::kMenuIgnoreWarnings;
  // The settings are global and the menu toggles them, so the test compares with the value it
  // found and puts it back at the end.
  const bool before = Oz3::GetMessageSettings().ignoreWarnings;
  EXPECT_TRUE(Handle(click));
  EXPECT_EQ(platform_.shownMenu.size(), static_cast<size_t>(Oz3::kDebugMenuItemCount));
  EXPECT_NE(Oz3::GetMessageSettings().ignoreWarnings, before);
  Oz3::GetMessageSettings().ignoreWarnings = before;
}

TEST_F(WindowLayerTest, AStopTellsStandardErrorThenTheBoxOverTheWindowAndEndsWithStatus1) {
  // The pattern fixes the order: the message on standard error first, then the box, whose text the
  // fake platform writes to the same stream.
  EXPECT_EXIT(Oz3::StopWithMessage("Data/x.txt: damaged."), testing::ExitedWithCode(1),
              "^Game: Data/x.txt: damaged.\n.*box over the window: Game: Data/x.txt: damaged.");
  // Before the window stands there is no box: standard error alone.
  Oz3::SetGameWindow(nullptr);
  // The closing anchor is what proves that no box was shown, since its line would follow the
  // message.
  EXPECT_EXIT(Oz3::StopWithMessage("no \"Data/\" folder."), testing::ExitedWithCode(1),
              "^Game: no \"Data/\" folder.\n$");
}

}  // namespace
