// The plain image group: what a group becomes when its tag names no registered word.
#pragma once

#include "gui/control.h"

class Sub_Layer : public Super_Control::Sub_Controll {
 public:
  Sub_Layer() = default;
  Sub_Controll* Create() override { return new Sub_Layer; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;

  std::vector<LayerRecord> records;
};
