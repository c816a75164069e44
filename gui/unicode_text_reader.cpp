/*
 * Decodes a UTF-8, UTF-16 or UTF-32 file into 16-bit units and hands them out as tokens or lines.
 * OpenFile settles the encoding; after that Refill reads blocks, Decode runs their bytes into
 * staging_ and copies the result to buffer_, where ReadToken takes it. A half-read character stays
 * in pending_, partial_ and highSurrogate_ between blocks, so it may straddle a block's edge. A
 * position_ of kBufferUnits means that no unit is waiting.
 */
#include "gui/unicode_text_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/core/file.h"

namespace {

constexpr uint16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

UnicodeTextReader::~UnicodeTextReader() { Close(); }

bool UnicodeTextReader::Open(const char* path, int forcedEncoding) {
  if (!path) return false;
  std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
  if (!file) return false;
  // release gives up the pointer and owns is true, so Close deletes the file.
  return OpenFile(file.release(), true, forcedEncoding);
}

bool UnicodeTextReader::OpenFile(Oz3::IFile* file, bool owns, int forcedEncoding) {
  Close();
  if (!file) return false;
  file_ = file;
  owns_ = owns;

  uint8_t block[kFirstBlock];
  const int n = static_cast<int>(file_->Read(block, sizeof block));
  // Gives -1 past the bytes read, so a short file cannot match a mark by leftover bytes in the
  // block.
  auto at = [&](int i) { return i < n ? block[i] : -1; };
  int detected = -1, mark = 0, unitSize = 1;
  // Tested before UTF-16LE, because this mark begins with the same FF FE and would otherwise be
  // taken for the shorter one.
  if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) {
    detected = kUtf32LE, mark = 4, unitSize = 4;
  } else if (at(0) == 0xFF && at(1) == 0xFE) {
    detected = kUtf16LE, mark = 2, unitSize = 2;
  } else if (at(0) == 0xFE && at(1) == 0xFF) {
    detected = kUtf16BE, mark = 2, unitSize = 2;
  } else if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    detected = kUtf8, mark = 3;
  } else if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) {
    detected = kUtf32BE, mark = 4, unitSize = 4;
  }
  // A forced encoding stands in for a missing mark, but a mark that contradicts it makes the open
  // fail.
  if (forcedEncoding != kDetect) {
    if (detected == -1) {
      detected = forcedEncoding;
    } else if (detected != forcedEncoding) {
      Close();
      return false;
    }
  }
  if (detected < kUtf8 || detected > kUtf32BE) detected = kUtf8;
  encoding_ = detected;
  if (encoding_ == kUtf16LE || encoding_ == kUtf16BE) unitSize = 2;
  else if (encoding_ == kUtf32LE || encoding_ == kUtf32BE) unitSize = 4;

  const uint64_t size = file_->GetSize();
  // Counted from the file size, not by decoding: 10 bytes of UTF-16 with a mark give (10 - 2) / 2
  // = 4. For UTF-8 this is the number of bytes.
  characters_ = static_cast<int64_t>(size > static_cast<uint64_t>(mark) ? size - mark : 0) / unitSize;
  // A first block that gives no unit (only a mark, or the start of a sequence) reads on.
  if (Decode(block + mark, n - mark, false) == 0) Refill();
  return true;
}

// Clears the decoder state as well, so that a character left open in one file cannot leak into the
// next; OpenFile starts with this call.
void UnicodeTextReader::Close() {
  if (owns_) delete file_;
  file_ = nullptr;
  owns_ = false;
  characters_ = 0;
  pending_ = 0;
  partial_ = 0;
  sequenceLength_ = 0;
  highSurrogate_ = 0;
  position_ = kBufferUnits;
}

void UnicodeTextReader::Refill() {
  if (!file_) return;
  uint8_t block[kBlock];
  // A block may decode to nothing (all of it the middle of a sequence); read on.
  for (;;) {
    const int n = static_cast<int>(file_->Read(block, sizeof block));
    if (n <= 0) {
      Decode(nullptr, 0, true);
      return;
    }
    if (Decode(block, n, false) > 0) return;
  }
}

void UnicodeTextReader::Emit(uint16_t unit) {
  // Never more units than bytes plus the ones left open, and the staging area has room for
  // a whole block; the guard keeps that true whatever the bytes are.
  if (staged_ < static_cast<int>(sizeof staging_ / sizeof staging_[0])) staging_[staged_++] = unit;
}

void UnicodeTextReader::DecodeUtf8(uint8_t b) {
  if (pending_ > 0) {
    // A continuation byte adds six bits: C5 leaves 0x05 with one byte pending, and 82 makes it
    // 0x05 << 6 | 0x02 = 0x142.
    if ((b & 0xC0) == 0x80) {
      partial_ = partial_ << 6 | (b & 0x3F);
      if (--pending_ > 0) return;
      static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
      const uint32_t v = partial_;
      partial_ = 0;
      // Rejects values written with more bytes than they need: C0 80 decodes to 0, below the 0x80
      // that two bytes must reach.
      if (v < kSmallest[sequenceLength_] || v > 0x10FFFF || IsHighSurrogate(v) ||
          IsLowSurrogate(v)) {
        Emit(kReplacement);
      } else {
        Emit(static_cast<uint16_t>(v));
      }
      return;
    }
    // The sequence broke off: it counts as one bad character, and this byte starts afresh.
    pending_ = 0;
    partial_ = 0;
    Emit(kReplacement);
  }
  if (b < 0x80) {
    Emit(b);
  } else if ((b & 0xE0) == 0xC0) {
    pending_ = 1, sequenceLength_ = 2, partial_ = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    pending_ = 2, sequenceLength_ = 3, partial_ = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    pending_ = 3, sequenceLength_ = 4, partial_ = b & 0x07;
  } else {
    Emit(kReplacement);  // a stray continuation byte or a lead of five bytes or more
  }
}

// pending_ marks a held first byte. The bytes 42 01 give 0x0142 in little endian, as 01 42 do in
// big endian.
void UnicodeTextReader::DecodeUtf16(uint8_t b) {
  if (pending_ == 0) {
    partial_ = b;
    pending_ = 1;
    return;
  }
  pending_ = 0;
  const uint16_t unit = encoding_ == kUtf16LE ? static_cast<uint16_t>(partial_ | b << 8)
                                              : static_cast<uint16_t>(partial_ << 8 | b);
  partial_ = 0;
  // A high surrogate is held back until the next unit shows whether it has a partner. Without one
  // it becomes a replacement, and the current unit is still handled below.
  if (highSurrogate_) {
    if (IsLowSurrogate(unit)) {
      Emit(highSurrogate_);
      Emit(unit);
      highSurrogate_ = 0;
      return;
    }
    Emit(kReplacement);
    highSurrogate_ = 0;
  }
  if (IsHighSurrogate(unit)) highSurrogate_ = unit;
  else if (IsLowSurrogate(unit)) Emit(kReplacement);
  else Emit(unit);
}

void UnicodeTextReader::DecodeUtf32(uint8_t b) {
  // Here pending_ counts bytes already taken, not bytes missing as in UTF-8, so it gives the
  // shifts 0, 8, 16 and 24.
  if (encoding_ == kUtf32LE) partial_ |= static_cast<uint32_t>(b) << (8 * pending_);
  else partial_ = partial_ << 8 | b;
  if (++pending_ < 4) return;
  const uint32_t v = partial_;
  pending_ = 0;
  partial_ = 0;
  if (v > 0x10FFFF || IsHighSurrogate(v) || IsLowSurrogate(v)) Emit(kReplacement);
  else Emit(static_cast<uint16_t>(v));
}

int UnicodeTextReader::Decode(const uint8_t* bytes, int n, bool endOfFile) {
  staged_ = 0;
  for (int i = 0; i < n; ++i) {
    switch (encoding_) {
      case kUtf8: DecodeUtf8(bytes[i]); break;
      case kUtf16LE:
      case kUtf16BE: DecodeUtf16(bytes[i]); break;
      default: DecodeUtf32(bytes[i]); break;
    }
  }
  if (endOfFile) {
    // A unit cut off by the end of the file.
    if (pending_ > 0 || highSurrogate_) Emit(kReplacement);
    pending_ = 0;
    partial_ = 0;
    highSurrogate_ = 0;
  }
  const int count = std::min(staged_, static_cast<int>(kBufferUnits));
  // position_ stays untouched when nothing came out. Refill is entered with it at kBufferUnits, so
  // at the end of the file the loop in ReadToken stops.
  if (count == 0) return 0;
  // The units are placed against the buffer's end, so the end test is the same constant however
  // few there are.
  position_ = kBufferUnits - count;
  std::memcpy(buffer_ + position_, staging_, sizeof(uint16_t) * count);
  return count;
}

std::wstring UnicodeTextReader::ReadToken(const wchar_t* delimiters, bool skipEmpty) {
  std::wstring token;
  while (position_ < kBufferUnits) {
    // The unit is copied out before Refill overwrites the buffer. Refilling right after the last
    // unit keeps position_ telling at once whether more text follows.
    const uint16_t unit = buffer_[position_++];
    if (position_ == kBufferUnits) Refill();
    if (unit == 0) break;
    // Carriage returns are dropped wherever they stand, so CR LF ends a line just as LF does.
    if (unit == 13) continue;
    if (delimiters && unit != 0 && std::wcschr(delimiters, static_cast<wchar_t>(unit))) {
      if (!token.empty()) break;
      // With skipEmpty, delimiters in front of a token are passed over; without it, such a
      // delimiter ends an empty token.
      if (skipEmpty) continue;
      break;
    }
    token.push_back(static_cast<wchar_t>(unit));
  }
  return token;
}

// Blank lines come back as empty strings: "a\n\nb" gives "a", "" and "b".
std::wstring UnicodeTextReader::ReadLine() { return ReadToken(L"\n", false); }
