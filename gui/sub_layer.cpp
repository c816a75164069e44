/*
 * Turns each layer record of a group into one image, snapped by frame, and loads, draws and
 * unloads them together; records and images run in step, index for index.
 */
#include "gui/sub_layer.h"

void Sub_Layer::Init(const std::vector<LayerRecord>& groupRecords, const MarkupTag&) {
  records = groupRecords;
  images.clear();
  images.reserve(records.size());
  for (const LayerRecord& record : records) images.push_back(SpriteRef::FromLayer(this, record, frame));
}

void Sub_Layer::Draw() {
  for (SpriteRef& image : images) image.Draw(image.x, image.y, 0, 0, -1, -1);
}

void Sub_Layer::LoadResources() {
  for (SpriteRef& image : images)
    if (!image.bitmap) image.Load();
}

void Sub_Layer::UnloadResources() {
  for (SpriteRef& image : images) image.Unload();
}
