/*
 * Reads the caption from the layers and tag through SetUpCaption.
 */
#include "gui/sub_label.h"

void Sub_Label::Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) {
  SetUpCaption(caption, this, records, tag, *env);
}
