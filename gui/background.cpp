/*
 * Picks the pictures for the backdrop and the pointer from a group's layer records and draws them.
 * Init chooses the layers, and separate calls load and unload their pictures. For the cursor, Draw
 * takes picture and position from Place, which reads the pointer state afresh on each call.
 */
#include "gui/background.h"

#include <string>

void Sub_Background::Init(const std::vector<LayerRecord>& records, const MarkupTag&) {
  const std::string key =
      std::to_string(env->viewportWidth) + "x" + std::to_string(env->viewportHeight);
  image = Find(records, "res", key.c_str());
  if (image.imagePath.empty()) image = Find(records, "res", "other");
}

void Sub_Cursor::Init(const std::vector<LayerRecord>& records, const MarkupTag&) {
  for (const LayerRecord& record : records) {
    MarkupTag tag;
    tag.Parse(record.name.c_str());
    if (tag.Has("normal", nullptr)) normal = From(record);
    if (tag.Has("clicked", nullptr)) clicked = From(record);
    if (tag.Has("center", nullptr)) {
      hotX = record.x;
      hotY = record.y;
    }
  }
}

Sub_Cursor::Placement Sub_Cursor::Place() const {
  const PointerState& p = env->pointer;
  const SpriteRef* chosen = nullptr;
  if (env->buttons != 0 && !clicked.imagePath.empty())
    chosen = &clicked;
  else if (p.x != -1.0f && p.y != -1.0f)
    chosen = &normal;
  if (!chosen) return {};
  // Shifts the layer so that its centre point lands on the pointer: layer x 10, hotX 14 and
  // pointer 100 give 96.
  return {chosen, ClampToInt(static_cast<double>(chosen->x) + p.x - hotX),
          ClampToInt(static_cast<double>(chosen->y) + p.y - hotY)};
}

void Sub_Cursor::Draw() {
  const Placement at = Place();
  if (at.image) const_cast<SpriteRef*>(at.image)->Draw(at.x, at.y, 0, 0, -1, -1);
}

void Sub_Cursor::LoadResources() {
  normal.Load();
  clicked.Load();
}

void Sub_Cursor::UnloadResources() {
  normal.Unload();
  clicked.Unload();
}
