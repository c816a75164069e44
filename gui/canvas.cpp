/*
 * Shows a single picture aligned inside a fixed box. Init takes the box from the layer, and each
 * replacement is measured and placed against that stored box, not against the picture before it.
 * The ownsImage flag decides who handles the bitmap: loading and unloading touch only an owned
 * one.
 */
#include "gui/canvas.h"

#include "engine/render/bitmap.h"

Sub_Canvas::~Sub_Canvas() { Release(); }

void Sub_Canvas::Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) {
  image = Find(records, "canvas");
  if (image.imagePath.empty()) image = Find(records, "normal");
  image.owner = this;
  boxX = image.x;
  boxY = image.y;
  boxWidth = image.width;
  boxHeight = image.height;
  horizontal = vertical = 0;
  if (tag.Has("align", "center")) horizontal = 2;
  if (tag.Has("align", "right")) horizontal = 1;
  if (tag.Has("align", "middle")) vertical = 2;
  if (tag.Has("align", "down")) vertical = 1;
}

void Sub_Canvas::Draw() {
  const int dx = control ? control->offsetX : 0;
  const int dy = control ? control->offsetY : 0;
  image.Draw(image.x + dx, image.y + dy, 0, 0, -1, -1);
}

void Sub_Canvas::LoadResources() {
  if (ownsImage) image.Load();
}

void Sub_Canvas::UnloadResources() {
  if (ownsImage) image.Unload();
}

void Sub_Canvas::Release() {
  if (ownsImage)
    image.Unload();
  else
    image.bitmap = nullptr;  // borrowed: the caller frees it
}

void Sub_Canvas::Align(int width, int height) {
  image.width = width;
  image.height = height;
  image.x = boxX;
  image.y = boxY;
  // With boxX 100, boxWidth 200 and a picture 51 wide, centring gives 100 + 100 - 25 = 175, and
  // right alignment gives 249. A picture larger than the box starts before its edge.
  if (horizontal == 2) image.x = boxX + boxWidth / 2 - width / 2;
  if (horizontal == 1) image.x = boxX + boxWidth - width;
  if (vertical == 2) image.y = boxY + boxHeight / 2 - height / 2;
  if (vertical == 1) image.y = boxY + boxHeight - height;
}

void Sub_Canvas::SetImage(Oz3::Bitmap* bitmap) {
  if (!bitmap) return;
  Release();
  ownsImage = false;
  image.imagePath.clear();
  image.bitmap = bitmap;
  bitmap->IsReady();
  Align(bitmap->GetWidth(), bitmap->GetHeight());
}

void Sub_Canvas::SetImageFile(const std::string& path) {
  // SetImage clears the stored path, so a file shown before a borrowed bitmap can be set again
  // afterwards.
  if (path.empty() || path == image.imagePath) return;
  const bool held = image.bitmap != nullptr;
  Release();
  ownsImage = true;
  image.imagePath = path;
  image.Load();
  int width = 0, height = 0;
  if (image.bitmap) {
    image.bitmap->IsReady();
    width = image.bitmap->GetWidth();
    height = image.bitmap->GetHeight();
  }
  Align(width, height);
  // Loaded only to measure it: the screen loads it for drawing with its resources.
  if (!held) image.Unload();
}
