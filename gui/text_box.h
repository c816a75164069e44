// The one-line entry field: a background picture, the typed text with a blinking bar, the
// focus taken by a press inside its area, characters from the engine's typed queue.
#pragma once

#include <string>

#include "gui/control_env.h"
#include "gui/sprite_ref.h"
#include "gui/text_label.h"

class Sub_TextBox : public StandardControl {
 public:
  enum { kNoFocus = 0, kFocus = 1, kForced = 2 };

  Sub_Controll* Create() override { return new Sub_TextBox; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void Update() override;
  void LoadResources() override { background.Load(); }
  void UnloadResources() override { background.Unload(); }
  void SetPressed(bool pressed) override { focus = pressed ? kFocus : kNoFocus; }
  void SetText(std::wstring text) override { typed = std::move(text); }
  std::wstring GetText() override { return typed; }

  // The text drawn now: the typed text, and the bar while it blinks on.
  std::wstring ShownText() const;

  TextLabel caption;
  bool showBar = true;
  int focus = kNoFocus;
  std::wstring typed;
  int maxLength = -1;  // compared unsigned: -1 has no limit
  SpriteRef area;
  SpriteRef background;
};
