/*
 * Turns code points into bytes of a chosen Unicode encoding and writes them to disk. Table lines
 * are first joined into one UTF-32 string, with their UTF-8 keys decoded on the way, and that
 * string is then encoded as a whole. The byte-order mark is therefore written once per file, and
 * line ends and separators get the same encoding as the text.
 */
#include "tools/text_table_writer.h"

#include "tools/byte_writer.h"

namespace tools {

std::vector<uint8_t> EncodeText(const std::u32string& text, TextEncoding encoding) {
  std::vector<uint8_t> out;
  // Called only for the two UTF-16 encodings, so anything but little endian means big endian.
  auto u16 = [&](uint16_t u) {
    if (encoding == TextEncoding::kUtf16LE) {
      out.push_back(static_cast<uint8_t>(u));
      out.push_back(static_cast<uint8_t>(u >> 8));
    } else {
      out.push_back(static_cast<uint8_t>(u >> 8));
      out.push_back(static_cast<uint8_t>(u));
    }
  };
  auto u32 = [&](uint32_t c) {
    for (int i = 0; i < 4; ++i) {
      // Little endian shifts by 0, 8, 16, 24; big endian by 24, 16, 8, 0.
      const int shift = encoding == TextEncoding::kUtf32LE ? 8 * i : 8 * (3 - i);
      out.push_back(static_cast<uint8_t>(c >> shift));
    }
  };
  switch (encoding) {
    case TextEncoding::kUtf8Bom: out = {0xEF, 0xBB, 0xBF}; break;
    case TextEncoding::kUtf16LE:
    // The mark goes through the same helper as the text, so its bytes follow the chosen order: FF
    // FE for little endian, FE FF for big endian.
    case TextEncoding::kUtf16BE: u16(0xFEFF); break;
    case TextEncoding::kUtf32LE:
    case TextEncoding::kUtf32BE: u32(0xFEFF); break;
    case TextEncoding::kUtf8: break;
  }
  for (char32_t c32 : text) {
    const uint32_t c = static_cast<uint32_t>(c32);
    switch (encoding) {
      case TextEncoding::kUtf8:
      case TextEncoding::kUtf8Bom:
        if (c < 0x80) {
          out.push_back(static_cast<uint8_t>(c));
        } else if (c < 0x800) {
          out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
          out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
          // U+20AC gives E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each
          // following one.
          out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
          out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
          out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        } else {
          out.push_back(static_cast<uint8_t>(0xF0 | c >> 18));
          out.push_back(static_cast<uint8_t>(0x80 | (c >> 12 & 0x3F)));
          out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
          out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        }
        break;
      case TextEncoding::kUtf16LE:
      case TextEncoding::kUtf16BE:
        if (c >= 0x10000) {
          // Up to U+10FFFF the difference fits in 20 bits, ten for each half. U+1F600 leaves
          // 0xF600, which becomes D83D DE00.
          const uint32_t v = c - 0x10000;
          u16(static_cast<uint16_t>(0xD800 | v >> 10));
          u16(static_cast<uint16_t>(0xDC00 | (v & 0x3FF)));
        } else {
          u16(static_cast<uint16_t>(c));
        }
        break;
      case TextEncoding::kUtf32LE:
      case TextEncoding::kUtf32BE: u32(c); break;
    }
  }
  return out;
}

bool WriteText(const std::string& path, const std::u32string& text, TextEncoding encoding) {
  return WriteFile(path, EncodeText(text, encoding));
}

std::u32string TextTableText(const std::vector<TextLine>& lines, bool crlf) {
  std::u32string text;
  for (const TextLine& line : lines) {
    // Without a key no blank is written either, so the line starts directly with its text. Line
    // breaks inside the text are not escaped and would split the entry.
    if (!line.key.empty()) {
      text += FromUtf8(line.key);
      text += U' ';
    }
    text += line.text;
    text += crlf ? U"\r\n" : U"\n";
  }
  return text;
}

bool WriteTextTable(const std::string& path, const std::vector<TextLine>& lines,
                    TextEncoding encoding, bool crlf) {
  return WriteText(path, TextTableText(lines, crlf), encoding);
}

std::u32string FromUtf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    // Unsigned, because a negative char would pass the test for ASCII below.
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many bytes follow, and its low bits start the value. The
    // input has to be well-formed UTF-8, since following bytes are masked, not checked.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    // Stops at the end of the string even if a sequence is cut short. For E2 82 AC the value grows
    // from 0x2 to 0x82 to 0x20AC.
    for (; extra > 0 && i < text.size(); --extra, ++i)
      c = c << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    out += static_cast<char32_t>(c);
  }
  return out;
}

}  // namespace tools
