// Time-stamped window events, queued by the window layer and drained once per update step
// into the input state. Tests push events here to drive the input without a window.
#pragma once

#include <cstdint>

namespace Oz3 {

enum WindowEventKind : uint32_t {
  kEventButtonDown = 0,
  kEventButtonUp = 1,
  kEventPointerMoved = 2,
  kEventWheel = 3,
  kEventKeyDown = 100,
  kEventKeyUp = 101,
  kEventCharacter = 102,
  kEventCloseRequested = 200,
  kEventClientResized = 201,
};

// Payload words by kind:
//   button down/up: x pixel, y pixel, button (1 left, 2 right, 4 middle), unit x, unit y (floats)
//   pointer moved: x pixel, y pixel, dx, dy, button bits, unit x, unit y (floats)
//   wheel: 0, delta;  key down/up: virtual-key code;  character: UTF-16 unit
//   client resized: width, height
struct WindowEvent {
  uint32_t kind = 0;
  uint32_t reserved = 0;
  uint64_t time = 0;  // microseconds of GetMicroseconds when the message arrived
  union {
    int32_t i[8];
    uint32_t u[8];
    float f[8];
  } payload = {};

  static WindowEvent Button(uint32_t kind, uint64_t time, int32_t x, int32_t y, int32_t button,
                            float unitX = 0, float unitY = 0);
  static WindowEvent Move(uint64_t time, int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0,
                          uint32_t buttons = 0, float unitX = 0, float unitY = 0);
  static WindowEvent Wheel(uint64_t time, int32_t delta);
  static WindowEvent Key(uint32_t kind, uint64_t time, int32_t virtualKey);
  static WindowEvent Character(uint64_t time, uint32_t code);
  static WindowEvent Close(uint64_t time);
  static WindowEvent Resize(uint64_t time, int32_t width, int32_t height);
};
static_assert(sizeof(WindowEvent) == 48);

// Appends; when twice the read index exceeds the queued count plus 5, the unread events
// first move to the front.
void PushWindowEvent(const WindowEvent& event);
// The oldest unread event; false when none is left.
bool PollWindowEvent(WindowEvent& event);
void ClearWindowEvents();
// Queued events, read or not, and the read index: for tests of the compaction.
int GetWindowEventQueueSize();
int GetWindowEventReadIndex();
// Frees the queue's storage: the start-up table's teardown.
void ReleaseWindowEventQueue();

}  // namespace Oz3
