// The plain image group: what a group becomes when its tag names no registered word. It
// draws every layer of the group, hidden ones included, in record order.
#pragma once

#include <vector>

#include "gui/control.h"
#include "gui/sprite_ref.h"

class Sub_Layer : public Super_Control::Sub_Controll {
 public:
  Sub_Layer() = default;
  Sub_Controll* Create() override { return new Sub_Layer; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void LoadResources() override;
  void UnloadResources() override;

  std::vector<LayerRecord> records;
  std::vector<SpriteRef> images;
  SnapFrame frame;  // the screen's size against its design size, set before Init
};
