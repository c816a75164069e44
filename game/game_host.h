// What the game reads from and does to the world outside it: the clock, the pointer and
// keys, sounds and models. The engine answers in play; tests and the headless player
// script it.
#pragma once

#include <cstdint>
#include <string>

namespace Oz3 {
class Model;
}

namespace Brixel {

class GameHost {
 public:
  virtual ~GameHost() = default;
  virtual uint64_t microseconds() = 0;
  virtual int64_t milliseconds() { return static_cast<int64_t>(microseconds() / 1000); }
  // The pointer's position inside the game window, in window pixels; false when there is
  // no window or no cursor.
  virtual bool cursor(int& x, int& y) = 0;
  // The game window's width in pixels; false when there is none.
  virtual bool windowWidth(int& width) = 0;
  // Pointer 0 moved in this update step.
  virtual bool pointerMoved() = 0;
  virtual int pointerButtons() = 0;
  virtual int prevPointerButtons() = 0;
  virtual bool keyDown(uint32_t code) = 0;
  virtual bool wasKeyDown(uint32_t code) = 0;
  // The 13 effect sounds: loaded by the game's load, by index from then on.
  virtual void loadSounds(const char* const* names, int count) { (void)names, (void)count; }
  virtual void unloadSounds() {}
  virtual void playSound(int index) = 0;
  virtual void stopMusic() {}
  // Loads a model; null where there is no device.
  virtual Oz3::Model* loadModel(const std::string& path) { (void)path; return nullptr; }
  virtual void unloadModel(Oz3::Model* model) { (void)model; }
};

// The engine's clock, input state, sounds and models (only with the render facade up).
GameHost& engineHost();

// Text lookup for the end-of-game texts; the shell wires in the GUI's text table where it
// creates the game.
using TextLookupFn = std::wstring (*)(const char* key);
void setTextLookup(TextLookupFn fn);
// The text of key; without a table the key itself, widened.
std::wstring lookupText(const char* key);

}  // namespace Brixel
