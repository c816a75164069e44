// The label control: a caption set up from the control's tag; the shell writes and reads
// its text.
#pragma once

#include "gui/control_env.h"
#include "gui/text_label.h"

class Sub_Label : public StandardControl {
 public:
  Sub_Controll* Create() override { return new Sub_Label; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override { caption.Draw(-1, -1, -1, -1); }
  void SetText(std::wstring text) override { caption.SetText(std::move(text)); }
  std::wstring GetText() override { return caption.GetText(); }

  TextLabel caption;
};
