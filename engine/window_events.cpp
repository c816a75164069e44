/*
 * Packs input and window changes into fixed-size events and hands them out in arrival order. The
 * factories write each kind's values into set payload words, and the reader must pick the integer
 * or float view by kind. A vector and a read index form the queue: polling only advances the
 * index, and pushing now and then discards what was read. Both are plain globals without a lock,
 * so callers share one thread.
 */
#include "engine/window_events.h"

#include <cstddef>
#include <vector>

namespace Oz3 {
namespace {
std::vector<WindowEvent> gQueue;
std::size_t gReadIndex = 0;
}  // namespace

// Serves press and release alike: the caller's kind tells them apart. Words 0 to 2 are integers, 3
// and 4 floats.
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
  // The 5 keeps short queues from being compacted at once: 5 events all read give 10 > 10, so they
  // stay, while 6 all read give 12 > 11 and are erased before the append.
  if (2 * gReadIndex > gQueue.size() + 5) {
    gQueue.erase(gQueue.begin(), gQueue.begin() + static_cast<std::ptrdiff_t>(gReadIndex));
    gReadIndex = 0;
  }
  gQueue.push_back(event);
}

// On an empty queue the caller's event is left unchanged.
bool PollWindowEvent(WindowEvent& event) {
  if (gReadIndex >= gQueue.size()) return false;
  event = gQueue[gReadIndex++];
  return true;
}

void ClearWindowEvents() {
  gQueue.clear();
  gReadIndex = 0;
}

int GetWindowEventQueueSize() { return static_cast<int>(gQueue.size()); }
int GetWindowEventReadIndex() { return static_cast<int>(gReadIndex); }

void ReleaseWindowEventQueue() {
  // Clearing would keep the vector's capacity; swapping with a temporary hands the storage over to
  // be freed at the end of this statement. The queue stays usable afterwards.
  std::vector<WindowEvent>().swap(gQueue);
  gReadIndex = 0;
}

}  // namespace Oz3
