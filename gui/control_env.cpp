/*
 * Gives the standard controls their surroundings and input. Each input query prefers the function
 * set in the environment and otherwise asks the engine. The environment new controls pick up is
 * held in one global pointer, which scopes replace and restore.
 */
#include "gui/control_env.h"

#include "engine/core/clock.h"
#include "engine/window/input.h"

namespace {
ControlEnv* gCurrent = nullptr;
}

int ControlEnv::EngineButtons() const {
  return enginePointerButtons ? enginePointerButtons() : Oz3::GetPointerButtons(0);
}

int ControlEnv::EnginePrevButtons() const {
  return enginePrevPointerButtons ? enginePrevPointerButtons() : Oz3::GetPrevPointerButtons(0);
}

bool ControlEnv::KeyDown(uint32_t code) const {
  return (isKeyDown ? isKeyDown(code) : Oz3::IsKeyDown(code)) != 0;
}

bool ControlEnv::KeyWentDown(uint32_t code) const {
  // A key counts as newly pressed only when it is down now and was up before, so holding it
  // reports once.
  const bool before = (wasKeyDown ? wasKeyDown(code) : Oz3::WasKeyDown(code)) != 0;
  return KeyDown(code) && !before;
}

uint32_t ControlEnv::PopTypedChar() const {
  return popTypedChar ? popTypedChar() : Oz3::PopTypedChar();
}

int64_t ControlEnv::Ticks() const { return ticks60 ? ticks60() : Oz3::GetTicks60(); }

void ControlEnv::SetPointer(float x, float y, int nowButtons) {
  // The old values must be moved before they are overwritten. Calling this twice in one step would
  // lose the real previous position: after (10, 5) and then (12, 5), prevX is 10.
  pointer.prevX = pointer.x;
  pointer.prevY = pointer.y;
  pointer.x = x;
  pointer.y = y;
  prevButtons = buttons;
  buttons = nowButtons;
  pointer.downBefore = pointer.down;
  pointer.down = nowButtons != 0;
}

ControlEnv& CurrentControlEnv() {
  static ControlEnv empty;
  return gCurrent ? *gCurrent : empty;
}

// Scopes nest through the saved pointer, so they must end in the reverse order of their start.
ControlEnvScope::ControlEnvScope(ControlEnv& env) : previous_(gCurrent) { gCurrent = &env; }

ControlEnvScope::~ControlEnvScope() { gCurrent = previous_; }

SoundRef StandardControl::FindSound(const std::vector<LayerRecord>& records,
                                    const char* attribute, const std::string& fallback) const {
  SoundRef sound = SoundRef::FindInLayers(env->cache, records, attribute, nullptr);
  if (sound.fileName.empty()) {
    sound.cache = env->cache;
    sound.fileName = fallback;
  }
  return sound;
}

SpriteRef StandardControl::Find(const std::vector<LayerRecord>& records, const char* attribute,
                                const char* value) {
  return SpriteRef::FindInLayers(this, records, attribute, value, env->frame);
}

SpriteRef StandardControl::From(const LayerRecord& record) {
  return SpriteRef::FromLayer(this, record, env->frame);
}
