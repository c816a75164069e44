// Push buttons, checkboxes and radio buttons: a button skin with a caption, a link to a
// screen and a radio group. One prototype stands behind the three tag words.
#pragma once

#include <string>

#include "gui/button_skin.h"
#include "gui/control_env.h"
#include "gui/text_label.h"

class Sub_Button : public StandardControl {
 public:
  enum Kind { kButton = 1, kCheckbox = 2, kRadio = 3 };

  Sub_Controll* Create() override { return new Sub_Button; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void Update() override;
  void LoadResources() override { skin.LoadResources(); }
  void UnloadResources() override { skin.UnloadResources(); }
  void SetLink(const std::string& path) override { link = path; }
  void SetPressed(bool pressed) override;
  bool IsClicked() override { return skin.IsClicked(); }
  bool WasToggled() override { return toggled; }
  bool IsPressed() override { return skin.IsPressed(); }
  bool IsMouseOver() override { return skin.over; }
  void SetEnabled(bool enabled) override { skin.SetEnabled(enabled); }
  void CancelPress() override { skin.CancelPress(); }
  void SetText(std::wstring text) override { caption.SetText(std::move(text)); }
  std::wstring GetText() override { return caption.GetText(); }

  int kind = kButton;
  ButtonSkin skin;
  std::string link;
  std::string group;
  bool toggled = false;
  TextLabel caption;

 private:
  // Unchecks every control of the same prototype and group, keeping this one checked.
  void ClearGroup();
};
