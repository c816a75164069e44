// The progress bar: a row of cell images filled up to its value, continuous (the last cell
// cut) or discrete (whole cells); a clickable discrete bar is set by clicking a cell.
#pragma once

#include <vector>

#include "gui/control_env.h"
#include "gui/text_label.h"

class Sub_ProgressBar : public StandardControl {
 public:
  struct Cell {
    int x = 0;
    int sourceWidth = -1;  // -1: the whole cell
  };

  Sub_Controll* Create() override { return new Sub_ProgressBar; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void Update() override;
  void LoadResources() override;
  void UnloadResources() override;
  float GetValue() override { return value; }
  void SetValue(float v) override { value = v; }
  void SetText(std::wstring text) override { caption.SetText(std::move(text)); }
  std::wstring GetText() override { return caption.GetText(); }

  // The cells Draw draws, left to right, at the area's y.
  std::vector<Cell> Cells() const;
  // A release at the previous pointer position; what Update does on the release edge.
  void ClickAt(float px, float py);

  SpriteRef background;
  SpriteRef cell;
  SpriteRef area;
  SpriteRef next;
  TextLabel caption;
  bool hasCaption = false;
  int discrete = 0;
  int gap = 0;
  float value = 0.0f;
  bool clickable = false;
};
