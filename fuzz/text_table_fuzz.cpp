// A text table file on any bytes, then lookups of every key it gave.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/memory_file.h"
#include "gui/text_table.h"
#include "gui/unicode_text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextTable.clear();
  Oz3::MemoryFile file(std::vector<uint8_t>(data, data + size));
  UnicodeTextReader reader;
  if (reader.OpenFile(&file, false)) {
    while (!reader.AtEnd()) AddTextTableLine(reader.ReadLine());
  }
  const float values[] = {12.9f, -1e30f, 3.0f};
  int i = 0;
  for (const auto& entry : TextTable) {
    (void)LookupText(entry.first, values[i % 3], values[(i + 1) % 3], L"%s%d", L"x");
    ++i;
  }
  TextTable.clear();
  return 0;
}
