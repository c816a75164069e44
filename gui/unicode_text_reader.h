// Reads a text file as wide (UTF-16) text, token by token or line by line. The byte-order
// marks of UTF-8, UTF-16 and UTF-32 are recognised (no mark: UTF-8); the file is decoded in
// blocks into a fixed buffer that always ends at its last unit.
//
// Malformed input never reaches outside the buffer: a broken UTF-8 sequence (stray
// continuation byte, bad lead, truncated, over-long, an encoded surrogate, above U+10FFFF),
// a lone UTF-16 surrogate, an out-of-range UTF-32 value and a unit cut off by the end of
// the file each become one U+FFFD. Characters above U+FFFF come out as their low 16 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Oz3 {
class IFile;
}

class UnicodeTextReader {
 public:
  static constexpr int kUtf8 = 0;
  static constexpr int kUtf16LE = 1;
  static constexpr int kUtf16BE = 2;
  static constexpr int kUtf32LE = 3;
  static constexpr int kUtf32BE = 4;
  static constexpr int kDetect = 5;
  static constexpr int kBufferUnits = 1024;
  static constexpr int kFirstBlock = 512;
  static constexpr int kBlock = 1020;

  UnicodeTextReader() = default;
  ~UnicodeTextReader();
  UnicodeTextReader(const UnicodeTextReader&) = delete;
  UnicodeTextReader& operator=(const UnicodeTextReader&) = delete;

  // Through the file system in mode "r"; false when the file does not open.
  bool Open(const char* path, int forcedEncoding = kDetect);
  // False for a null file, or (after closing) when a forced encoding contradicts the mark.
  bool OpenFile(Oz3::IFile* file, bool owns, int forcedEncoding = kDetect);
  void Close();

  // The next token: delimiters end a non-empty token; an empty one is skipped when
  // skipEmpty is set, else returned. Carriage returns are dropped; a NUL ends the token.
  std::wstring ReadToken(const wchar_t* delimiters, bool skipEmpty);
  std::wstring ReadLine();

  // 1024 when no text is left.
  int ReadPosition() const { return position_; }
  bool AtEnd() const { return position_ >= kBufferUnits; }
  int Encoding() const { return encoding_; }
  int64_t CharacterCount() const { return characters_; }

 private:
  void Refill();
  // Decodes the bytes onto the end of the buffer; at the end of the file (n == 0) it flushes
  // a unit left open. Returns the units written.
  int Decode(const uint8_t* bytes, int n, bool endOfFile);
  void Emit(uint16_t unit);
  void DecodeUtf8(uint8_t b);
  void DecodeUtf16(uint8_t b);
  void DecodeUtf32(uint8_t b);

  Oz3::IFile* file_ = nullptr;
  bool owns_ = false;
  int encoding_ = kUtf8;
  uint16_t buffer_[kBufferUnits] = {};
  int position_ = kBufferUnits;
  int64_t characters_ = 0;
  // UTF-8: continuation bytes still expected; UTF-16 and UTF-32: bytes of the unit so far.
  int pending_ = 0;
  uint32_t partial_ = 0;
  // UTF-8: the sequence length and its smallest value; UTF-16: a high surrogate waiting.
  int sequenceLength_ = 0;
  uint16_t highSurrogate_ = 0;
  // Units decoded from the block in hand, before they move to the buffer's end.
  uint16_t staging_[kBufferUnits + 8] = {};
  int staged_ = 0;
};
