// The keyboard as the platform layer hands it on: SDL's keys as virtual-key codes, the
// system keys, the characters text input leaves out, and held keys.
#include <gtest/gtest.h>

#include "engine/window/input.h"
#include "engine/window/sdl/platform.h"
#include "engine/window/window.h"
#include "engine/window/window_events.h"

namespace {

using Oz3::WindowMessageKind;

TEST(PlatformKeys, SdlKeysBecomeVirtualKeyCodes) {
  struct Case {
    const char* name;
    int32_t virtualKey;
  } cases[] = {
      {"A", 65},        {"Z", 90},          {"0", 48},          {"9", 57},
      {"Backspace", 8}, {"Tab", 9},         {"Return", 13},     {"Keypad Enter", 13},
      {"Escape", 27},   {"Space", 32},      {"Left", 37},       {"Up", 38},
      {"Right", 39},    {"Down", 40},       {"Left Shift", 16}, {"Right Ctrl", 17},
      {"Left Alt", 18}, {"Right Alt", 18},  {"F1", 112},        {"F4", 115},
      {"F10", 121},     {"F12", 123},       {"Delete", 46},     {"Keypad 5", 101},
      {"-", 189},       {"Application", 93},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Oz3::Platform::VirtualKeyFromKeyName(c.name), c.virtualKey) << c.name;
  }
  EXPECT_EQ(Oz3::Platform::VirtualKeyFromKeyName("AudioPlay"), 0);
}

TEST(PlatformKeys, KeystrokesBecomeKeyAndSystemKeyMessages) {
  struct Case {
    Oz3::Platform::KeyStroke stroke;
    WindowMessageKind kind;
    int32_t key;
  } cases[] = {
      {{"A", true, false, false}, WindowMessageKind::kKeyDown, 65},
      {{"A", false, false, false}, WindowMessageKind::kKeyUp, 65},
      {{"Left Alt", true, false, false}, WindowMessageKind::kSysKeyDown, 18},
      {{"Left Alt", false, false, true}, WindowMessageKind::kSysKeyUp, 18},
      {{"F10", true, false, false}, WindowMessageKind::kSysKeyDown, 121},
      {{"F4", true, false, true}, WindowMessageKind::kSysKeyDown, 115},
      {{"F4", true, false, false}, WindowMessageKind::kKeyDown, 115},
      {{"Escape", true, true, false}, WindowMessageKind::kKeyDown, 27},
  };
  for (const Case& c : cases) {
    Oz3::WindowMessage out[2];
    ASSERT_GE(Oz3::Platform::TranslateKeyStroke(c.stroke, out), 1) << c.stroke.keyName;
    EXPECT_EQ(out[0].kind, c.kind) << c.stroke.keyName;
    EXPECT_EQ(out[0].key, c.key) << c.stroke.keyName;
    EXPECT_EQ(out[0].repeat, c.stroke.repeat) << c.stroke.keyName;
  }
}

TEST(PlatformKeys, BackspaceAndReturnAlsoType) {
  struct Case {
    Oz3::Platform::KeyStroke stroke;
    int count;
    uint32_t character;
  } cases[] = {
      {{"Backspace", true, false, false}, 2, 8},
      {{"Return", true, false, false}, 2, 13},
      {{"Keypad Enter", true, false, false}, 2, 13},
      // The system repeats the character of a held key.
      {{"Backspace", true, true, false}, 2, 8},
      {{"Return", false, false, false}, 1, 0},
      {{"Return", true, false, true}, 1, 0},  // Alt+Return is the system's
      {{"A", true, false, false}, 1, 0},      // text input brings the letters
  };
  for (const Case& c : cases) {
    Oz3::WindowMessage out[2];
    ASSERT_EQ(Oz3::Platform::TranslateKeyStroke(c.stroke, out), c.count) << c.stroke.keyName;
    if (c.count == 2) {
      EXPECT_EQ(out[1].kind, WindowMessageKind::kCharacter);
      EXPECT_EQ(out[1].character, c.character);
    }
  }
}

TEST(PlatformKeys, AKeyWithoutACodeGivesNoMessage) {
  Oz3::WindowMessage out[2];
  EXPECT_EQ(Oz3::Platform::TranslateKeyStroke({"AudioPlay", true, false, false}, out), 0);
}

// The whole way of a held arrow key: the system's repeats reach the input state as one
// press, under the engine's own arrow code.
TEST(PlatformKeys, AHeldArrowKeyIsOnePressOfTheEngineCode) {
  Oz3::SetWindowPlatform(nullptr);
  Oz3::ResetWindowLayerForTesting();
  Oz3::ClearWindowEvents();
  Oz3::ResetInputState();
  auto feed = [](const Oz3::Platform::KeyStroke& stroke) {
    Oz3::WindowMessage out[2];
    const int n = Oz3::Platform::TranslateKeyStroke(stroke, out);
    for (int i = 0; i < n; ++i) Oz3::HandleWindowMessage(nullptr, out[i]);
  };
  feed({"Left", true, false, false});
  feed({"Left", true, true, false});
  feed({"Left", true, true, false});
  int downs = 0;
  Oz3::WindowEvent e;
  while (Oz3::PollWindowEvent(e)) downs += e.kind == Oz3::kEventKeyDown;
  EXPECT_EQ(downs, 1);

  Oz3::ClearWindowEvents();
  feed({"Left", true, false, false});
  feed({"Left", true, true, false});
  Oz3::UpdateInput();
  EXPECT_EQ(Oz3::IsKeyDown(Oz3::kKeyLeft), 1);
  EXPECT_EQ(Oz3::WasKeyDown(Oz3::kKeyLeft), 0);
  feed({"Left", true, true, false});
  Oz3::UpdateInput();
  EXPECT_EQ(Oz3::WasKeyDown(Oz3::kKeyLeft), 1);  // no new edge from the repeat
  feed({"Left", false, false, false});
  Oz3::UpdateInput();
  EXPECT_EQ(Oz3::IsKeyDown(Oz3::kKeyLeft), 0);
  Oz3::ResetWindowLayerForTesting();
}

// Shift + middle click is the click on the frame that opens the debug menu; its release
// is swallowed. Every other click stays a button message.
TEST(PlatformKeys, ShiftAndTheMiddleButtonOpenTheDebugMenu) {
  using Kind = Oz3::WindowMessageKind;
  struct Case {
    Oz3::Platform::ButtonStroke stroke;
    bool sent;
    Kind kind;
    int button;
  } cases[] = {
      {{2, true, true}, true, Kind::kNonClientButtonDown, 0},
      {{2, false, true}, false, Kind::kButtonUp, 0},  // the menu click's release
      {{2, true, false}, true, Kind::kButtonDown, 4},
      {{2, false, false}, true, Kind::kButtonUp, 4},
      {{1, true, true}, true, Kind::kButtonDown, 1},  // Shift + left stays the game's
      {{3, false, true}, true, Kind::kButtonUp, 2},
      {{9, true, true}, false, Kind::kButtonDown, 0},
  };
  bool menuHeld = false;
  for (const Case& c : cases) {
    Oz3::WindowMessage out;
    const bool sent = Oz3::Platform::TranslateButtonStroke(c.stroke, menuHeld, out);
    EXPECT_EQ(sent, c.sent) << c.stroke.button << c.stroke.down;
    if (!sent) continue;
    EXPECT_EQ(out.kind, c.kind) << c.stroke.button;
    EXPECT_EQ(out.button, c.button) << c.stroke.button;
    if (c.kind == Kind::kNonClientButtonDown) EXPECT_TRUE(out.leftShift);
  }
}

}  // namespace
