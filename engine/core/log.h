// The engine log line and the debug text stream.
#pragma once

#include <string>

namespace Oz3 {

// Formats into a 1024-byte buffer (at most 1023 characters) and writes it to standard
// output with a line feed. The level is not used.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints only while enabled; nothing in the program enables gDebug.
class DebugStream {
 public:
  bool enabled = false;

  DebugStream& operator<<(const std::string& text);
  DebugStream& operator<<(int value);
  DebugStream& operator<<(const char* text);
};

extern DebugStream gDebug;
// The line end callers stream after their messages.
extern const char* const kDebugLineEnd;

}  // namespace Oz3
