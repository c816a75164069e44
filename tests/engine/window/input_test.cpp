/*
 * Checks the input state and the window event queue by pushing hand-made window events and reading
 * back what a game would poll. The fixture resets both before a test and keeps its own clock: most
 * events are stamped just ahead of it, and a step moves the clock on and dispatches what has come
 * due. Tests then compare the current state with the previous one, since a press is the difference
 * between the two. The queue tests at the end use no fixture and clear the queue themselves.
 */
#include "engine/window/input.h"

#include <gtest/gtest.h>

#include "engine/render/irender.h"
#include "engine/window/screen.h"
#include "engine/window/window_events.h"

namespace {

// The facade's answers that the input state reads: the viewport and the aspect.
class ViewportRender : public Oz3::IRender {
 public:
  int width = 1024, height = 768;
  float aspect = 4.0f / 3.0f;
  void BeginFrame(Oz3::Image_low*) override {}
  void EndFrame(bool, bool, int, bool) override {}
  void SetCamera(const Oz3::Matrix4&, const float*) override {}
  // The aspect given here is 1, unlike that of GetAspect, so a pointer normalised with the wrong
  // one would read -1 at the left edge instead of -4/3.
  void GetViewport(int& w, int& h, float& a) override { w = width, h = height, a = 1.0f; }
  void GetTargetSize(int& w, int& h, float& a) override { GetViewport(w, h, a); }
  float GetAspect() override { return aspect; }
  void SetFade(float, int) override {}
  void DrawLine(const float*, const float*, const float*, const float*) override {}
};

// The pointer space source below is a lambda without captures, so it reaches the running test's
// renderer through this pointer.
ViewportRender* gViewport = nullptr;

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    Oz3::ResetInputState();
    Oz3::ClearWindowEvents();
    // Virtual screen and client area start out equal, so positions pass through unscaled unless a
    // test changes one of the sizes.
    Oz3::SetVirtualScreenSize(1024, 768);
    Oz3::SetLatchedClientSize(1024, 768);
    gViewport = &render_;
    Oz3::SetPointerSpaceSource([](int& w, int& h, float& a) {
      gViewport->GetViewport(w, h, a);
      a = gViewport->GetAspect();
      return true;
    });
  }
  // The source reads render_ through gViewport, so it is taken away before the fixture and its
  // renderer go.
  void TearDown() override { Oz3::SetPointerSpaceSource(nullptr); }

  // The clock moves before the dispatch, so an event stamped by Stamp falls due in the very next
  // step: pushed at 1000 it carries 1001, and the step runs to 2000.
  void Step() { Oz3::DispatchInputEvents(now_ += 1000); }
  uint64_t Stamp() { return now_ + 1; }

  ViewportRender render_;
  uint64_t now_ = 1000;
};

TEST_F(InputTest, ButtonChangesWithinAStepShowOnlyTheLastState) {
  Oz3::PushWindowEvent(Oz3::WindowEvent::Button(Oz3::kEventButtonDown, Stamp(), 10, 20, 1));
  Oz3::PushWindowEvent(Oz3::WindowEvent::Button(Oz3::kEventButtonUp, Stamp(), 11, 21, 1));
  Oz3::PushWindowEvent(Oz3::WindowEvent::Button(Oz3::kEventButtonDown, Stamp(), 12, 22, 2));
  Step();
  // Three events collapse into one change from 0 to 2. The press and release of button 1 never
  // show, and the position is the last event's.
  EXPECT_EQ(Oz3::GetPointerButtons(0), 2);
  EXPECT_EQ(Oz3::GetPrevPointerButtons(0), 0);
  EXPECT_EQ(Oz3::GetPointerX(0), 12);
  EXPECT_EQ(Oz3::GetPointerY(0), 22);
  // The right button stays down through a move: no edge in the next step.
  Oz3::PushWindowEvent(Oz3::WindowEvent::Move(Stamp(), 30, 40));
  Step();
  EXPECT_EQ(Oz3::GetPointerButtons(0), 2);
  EXPECT_EQ(Oz3::GetPrevPointerButtons(0), 2);
  EXPECT_EQ(Oz3::GetPrevPointerX(0), 12);
  EXPECT_EQ(Oz3::GetPointerX(0), 30);
}

TEST_F(InputTest, KeyPressedAndReleasedInOneStepLeavesNoTrace) {
  Oz3::PushWindowEvent(Oz3::WindowEvent::Key(Oz3::kEventKeyDown, Stamp(), 'A'));
  Oz3::PushWindowEvent(Oz3::WindowEvent::Key(Oz3::kEventKeyUp, Stamp(), 'A'));
  Step();
  EXPECT_EQ(Oz3::IsKeyDown('A'), 0);
  EXPECT_EQ(Oz3::WasKeyDown('A'), 0);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Key(Oz3::kEventKeyDown, Stamp(), 27));
  Step();
  EXPECT_EQ(Oz3::IsKeyDown(Oz3::kKeyEscape), 1);
  EXPECT_EQ(Oz3::WasKeyDown(Oz3::kKeyEscape), 0);
  // A step without events still moves the current state into the previous one, which is how a held
  // key stops counting as newly pressed.
  Step();
  EXPECT_EQ(Oz3::WasKeyDown(Oz3::kKeyEscape), 1);
  EXPECT_EQ(Oz3::IsKeyDown(256), 0);
  EXPECT_EQ(Oz3::WasKeyDown(1000), 0);
}

TEST_F(InputTest, ArrowsGetTheirOwnCodesOthersKeepTheirs) {
  const std::pair<int32_t, uint32_t> table[] = {
      {37, Oz3::kKeyLeft}, {38, Oz3::kKeyUp}, {39, Oz3::kKeyRight}, {40, Oz3::kKeyDown},
      {8, 8},  {13, 13},  {27, 27},  {32, 32},  {'0', '0'}, {'9', '9'},
      {'A', 'A'}, {'Z', 'Z'}, {18, 18}, {115, 115}, {121, 121},
  };
  for (auto [vk, code] : table) EXPECT_EQ(Oz3::TranslateKeyCode(vk), code) << vk;
  Oz3::PushWindowEvent(Oz3::WindowEvent::Key(Oz3::kEventKeyDown, Stamp(), 37));
  Step();
  // The state is kept under the translated code alone, so the system's 37 must stay up.
  EXPECT_EQ(Oz3::IsKeyDown(Oz3::kKeyLeft), 1);
  EXPECT_EQ(Oz3::IsKeyDown(37), 0);
}

TEST_F(InputTest, TypedCharactersQueueUpToTwenty) {
  // Zero is the answer of an empty queue, so the codes start at 1. The 21st character pushes out
  // the oldest, which leaves 2 to 21.
  for (uint32_t c = 1; c <= 21; ++c) Oz3::PushWindowEvent(Oz3::WindowEvent::Character(Stamp(), c));
  Step();
  EXPECT_EQ(Oz3::PopTypedChar(), 2u);  // the first was dropped
  for (uint32_t c = 3; c <= 21; ++c) EXPECT_EQ(Oz3::PopTypedChar(), c);
  EXPECT_EQ(Oz3::PopTypedChar(), 0u);
}

TEST_F(InputTest, PointerIsScaledFromClientToVirtualPixels) {
  Oz3::SetLatchedClientSize(1280, 960);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Button(Oz3::kEventButtonDown, Stamp(), 640, 480, 1));
  Step();
  // 640 * 1024 / 1280 = 512 and 480 * 768 / 960 = 384, the middle of the virtual screen, where
  // both normalised coordinates are zero.
  EXPECT_EQ(Oz3::GetPointerX(0), 512);
  EXPECT_EQ(Oz3::GetPointerY(0), 384);
  EXPECT_FLOAT_EQ(Oz3::GetPointerNormX(0), 0.0f);
  EXPECT_FLOAT_EQ(Oz3::GetPointerNormY(0), 0.0f);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Move(Stamp(), 0, 0));
  Step();
  EXPECT_FLOAT_EQ(Oz3::GetPointerNormX(0), -render_.aspect);
  EXPECT_FLOAT_EQ(Oz3::GetPointerNormY(0), -1.0f);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Move(Stamp(), 1279, 959));
  Step();
  // 1279 * 0.8 = 1023.2 and 959 * 0.8 = 767.2, so the last client pixel still lands inside the
  // virtual screen.
  EXPECT_EQ(Oz3::GetPointerX(0), 1023);  // truncated
  EXPECT_EQ(Oz3::GetPointerY(0), 767);
}

// A client area of zero gives no scale to work with, and the position is taken over as it came.
TEST_F(InputTest, ZeroClientSizeDoesNotDivide) {
  Oz3::SetLatchedClientSize(0, 0);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Move(Stamp(), 100, 50));
  Step();
  EXPECT_EQ(Oz3::GetPointerX(0), 100);
  EXPECT_EQ(Oz3::GetPointerY(0), 50);
}

TEST_F(InputTest, EventsStampedLaterWaitForTheirStep) {
  // Both stamps are taken while the clock stands at 1000, giving 2500 and 3500. The steps end at
  // 2000, 3000 and 4000, so each key waits for a different one.
  Oz3::PushWindowEvent(Oz3::WindowEvent::Key(Oz3::kEventKeyDown, now_ + 1500, 'Q'));
  Oz3::PushWindowEvent(Oz3::WindowEvent::Key(Oz3::kEventKeyDown, now_ + 2500, 'W'));
  Step();  // now + 1000
  EXPECT_EQ(Oz3::IsKeyDown('Q'), 0);
  Step();  // now + 2000
  EXPECT_EQ(Oz3::IsKeyDown('Q'), 1);
  EXPECT_EQ(Oz3::IsKeyDown('W'), 0);
  Step();
  EXPECT_EQ(Oz3::IsKeyDown('W'), 1);
}

TEST_F(InputTest, WheelCloseAndResizeGiveNoRecords) {
  Oz3::InputEvent out;
  EXPECT_EQ(Oz3::TranslateWindowEvent(Oz3::WindowEvent::Wheel(1, 120), &out), 0);
  EXPECT_EQ(Oz3::TranslateWindowEvent(Oz3::WindowEvent::Close(1), &out), 0);
  EXPECT_EQ(Oz3::TranslateWindowEvent(Oz3::WindowEvent::Resize(1, 800, 600), &out), 0);
  // They are skipped on the way to the next record.
  Oz3::PushWindowEvent(Oz3::WindowEvent::Close(Stamp()));
  Oz3::PushWindowEvent(Oz3::WindowEvent::Character(Stamp(), 'x'));
  // With false the record stays in the queue, so the next call finds it again and, with true,
  // removes it.
  ASSERT_TRUE(Oz3::GetInputEvent(out, false));
  EXPECT_EQ(out.kind, Oz3::kInputCharacter);
  ASSERT_TRUE(Oz3::GetInputEvent(out, true));
  EXPECT_FALSE(Oz3::GetInputEvent(out, true));
}

TEST_F(InputTest, OutOfRangePointerIndexReadsZero) {
  EXPECT_EQ(Oz3::GetPointerX(16), 0);
  EXPECT_EQ(Oz3::GetPointerButtons(-1), 0);
  EXPECT_EQ(Oz3::GetPointerNormY(99), 0.0f);
}

TEST(WindowEventQueue, CompactionKeepsOrder) {
  Oz3::ClearWindowEvents();
  uint32_t next = 0, expected = 0;
  Oz3::WindowEvent e;
  for (int round = 0; round < 50; ++round) {
    // Seven in and five out leave two more unread each round: 100 at the end, out of 350 pushed.
    for (int i = 0; i < 7; ++i) Oz3::PushWindowEvent(Oz3::WindowEvent::Character(0, next++));
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(Oz3::PollWindowEvent(e));
      EXPECT_EQ(e.payload.u[0], expected++);
    }
  }
  // Compaction bounds the queue by what is unread, not by everything ever pushed.
  EXPECT_LT(Oz3::GetWindowEventQueueSize(), 2 * 100 + 10);
  while (Oz3::PollWindowEvent(e)) EXPECT_EQ(e.payload.u[0], expected++);
  EXPECT_EQ(expected, next);
}

// The comparisons noted below set twice the read index against the size before the push plus 5.
// With 9 of 12 read, 18 exceeds 17: the read events go, and the three unread ones and the new one
// remain.
TEST(WindowEventQueue, CompactsOnlyPastTheThreshold) {
  Oz3::ClearWindowEvents();
  Oz3::WindowEvent e;
  for (int i = 0; i < 10; ++i) Oz3::PushWindowEvent(Oz3::WindowEvent::Character(0, i));
  for (int i = 0; i < 7; ++i) Oz3::PollWindowEvent(e);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Character(0, 10));  // 14 > 15? no
  EXPECT_EQ(Oz3::GetWindowEventReadIndex(), 7);
  Oz3::PollWindowEvent(e);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Character(0, 11));  // 16 > 16? no
  EXPECT_EQ(Oz3::GetWindowEventReadIndex(), 8);
  Oz3::PollWindowEvent(e);
  Oz3::PushWindowEvent(Oz3::WindowEvent::Character(0, 12));  // 18 > 17: compacts
  EXPECT_EQ(Oz3::GetWindowEventReadIndex(), 0);
  EXPECT_EQ(Oz3::GetWindowEventQueueSize(), 4);
  ASSERT_TRUE(Oz3::PollWindowEvent(e));
  EXPECT_EQ(e.payload.u[0], 9u);
}

}  // namespace
