// SDL's events on the test display as the window layer receives them: typed text as
// UTF-16 units in the typed-character queue, and pointer moves placed from the event.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/window/input.h"
#include "engine/window/sdl/platform.h"
#include "engine/window/sdl/sdl_platform.h"
#include "engine/window/window.h"
#include "engine/window/window_events.h"

namespace {

namespace Platform = Oz3::Platform;

intptr_t LayerProcedure(Oz3::WindowHandle window, const Oz3::WindowMessage& message) {
  if (Oz3::HandleWindowMessage(window, message)) return 0;
  return Platform::DefaultWindowProc(window, message);
}

class PlatformDisplay : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(Platform::InitVideo()) << Platform::GetLastError();
    Platform::RegisterWindowClass("OZTESTEVENTS", &LayerProcedure);
  }
  void SetUp() override {
    Oz3::ResetWindowLayerForTesting();
    Oz3::ClearWindowEvents();
    Oz3::ResetInputState();
    Platform::WindowParams params;
    params.className = "OZTESTEVENTS";
    params.width = 320, params.height = 240;
    params.defaultPosition = false;
    params.x = 40, params.y = 30;
    window = Platform::CreateWindow(params);
    ASSERT_NE(window, nullptr) << Platform::GetLastError();
    Platform::ShowWindow(window);
    Oz3::SetGameWindow(window);
    Oz3::SetScreenGeometry(320, 240, 1.0f);
    Oz3::SetLatchedClientSize(320, 240);
    // What showing the window brought, before the events of the test.
    Oz3::PumpWindowMessages(true);
    Oz3::UpdateInput();
    while (Oz3::PopTypedChar() != 0) {
    }
  }
  void TearDown() override {
    Oz3::SetGameWindow(nullptr);
    Platform::DestroyWindow(window);
    Oz3::ResetWindowLayerForTesting();
  }

  uint32_t WindowId() const { return SDL_GetWindowID(window->window); }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  std::vector<uint32_t> TypedAfterStep() {
    Oz3::PumpWindowMessages(false);
    Oz3::UpdateInput();
    std::vector<uint32_t> typed;
    for (uint32_t code; (code = Oz3::PopTypedChar()) != 0;) typed.push_back(code);
    return typed;
  }

  Oz3::WindowHandle window = nullptr;
};

TEST_F(PlatformDisplay, TypedTextReachesTheQueueAsUtf16Units) {
  const struct {
    const char* utf8;
    std::vector<uint32_t> units;
  } cases[] = {
      {"a", {'a'}},
      {"\xC3\xA9", {0xE9}},             // é
      {"\xE2\x82\xAC", {0x20AC}},       // €
      {"\xC3\x9F", {0xDF}},             // ß
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},  // U+1F600, a surrogate pair
      {"\xF0\x90\x80\x80", {0xD800, 0xDC00}},  // U+10000, the first outside the BMP
      {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},  // U+10FFFF, the last
      {"a\xC3\xA9\xE2\x82\xAC\xC3\x9F", {'a', 0xE9, 0x20AC, 0xDF}},
      // Broken sequences stand for one replacement character and lose nothing after them.
      {"\xC3" "A", {0xFFFD, 'A'}},
      {"\xFF" "b", {0xFFFD, 'b'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.timestamp = SDL_GetTicks();
    event.text.windowID = WindowId();
    std::strncpy(event.text.text, c.utf8, sizeof event.text.text - 1);
    Push(event);
    EXPECT_EQ(TypedAfterStep(), c.units);
  }
}

TEST_F(PlatformDisplay, APointerMoveIsPlacedWhereItsEventSays) {
  // The system pointer stays where it is: only the event says the pointer moved.
  const struct {
    int x, y;
  } cases[] = {{100, 50}, {0, 0}, {319, 239}, {160, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.windowID = WindowId();
    event.motion.x = c.x, event.motion.y = c.y;
    event.motion.state = SDL_BUTTON_LMASK;
    Push(event);
    Oz3::PumpWindowMessages(true);
    Oz3::WindowEvent move{};
    bool found = false;
    for (Oz3::WindowEvent e; Oz3::PollWindowEvent(e);) {
      if (e.kind == Oz3::kEventPointerMoved) move = e, found = true;
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(Oz3::GetUnitCursorX(), Oz3::PixelXToUnit(static_cast<float>(c.x)), 1e-6f);
    EXPECT_NEAR(Oz3::GetUnitCursorY(), Oz3::PixelYToUnit(static_cast<float>(c.y)), 1e-6f);
    // Back to pixels the unit cursor truncates.
    EXPECT_NEAR(move.payload.i[0], c.x, 1);
    EXPECT_NEAR(move.payload.i[1], c.y, 1);
    EXPECT_EQ(move.payload.i[4], 1);  // the left button held
  }
}

}  // namespace
