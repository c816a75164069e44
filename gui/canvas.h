// The canvas: one picture aligned inside the box of its layer, replaced at run time from a
// file (owned, loaded with the screen) or by a bitmap the program rendered (borrowed).
#pragma once

#include <string>

#include "gui/control_env.h"
#include "gui/sprite_ref.h"

class Sub_Canvas : public StandardControl {
 public:
  Sub_Canvas() = default;
  ~Sub_Canvas() override;
  Sub_Controll* Create() override { return new Sub_Canvas; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void LoadResources() override;
  void UnloadResources() override;
  // The bitmap stays the caller's; a null one is ignored.
  void SetImage(Oz3::Bitmap* bitmap) override;
  void SetImageFile(const std::string& path) override;
  ControlRect GetRect() override { return {image.x, image.y, image.width, image.height}; }

  SpriteRef image;
  bool ownsImage = true;
  int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
  int horizontal = 0;  // 0 left, 1 right, 2 centre
  int vertical = 0;    // 0 top, 1 bottom, 2 middle

 private:
  // Gives up the bitmap: deleted when the canvas's own, only forgotten when borrowed.
  void Release();
  void Align(int width, int height);
};
