// The game window brought to the foreground before a benchmark draws: in the background
// every presented frame waits 40 ms, and a benchmark would measure that wait. The window
// takes the input focus when it is shown; the focus arrives with the window messages.
#pragma once

#include <chrono>
#include <thread>

#include "engine/window/sdl/platform.h"
#include "engine/window/window.h"

namespace ozbench {

// False when the window has no focus after about five seconds of messages.
inline bool WaitForForegroundWindow() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Oz3::Platform::IsForegroundWindow(Oz3::GetGameWindow())) {
    if (std::chrono::steady_clock::now() > end) return false;
    Oz3::PumpWindowMessages(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace ozbench
