#include "gui/sub_layer.h"

void Sub_Layer::Init(const std::vector<LayerRecord>& groupRecords, const MarkupTag&) {
  records = groupRecords;
}
