// The text reader on any bytes: detected and forced encodings, lines and tokens.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/memory_file.h"
#include "gui/unicode_text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int forced : {UnicodeTextReader::kDetect, UnicodeTextReader::kUtf8,
                     UnicodeTextReader::kUtf16BE, UnicodeTextReader::kUtf32LE}) {
    Oz3::MemoryFile file(std::vector<uint8_t>(data, data + size));
    UnicodeTextReader reader;
    if (!reader.OpenFile(&file, false, forced)) continue;
    size_t units = 0;
    bool lines = forced == UnicodeTextReader::kDetect;
    while (!reader.AtEnd()) {
      units += (lines ? reader.ReadLine() : reader.ReadToken(L" ,", true)).size();
      if (units > size + 2) __builtin_trap();  // never more units than bytes
    }
  }
  return 0;
}
