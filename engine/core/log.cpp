/*
 * Sends engine text to standard output by two routes: formatted lines that are written
 * unconditionally, and streamed values that pass through one shared template, which drops them
 * unless their stream is enabled.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <sstream>

namespace Oz3 {

DebugStream gDebug;
const char* const kDebugLineEnd = "\n\r";

void Log(int /*level*/, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::puts(line);
}

namespace {
template <class T>
DebugStream& Print(DebugStream& stream, const T& value) {
  if (!stream.enabled) return stream;
  std::ostringstream text;
  text << value;
  std::printf("%s", text.str().c_str());
  return stream;
}
}  // namespace

DebugStream& DebugStream::operator<<(const std::string& text) { return Print(*this, text); }
DebugStream& DebugStream::operator<<(int value) { return Print(*this, value); }
// A null pointer becomes empty text, since inserting a null char pointer into an ostream is
// undefined.
DebugStream& DebugStream::operator<<(const char* text) { return Print(*this, text ? text : ""); }

}  // namespace Oz3
