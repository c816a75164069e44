// The mark-up tag grammar on any text, and the queries over what it gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/markup_tag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  MarkupTag tag;
  tag.Parse(text.c_str());
  tag.Parse(text.c_str());  // merged into the same tag
  if (tag.Names().size() != tag.Values().size()) __builtin_trap();
  for (size_t i = 0; i < tag.Names().size(); ++i) {
    const std::string& name = tag.Names()[i];
    (void)tag.Has(name.c_str(), nullptr);
    for (size_t v = 0; v < tag.Values()[i].size(); ++v) {
      (void)tag.Has(name.c_str(), tag.Values()[i][v].c_str());
      (void)tag.Get(name.c_str(), static_cast<int>(v));
    }
  }
  return 0;
}
