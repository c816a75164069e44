// What the standard controls take from their screen and manager: the snap frame, the
// sounds' cache and default names, the styles, the link base and screen switch, the sibling
// controls, and the input of the current step. The screen fills one and keeps it alive as
// long as its controls; controls made while a ControlEnvScope stands take that one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/button_skin.h"
#include "gui/control.h"
#include "gui/sprite_ref.h"
#include "gui/text_style.h"

class GuiResourceCache;

struct ControlEnv {
  SnapFrame frame;
  GuiResourceCache* cache = nullptr;
  std::string defaultPressSound;
  std::string defaultReleaseSound;
  std::string linkBase;
  // Not immediate: the manager switches at its next step.
  std::function<void(const std::string& path)> goToScreen;
  // The screen's styles first, then the manager's global ones.
  const std::vector<TextStyle>* screenStyles = nullptr;
  const std::vector<TextStyle>* globalStyles = nullptr;
  // The same as the lists of owned styles a screen and its manager keep; searched after the
  // value list of the same level.
  const std::vector<TextStyle*>* screenStyleList = nullptr;
  const std::vector<TextStyle*>* globalStyleList = nullptr;
  // The screen's controls in order (radio groups clear their siblings through it).
  std::function<std::vector<Super_Control*>()> controls;
  // The display size the background chooses its layer by.
  int viewportWidth = 0, viewportHeight = 0;

  // The manager's pointer memory of this step, and its button bits now and before.
  PointerState pointer;
  int buttons = 0, prevButtons = 0;

  // Engine input; unset ones read the engine (pointer 0, the typed queue, the 60 Hz clock).
  std::function<int()> enginePointerButtons;
  std::function<int()> enginePrevPointerButtons;
  std::function<int(uint32_t)> isKeyDown;
  std::function<int(uint32_t)> wasKeyDown;
  std::function<uint32_t()> popTypedChar;
  std::function<int64_t()> ticks60;

  int EngineButtons() const;
  int EnginePrevButtons() const;
  bool KeyDown(uint32_t code) const;
  bool KeyWentDown(uint32_t code) const;
  uint32_t PopTypedChar() const;
  int64_t Ticks() const;

  // Sets the pointer memory from positions and button bits (any bit counts as down).
  void SetPointer(float x, float y, int nowButtons);
};

// The env controls created now take: the innermost scope's, else an empty shared one.
ControlEnv& CurrentControlEnv();

class ControlEnvScope {
 public:
  explicit ControlEnvScope(ControlEnv& env);
  ~ControlEnvScope();
  ControlEnvScope(const ControlEnvScope&) = delete;
  ControlEnvScope& operator=(const ControlEnvScope&) = delete;

 private:
  ControlEnv* previous_;
};

// The base of the standard controls: the env of the scope they were made in.
class StandardControl : public Super_Control::Sub_Controll {
 public:
  ControlEnv* env = &CurrentControlEnv();

 protected:
  StandardControl() = default;
  // The sound named by the first layer with the attribute, else the screen's default.
  SoundRef FindSound(const std::vector<LayerRecord>& records, const char* attribute,
                     const std::string& fallback) const;
  SpriteRef Find(const std::vector<LayerRecord>& records, const char* attribute,
                 const char* value = nullptr);
  SpriteRef From(const LayerRecord& record);
};
