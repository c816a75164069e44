// What the main loop and the shell's own blocking loops take from the engine: the 60 Hz
// clock, pointer 0, the typed-character queue, the message pump and the screen frame. The
// default goes to the engine; tests drive the loops through one of their own.
#pragma once

#include <cstdint>

class GuiManager;

class MainLoopHost {
 public:
  virtual ~MainLoopHost() = default;

  virtual int64_t ticks60();
  virtual int64_t milliseconds();
  virtual void sleep(uint32_t milliseconds);
  // Pointer 0 in virtual-screen pixels, and its button bits.
  virtual int pointerX();
  virtual int pointerY();
  virtual int pointerButtons();
  virtual uint32_t popTypedChar();
  virtual void pumpEvents();
  // A frame on the screen: begun, then finished and presented with (1, 1, 1, 0).
  virtual void beginFrame();
  virtual void finishFrame();

  // The engine's host, for the program.
  static MainLoopHost& engine();
};

// The GUI's half of an update step: the pointer in pixels, as the screens measure it.
void updateGui(GuiManager& gui, MainLoopHost& host);
