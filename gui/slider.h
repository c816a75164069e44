// The slider: a thumb dragged along a track, or stepped by two arrow skins, holding a value
// from 0 to 1 rounded to its step.
#pragma once

#include "gui/button_skin.h"
#include "gui/control_env.h"
#include "gui/text_label.h"

class Sub_Slider : public StandardControl {
 public:
  Sub_Controll* Create() override { return new Sub_Slider; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void Update() override;
  void LoadResources() override;
  void UnloadResources() override;
  float GetValue() override { return value; }
  void SetValue(float v) override { value = v; }
  void SetStep(float s) override { step = s; }
  bool IsClicked() override { return down.IsClicked() || up.IsClicked(); }
  bool IsPressed() override { return dragging || up.IsPressed() || down.IsPressed(); }
  void CancelPress() override {
    up.CancelPress();
    down.CancelPress();
  }
  void SetText(std::wstring text) override { caption.SetText(std::move(text)); }
  std::wstring GetText() override { return caption.GetText(); }

  // Where the thumb is drawn.
  int ThumbX() const;
  int ThumbY() const;
  bool HitsThumb(float px, float py) const;
  // Rounds to the step and snaps the ends; without a step only the ends snap.
  void Round();

  TextLabel caption;
  ButtonSkin up;
  ButtonSkin down;
  SpriteRef track;
  SpriteRef thumb;
  int vertical = 0;
  float value = 0.5f;
  float length = 0.0f;
  float step = 0.1f;
  int dragging = 0;
  float dragOffset = 0.0f;

 private:
  void SetUpSkin(ButtonSkin& skin, const std::vector<LayerRecord>& records, const char* prefix);
};
