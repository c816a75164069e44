// A pointer-move message through the window layer: the position asked of the X server on
// every message (an error-handler swap, XQueryPointer and XSync on a connection of its own,
// as the layer did) beside the position the message brings from its SDL event. Needs a
// display.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include "engine/window/window.h"
#include "engine/window/window_events.h"
#include "engine/window/window_platform.h"

namespace {

Display* ServerConnection() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The platform's services with the cursor asked of the server the old way.
class ServerCursorPlatform final : public Oz3::WindowPlatform {
 public:
  bool DispatchMessages() override { return true; }
  bool GetCursorPosition(int& x, int& y) override {
    Display* display = ServerConnection();
    auto previous = XSetErrorHandler(&IgnoreError);
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    const bool ok = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y,
                                  &windowX, &windowY, &mask) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return ok;
  }
  void SetCursorPosition(int, int) override {}
  void ShowSystemCursor(bool) override {}
  void ConfineCursor(Oz3::WindowHandle) override {}
  bool GetWindowRect(Oz3::WindowHandle, Oz3::ScreenRect&) override { return false; }
  bool GetClientOrigin(Oz3::WindowHandle, int& x, int& y) override {
    x = y = 0;
    return true;
  }
  void LeaveFullScreen(Oz3::WindowHandle) override {}
  void ReturnToFullScreen(Oz3::WindowHandle) override {}
  int TrackPopupMenu(Oz3::WindowHandle, const Oz3::MenuItem*, int) override { return 0; }
};

void MoveMessages(benchmark::State& state, bool fromEvent) {
  if (!ServerConnection()) {
    state.SkipWithError("no display");
    return;
  }
  ServerCursorPlatform platform;
  Oz3::WindowPlatform* previous = Oz3::GetWindowPlatform();
  Oz3::SetWindowPlatform(&platform);
  Oz3::SetScreenGeometry(1024, 768, 1.0f);
  Oz3::WindowMessage move;
  move.kind = Oz3::WindowMessageKind::kMouseMove;
  move.hasPointer = fromEvent;
  int x = 0;
  for (auto _ : state) {
    move.pointerX = x = (x + 7) % 1024;
    move.pointerY = x % 768;
    Oz3::HandleWindowMessage(nullptr, move);
    Oz3::ClearWindowEvents();
  }
  Oz3::SetWindowPlatform(previous);
}

void BM_MoveMessageAskingTheServer(benchmark::State& state) { MoveMessages(state, false); }
void BM_MoveMessageFromItsEvent(benchmark::State& state) { MoveMessages(state, true); }
BENCHMARK(BM_MoveMessageAskingTheServer);
BENCHMARK(BM_MoveMessageFromItsEvent);

}  // namespace
