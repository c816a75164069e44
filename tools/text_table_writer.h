// Writes Unicode text files as the GUI's text reader takes them (UTF-8 with or without a
// byte-order mark, UTF-16 and UTF-32 in both byte orders with their marks), and text
// tables: one "<key> <text>" line per entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

enum class TextEncoding { kUtf8, kUtf8Bom, kUtf16LE, kUtf16BE, kUtf32LE, kUtf32BE };

// Code points above U+FFFF become surrogate pairs in UTF-16.
std::vector<uint8_t> EncodeText(const std::u32string& text, TextEncoding encoding);
bool WriteText(const std::string& path, const std::u32string& text, TextEncoding encoding);

struct TextLine {
  std::string key;     // empty: the line is written as it is given in text
  std::u32string text;
};

// Lines joined by line feeds ("\r\n" with crlf), a line end after the last one.
std::u32string TextTableText(const std::vector<TextLine>& lines, bool crlf = false);
bool WriteTextTable(const std::string& path, const std::vector<TextLine>& lines,
                    TextEncoding encoding, bool crlf = false);

// UTF-8 to code points, for writing texts given as string literals.
std::u32string FromUtf8(const std::string& text);

}  // namespace tools
