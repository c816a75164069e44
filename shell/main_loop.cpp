/*
 * Forwards the clock, input and frame calls of the loops to the engine, through virtual methods
 * that a derived host can replace.
 */
#include "shell/main_loop.h"

#include "engine/core/clock.h"
#include "engine/render/irender.h"
#include "engine/window/input.h"
#include "engine/window/window.h"
#include "gui/gui_manager.h"

int64_t MainLoopHost::ticks60() { return Oz3::GetTicks60(); }
int64_t MainLoopHost::milliseconds() { return Oz3::GetMilliseconds(); }
void MainLoopHost::sleep(uint32_t milliseconds) { Oz3::Sleep(milliseconds); }
int MainLoopHost::pointerX() { return Oz3::GetPointerX(0); }
int MainLoopHost::pointerY() { return Oz3::GetPointerY(0); }
int MainLoopHost::pointerButtons() { return Oz3::GetPointerButtons(0); }
uint32_t MainLoopHost::popTypedChar() { return Oz3::PopTypedChar(); }
void MainLoopHost::pumpEvents() { Oz3::PumpEvents(); }

void MainLoopHost::beginFrame() {
  if (Oz3::gRender) Oz3::gRender->BeginScreenFrame();
}

void MainLoopHost::finishFrame() {
  if (Oz3::gRender) Oz3::gRender->FinishFrame(true, true, 1, false);
}

MainLoopHost& MainLoopHost::engine() {
  // Built on the first call and shared by every caller until the process ends.
  static MainLoopHost host;
  return host;
}

void updateGui(GuiManager& gui, MainLoopHost& host) {
  // The pointer is read through the host, so a replaced host steers the GUI as well. C++ leaves
  // the order of these three reads open.
  gui.Update(static_cast<float>(host.pointerX()), static_cast<float>(host.pointerY()),
             host.pointerButtons());
}
