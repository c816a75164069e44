// The platform layer's own view of its windows. Local to engine/platform/.
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "engine/window/sdl/platform.h"

namespace Oz3 {

struct NativeWindow {
  SDL_Window* window = nullptr;
  WindowProcedure procedure = nullptr;
  std::string className;
  uint64_t systemId = 0;
  bool destroying = false;
};

namespace Platform {

// Hands a message to the window's procedure.
intptr_t SendMessage(WindowHandle window, const WindowMessage& message);
// The window of an SDL window id; null for windows that are gone or not ours.
WindowHandle WindowFromSdlId(uint32_t id);
// Takes every waiting SDL event and dispatches its messages; false on a quit message.
bool PumpSdlEvents();

int32_t VirtualKeyFromSdlKey(int32_t key);
int TranslateKey(int32_t sdlKey, bool down, bool repeat, bool alt, WindowMessage (&out)[2]);

// The X11 side: threads sharing the display, the class hint of a new window.
void EnableThreadedDisplay();
void SetSystemWindowClass(NativeWindow& window, const std::string& name);

// The popup menu, drawn as a message box with one button per item.
int ShowMenuBox(WindowHandle owner, const MenuItem* items, int count);
// A message box with an OK button, which Return and Esc press too.
void ShowTextBox(WindowHandle owner, const char* title, const char* text);

}  // namespace Platform
}  // namespace Oz3
