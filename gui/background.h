// The background: of the group's "res" layers, the one named by the display size
// ("1280x720"), else the one named "other".
#pragma once

#include "gui/control_env.h"
#include "gui/sprite_ref.h"

class Sub_Background : public StandardControl {
 public:
  Sub_Controll* Create() override { return new Sub_Background; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override { image.Draw(image.x, image.y, 0, 0, -1, -1); }
  void LoadResources() override { image.Load(); }
  void UnloadResources() override { image.Unload(); }

  SpriteRef image;
};

// A cursor picture that follows the pointer, with a second picture while a button is held;
// the layer "center" marks the picture's point that sits on the pointer.
class Sub_Cursor : public StandardControl {
 public:
  struct Placement {
    const SpriteRef* image = nullptr;  // null: nothing drawn
    int x = 0, y = 0;
  };

  Sub_Controll* Create() override { return new Sub_Cursor; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void LoadResources() override;
  void UnloadResources() override;
  Placement Place() const;

  int hotX = 0, hotY = 0;
  SpriteRef normal;
  SpriteRef clicked;
};
