// The polled input state: keys, sixteen pointer records and the typed-character queue,
// each with the previous update step's state so that callers see edges. Changed only by
// DispatchInputEvents, once per step, from the queued window events.
#pragma once

#include <cstdint>

#include "engine/window/window_events.h"

namespace Oz3 {

// Engine key codes are the virtual-key codes, except the arrows.
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyReturn = 13;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyUp = 130;
constexpr uint32_t kKeyDown = 131;
constexpr uint32_t kKeyLeft = 132;
constexpr uint32_t kKeyRight = 133;

// Virtual-key codes of the arrows, as the window delivers them.
constexpr int32_t kVkLeft = 37;
constexpr int32_t kVkUp = 38;
constexpr int32_t kVkRight = 39;
constexpr int32_t kVkDown = 40;

constexpr int kPointerCount = 16;
constexpr int kTypedCharCapacity = 20;

constexpr uint8_t kButtonLeft = 1;
constexpr uint8_t kButtonRight = 2;
constexpr uint8_t kButtonMiddle = 4;

struct PointerState {
  int16_t x = 0, y = 0;            // virtual-screen pixels
  float normX = 0, normY = 0;      // x scaled by the aspect; y from -1 (top) to 1 (bottom)
  uint8_t buttons = 0;             // 1 left, 2 right, 4 middle
};

struct TypedCharQueue {
  uint32_t codes[kTypedCharCapacity] = {};
  int count = 0;
};

enum InputEventKind : uint32_t { kInputPointer = 1, kInputKey = 2, kInputCharacter = 3 };

struct InputEvent {
  union {
    struct {
      uint8_t index;
      uint8_t buttons;
      int16_t x, y;
    } pointer;
    struct {
      uint32_t code;
      uint8_t down;
    } key;
    struct {
      uint32_t code;
    } character;
    uint8_t bytes[52];
  } payload = {};
  uint32_t kind = 0;
  uint64_t time = 0;
};
static_assert(sizeof(InputEvent) == 64);

// Getters: 0 for key codes above 255 and pointer indices outside 0..15.
int IsKeyDown(uint32_t code);
int WasKeyDown(uint32_t code);
int GetPointerX(int i);
int GetPointerY(int i);
int GetPrevPointerX(int i);
int GetPrevPointerY(int i);
float GetPointerNormX(int i);
float GetPointerNormY(int i);
int GetPointerButtons(int i);
int GetPrevPointerButtons(int i);

// With 20 codes queued the oldest is dropped first.
void PushTypedChar(uint32_t code);
// The oldest code, 0 when none.
uint32_t PopTypedChar();

// The client size of the window's render target, latched by the pump before each
// dispatch; pointer pixels are scaled from it to the virtual screen.
void SetLatchedClientSize(int width, int height);

uint32_t TranslateKeyCode(int32_t virtualKey);
// Writes the input records for one window event (0 or 1) and returns their number.
int TranslateWindowEvent(const WindowEvent& event, InputEvent* out);
// The next input record; with take false it stays next. False when no window event is
// left to translate.
bool GetInputEvent(InputEvent& out, bool take);
void ApplyPointerEvent(const InputEvent& event);
void ApplyKeyEvent(const InputEvent& event);
void BeginPointerStep();
void BeginKeyStep();
// One update step: the current state becomes the previous one, then every record stamped
// no later than now is applied in order.
void DispatchInputEvents(uint64_t now);
// DispatchInputEvents with the current time.
void UpdateInput();

// Where pointer pixels are measured for their normalised form: the renderer's viewport
// and aspect while one runs (the facade sets the source). Without a source, or when it
// answers false, the virtual screen serves with aspect 1.
using PointerSpaceSource = bool (*)(int& width, int& height, float& aspect);
void SetPointerSpaceSource(PointerSpaceSource source);

// Forgets all input state: for tests.
void ResetInputState();

}  // namespace Oz3
