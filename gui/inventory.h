// The inventory: object pictures the user drags and drops onto slot pictures, where they
// snap. The arrangement lasts as long as the control.
#pragma once

#include <vector>

#include "gui/control_env.h"
#include "gui/sprite_ref.h"

class Sub_Inventory : public StandardControl {
 public:
  Sub_Controll* Create() override { return new Sub_Inventory; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void Update() override;
  void LoadResources() override;
  void UnloadResources() override;

  std::vector<int> slots;    // indices into images, in record order
  std::vector<int> objects;  // indices into images, drawing order (last on top)
  std::vector<float> xs, ys;
  float dragged = -1.0f;  // a position in the object list, -1 when none
  float grabX = 0, grabY = 0;
  float snapX = 0, snapY = 0;
  float snapDistance = 10.0f;
  std::vector<SpriteRef> images;
};
