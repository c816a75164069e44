/*
 * Connects the game's host interface to the engine: clock, pointer and key queries are passed
 * straight through, while sounds are held here and models are created here. engineHost hands out
 * one static object, so its callers share the same sound slots, which loadSounds fills by position
 * and playSound picks by index. Separately, one function pointer is kept for text lookup, and
 * lookupText widens the key itself while none is set.
 */
#include "game/game_host.h"

#include "engine/core/clock.h"
#include "engine/render/irender.h"
#include "engine/render/model_handle.h"
#include "engine/window/input.h"
#include "engine/window/screen.h"
#include "engine/sound/sound.h"

namespace Brixel {

namespace {

class EngineHost final : public GameHost {
 public:
  uint64_t microseconds() override { return Oz3::GetMicroseconds(); }
  int64_t milliseconds() override { return Oz3::GetMilliseconds(); }
  bool cursor(int& x, int& y) override {
    x = Oz3::GetPointerX(0);
    y = Oz3::GetPointerY(0);
    return true;
  }
  bool windowWidth(int& width) override {
    // Pointer pixels are on the virtual screen, so its width is the window's.
    width = Oz3::GetVirtualScreenWidth();
    return width > 0;
  }
  bool pointerMoved() override {
    return Oz3::GetPointerX(0) != Oz3::GetPrevPointerX(0) || Oz3::GetPointerY(0) != Oz3::GetPrevPointerY(0);
  }
  int pointerButtons() override { return Oz3::GetPointerButtons(0); }
  int prevPointerButtons() override { return Oz3::GetPrevPointerButtons(0); }
  bool keyDown(uint32_t code) override { return Oz3::IsKeyDown(code) != 0; }
  bool wasKeyDown(uint32_t code) override { return Oz3::WasKeyDown(code) != 0; }
  void loadSounds(const char* const* names, int count) override {
    // Slot i takes names[i], so the order of names fixes the indices that playSound uses. Names
    // past the thirteenth are ignored.
    for (int i = 0; i < count && i < kSoundCount; ++i) sounds_[i].Load(std::string("Data/sounds/") + names[i] + ".ogg");
  }
  void unloadSounds() override {
    for (auto& s : sounds_) s.Unload();
  }
  void playSound(int index) override {
    // An index outside 0 to 12 is dropped silently.
    if (index >= 0 && index < kSoundCount) sounds_[index].PlaySfx(1.0f, false, 1.0f, 100);
  }
  void stopMusic() override { Oz3::StopMusic(); }
  // Models need the render facade's device; without it there are none.
  Oz3::Model* loadModel(const std::string& path) override {
    if (!Oz3::gRender) return nullptr;
    auto* model = new Oz3::Model;
    model->Load(path.c_str(), 0);
    return model;
  }
  // The caller owns what loadModel returned and gives it back here once; null is accepted, since
  // deleting it does nothing.
  void unloadModel(Oz3::Model* model) override { delete model; }

 private:
  static constexpr int kSoundCount = 13;
  Oz3::Sound sounds_[kSoundCount];
};

TextLookupFn gLookup = nullptr;

}  // namespace

GameHost& engineHost() {
  static EngineHost host;
  return host;
}

void setTextLookup(TextLookupFn fn) { gLookup = fn; }

std::wstring lookupText(const char* key) {
  if (gLookup) return gLookup(key);
  std::wstring w;
  // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
  // U+00E9.
  for (const char* c = key; *c; ++c) w.push_back(static_cast<unsigned char>(*c));
  return w;
}

}  // namespace Brixel
