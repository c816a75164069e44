// The window procedure's engine part, the message pump and the requests to end.
#include <signal.h>

#include "engine/core/clock.h"
#include "engine/window/debug_menu.h"
#include "engine/window/input.h"
#include "engine/core/process.h"
#include "engine/window/window.h"
#include "engine/window/window_events.h"
#include "engine/window/window_state.h"

namespace Oz3 {

using window_detail::State;

namespace {

// Set by the signal handler, taken by the pump: nothing else is safe to do in the handler.
volatile sig_atomic_t gEndSignal = 0;

void NoteEndSignal(int) { gEndSignal = 1; }

bool TakeEndSignal() {
  if (!gEndSignal) return false;
  gEndSignal = 0;
  return true;
}

// The handler once; a request that comes while it runs (its own pumps see them) is dropped.
void EndOnRequest() {
  auto& s = State();
  if (s.ending) return;
  s.ending = true;
  if (s.endHandler) s.endHandler(s.endContext);
  Exit();
}

void HandleActivation(WindowHandle window, bool active) {
  auto& s = State();
  const bool fullScreenInForce = s.fullScreen.fields != 0;
  if (!active) {
    s.windowActive = false;
    if (fullScreenInForce && s.platform) s.platform->LeaveFullScreen(window);
    ApplyCursorVisibility(true);
    return;
  }
  s.windowActive = true;
  if (fullScreenInForce && s.platform) s.platform->ReturnToFullScreen(window);
  ApplyCursorVisibility(s.cursorWish);
}

WindowEvent PointerEvent(uint32_t kind, uint64_t time, int32_t button) {
  const auto& s = State();
  return WindowEvent::Button(kind, time, UnitXToPixel(s.unitX), UnitYToPixel(s.unitY), button,
                             s.unitX, s.unitY);
}

}  // namespace

bool HandleWindowMessage(WindowHandle window, const WindowMessage& message) {
  const uint64_t time = GetMicroseconds();
  auto& s = State();
  switch (message.kind) {
    case WindowMessageKind::kMouseMove: {
      const int lastX = s.lastCursorX, lastY = s.lastCursorY;
      // The message's own position saves asking the system for it on every move.
      if (message.hasPointer)
        window_detail::ReadMouseMotionAt(message.pointerX, message.pointerY, nullptr, nullptr);
      else
        ReadMouseMotion(nullptr, nullptr);
      PushWindowEvent(WindowEvent::Move(time, UnitXToPixel(s.unitX), UnitYToPixel(s.unitY),
                                        s.lastCursorX - lastX, s.lastCursorY - lastY,
                                        message.buttons, s.unitX, s.unitY));
      return false;
    }
    case WindowMessageKind::kButtonDown:
      PushWindowEvent(PointerEvent(kEventButtonDown, time, message.button));
      return false;
    case WindowMessageKind::kButtonUp:
      PushWindowEvent(PointerEvent(kEventButtonUp, time, message.button));
      return false;
    case WindowMessageKind::kKeyDown:
    case WindowMessageKind::kSysKeyDown:
      // The system repeats a held key; the game sees one press.
      if (!message.repeat) PushWindowEvent(WindowEvent::Key(kEventKeyDown, time, message.key));
      return false;
    case WindowMessageKind::kKeyUp:
    case WindowMessageKind::kSysKeyUp:
      PushWindowEvent(WindowEvent::Key(kEventKeyUp, time, message.key));
      return false;
    case WindowMessageKind::kCharacter:
      PushWindowEvent(WindowEvent::Character(time, message.character));
      return true;
    case WindowMessageKind::kWheel:
      PushWindowEvent(WindowEvent::Wheel(time, message.wheelDelta));
      return true;
    case WindowMessageKind::kSize:
      if (message.minimised) return true;
      if (message.width == 0 || message.height == 0) return false;
      SetScreenGeometry(message.width, message.height, 0);
      PushWindowEvent(WindowEvent::Resize(time, message.width, message.height));
      return true;
    case WindowMessageKind::kActivate:
      HandleActivation(window, message.active);
      return true;
    case WindowMessageKind::kClose:
      s.quitRequested = true;
      PushWindowEvent(WindowEvent::Close(time));
      return true;
    case WindowMessageKind::kNonClientButtonDown:
      if (!message.leftShift) return false;
      ShowDebugMenu();
      return true;
    default:
      return false;
  }
}

bool TakeQuitRequest() {
  const bool requested = State().quitRequested;
  State().quitRequested = false;
  return requested;
}

void PumpWindowMessages(bool clear) {
  if (clear) ClearWindowEvents();
  auto& s = State();
  if (TakeEndSignal()) EndOnRequest();
  if (!s.platform) return;
  if (!s.platform->DispatchMessages()) EndOnRequest();
  // A hidden cursor is steered by its motion: keep it away from the screen's edges.
  ScreenRect rect;
  if (s.cursorShown || !s.gameWindow || !s.platform->GetWindowRect(s.gameWindow, rect)) return;
  const int centreX = (rect.left + rect.right) / 2;
  const int centreY = (rect.top + rect.bottom) / 2;
  s.lastCursorX = centreX;
  s.lastCursorY = centreY;
  int x = 0, y = 0;
  if (s.platform->GetCursorPosition(x, y) && (x != centreX || y != centreY))
    s.platform->SetCursorPosition(centreX, centreY);
}

void PumpEvents() {
  auto& s = State();
  int width = s.clientWidth, height = s.clientHeight;
  if (s.device) s.device->GetViewportSize(width, height);
  SetLatchedClientSize(width, height);
  PumpWindowMessages(false);
  UpdateInput();
  if (TakeQuitRequest()) EndOnRequest();
}

void SetEndRequestHandler(EndRequestHandler handler, void* context) {
  State().endHandler = handler;
  State().endContext = context;
}

void CatchEndSignals() {
  struct sigaction note = {};
  note.sa_handler = &NoteEndSignal;
  sigemptyset(&note.sa_mask);
  // A read or a wait the signal breaks into goes on; the pump acts on it.
  note.sa_flags = SA_RESTART;
  for (int request : window_detail::kEndSignals) sigaction(request, &note, nullptr);
}

}  // namespace Oz3
