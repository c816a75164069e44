/*
 * Turns layer records into a drag-and-drop board. Init sorts the pictures into slots and objects,
 * two lists of indices into the parallel images, xs and ys, and takes the snap offset and reach
 * from the area layer. Update moves an object by changing only xs and ys, which Draw then reads.
 */
#include "gui/inventory.h"

#include <cmath>

void Sub_Inventory::Init(const std::vector<LayerRecord>& records, const MarkupTag&) {
  dragged = -1.0f;
  grabX = grabY = snapX = snapY = 0.0f;
  snapDistance = 10.0f;
  for (const LayerRecord& record : records) {
    MarkupTag tag;
    tag.Parse(record.name.c_str());
    for (auto [word, list] : {std::pair{"object", &objects}, std::pair{"inventory", &slots}}) {
      if (!tag.Has(word, nullptr)) continue;
      list->push_back(static_cast<int>(images.size()));
      images.push_back(From(record));
      xs.push_back(static_cast<float>(images.back().x));
      ys.push_back(static_cast<float>(images.back().y));
    }
  }
  const SpriteRef area = Find(records, "area");
  snapDistance = area.width * 0.25f;
  const int cx = area.x + area.width / 2, cy = area.y + area.height / 2;
  // The one offset found here serves each slot in Update: with the area at x 110 over a slot at x
  // 100, snapX is 10, so a slot at x 300 holds its object at 310. It stays 0 if no slot contains
  // the area's centre.
  for (int slot : slots) {
    const SpriteRef& s = images[slot];
    if (s.x < cx && cx < s.x + s.width && s.y < cy && cy < s.y + s.height) {
      snapX = static_cast<float>(area.x - s.x);
      snapY = static_cast<float>(area.y - s.y);
    }
  }
}

void Sub_Inventory::Update() {
  const float px = env->pointer.x, py = env->pointer.y;
  const int now = env->buttons, before = env->prevButtons;
  if (now == 1 && before == 0) {
    // Runs from the last drawn object back, so the topmost picture under the pointer is taken.
    for (int i = static_cast<int>(objects.size()) - 1; i >= 0 && dragged == -1.0f; --i) {
      const int index = objects[i];
      const SpriteRef& picture = images[index];
      if (!(xs[index] < px && px < xs[index] + picture.width && ys[index] < py &&
            py < ys[index] + picture.height))
        continue;
      grabX = px - xs[index];
      grabY = py - ys[index];
      // Moving the index to the end draws the object on top; dragged must then hold its new
      // position.
      objects.erase(objects.begin() + i);
      objects.push_back(index);
      dragged = static_cast<float>(objects.size() - 1);
    }
  }
  if (now == 0 && before == 1) dragged = -1.0f;
  if (now == 1 && before == 1 && dragged != -1.0f) {
    const int index = objects[static_cast<size_t>(dragged)];
    // Computed afresh from the pointer, not from the snapped place, so an object comes loose once
    // pulled out of reach.
    xs[index] = px - grabX;
    ys[index] = py - grabY;
    for (int slot : slots) {
      const float sx = xs[slot] + snapX, sy = ys[slot] + snapY;
      if (std::fabs(xs[index] - sx) < snapDistance && std::fabs(ys[index] - sy) < snapDistance) {
        xs[index] = sx;
        ys[index] = sy;
      }
    }
  }
}

void Sub_Inventory::Draw() {
  // Slots go first so that objects cover them.
  for (const std::vector<int>* list : {&slots, &objects})
    for (int index : *list)
      images[index].Draw(ClampToInt(xs[index]), ClampToInt(ys[index]), 0, 0, -1, -1);
}

void Sub_Inventory::LoadResources() {
  for (SpriteRef& image : images)
    if (!image.bitmap) image.Load();
}

void Sub_Inventory::UnloadResources() {
  for (SpriteRef& image : images) image.Unload();
}
