/*
 * Builds time-stamped window events and keeps them in a first-in, first-out queue between the
 * message handling and the input update. The factories fill a payload of 32-bit words whose layout
 * depends on the kind. Pushing appends to a vector; polling copies an event out and advances a
 * shared read index, leaving the storage alone until a later push compacts it. There is no lock,
 * so pushing and polling belong on one thread.
 */
#include "engine/window/window_events.h"

#include <cstddef>
#include <vector>

#include "engine/core/process.h"

namespace Oz3 {
namespace {
// Built and freed by the start-up table's row: a plain static vector would have its own
// exit-time destructor as well, and the row's release would then free its storage twice.
ProcessGlobal<std::vector<WindowEvent>> gQueueStorage;
// Count of events at the front already polled; it stays at or below the queue's size, so it must
// be reset whenever the front is erased or the queue emptied.
std::size_t gReadIndex = 0;

// Tests use the queue without the start-up table.
std::vector<WindowEvent>& Queue() {
  if (!gQueueStorage) gQueueStorage.Build();
  return *gQueueStorage;
}
}  // namespace

WindowEvent WindowEvent::Button(uint32_t kind, uint64_t time, int32_t x, int32_t y,
                                int32_t button, float unitX, float unitY) {
  WindowEvent e;
  e.kind = kind;
  e.time = time;
  e.payload.i[0] = x;
  e.payload.i[1] = y;
  e.payload.i[2] = button;
  e.payload.f[3] = unitX;
  e.payload.f[4] = unitY;
  return e;
}

WindowEvent WindowEvent::Move(uint64_t time, int32_t x, int32_t y, int32_t dx, int32_t dy,
                              uint32_t buttons, float unitX, float unitY) {
  WindowEvent e;
  e.kind = kEventPointerMoved;
  e.time = time;
  e.payload.i[0] = x;
  e.payload.i[1] = y;
  e.payload.i[2] = dx;
  e.payload.i[3] = dy;
  e.payload.u[4] = buttons;
  e.payload.f[5] = unitX;
  e.payload.f[6] = unitY;
  return e;
}

// The delta goes in word 1; word 0 keeps the zero from the payload's initialiser.
WindowEvent WindowEvent::Wheel(uint64_t time, int32_t delta) {
  WindowEvent e;
  e.kind = kEventWheel;
  e.time = time;
  e.payload.i[1] = delta;
  return e;
}

WindowEvent WindowEvent::Key(uint32_t kind, uint64_t time, int32_t virtualKey) {
  WindowEvent e;
  e.kind = kind;
  e.time = time;
  e.payload.i[0] = virtualKey;
  return e;
}

WindowEvent WindowEvent::Character(uint64_t time, uint32_t code) {
  WindowEvent e;
  e.kind = kEventCharacter;
  e.time = time;
  e.payload.u[0] = code;
  return e;
}

WindowEvent WindowEvent::Close(uint64_t time) {
  WindowEvent e;
  e.kind = kEventCloseRequested;
  e.time = time;
  return e;
}

WindowEvent WindowEvent::Resize(uint64_t time, int32_t width, int32_t height) {
  WindowEvent e;
  e.kind = kEventClientResized;
  e.time = time;
  e.payload.i[0] = width;
  e.payload.i[1] = height;
  return e;
}

void PushWindowEvent(const WindowEvent& event) {
  std::vector<WindowEvent>& queue = Queue();
  // Erasing only once over half is read keeps the move cheap: fewer events shift than are dropped.
  // With 10 queued and 8 read, 16 > 15, so 8 go and 2 move to the front; with 7 read, 14 > 15
  // fails and nothing moves.
  if (2 * gReadIndex > queue.size() + 5) {
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(gReadIndex));
    gReadIndex = 0;
  }
  queue.push_back(event);
}

bool PollWindowEvent(WindowEvent& event) {
  std::vector<WindowEvent>& queue = Queue();
  if (gReadIndex >= queue.size()) return false;
  event = queue[gReadIndex++];
  return true;
}

void ClearWindowEvents() {
  Queue().clear();
  gReadIndex = 0;
}

int GetWindowEventQueueSize() { return static_cast<int>(Queue().size()); }
int GetWindowEventReadIndex() { return static_cast<int>(gReadIndex); }

void ReleaseWindowEventQueue() {
  gQueueStorage.Destroy();
  gReadIndex = 0;
}

}  // namespace Oz3
