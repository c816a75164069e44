// The text reader: one text in every encoding and byte order, block boundaries, tokens and
// lines, forced encodings, and malformed bytes (run under the sanitizers).
#include "gui/unicode_text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/memory_file.h"
#include "tests/support/temp_dir.h"
#include "tools/text_table_writer.h"

namespace {

using tools::TextEncoding;

// Relies on each ReadLine moving forward, or the loop would not end. A reader whose opening failed
// is already at its end and gives an empty list, which the tests of refused files use.
std::vector<std::wstring> ReadLines(UnicodeTextReader& reader) {
  std::vector<std::wstring> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

// Opens bytes held in memory and returns their lines. The opening is checked with EXPECT because a
// fatal ASSERT cannot be used in a function that returns a value.
std::vector<std::wstring> LinesOf(const std::vector<uint8_t>& bytes, int forced = UnicodeTextReader::kDetect) {
  UnicodeTextReader reader;
  Oz3::MemoryFile file(bytes);
  EXPECT_TRUE(reader.OpenFile(&file, false, forced));
  return ReadLines(reader);
}

// The expected text for UTF-8 and UTF-32 input; U+1F600 becomes the single unit F600.
std::wstring Units(const std::u32string& text) {
  // Above U+FFFF the reader gives the low 16 bits.
  std::wstring out;
  for (char32_t c : text) out.push_back(static_cast<wchar_t>(c & 0xFFFF));
  return out;
}

const TextEncoding kEncodings[] = {TextEncoding::kUtf8,    TextEncoding::kUtf8Bom,
                                   TextEncoding::kUtf16LE, TextEncoding::kUtf16BE,
                                   TextEncoding::kUtf32LE, TextEncoding::kUtf32BE};
// Runs parallel to the list above and must keep its order. UTF-8 with and without a mark share one
// value, because the reader reports the encoding and not whether a mark was there.
const int kReaderEncoding[] = {UnicodeTextReader::kUtf8,    UnicodeTextReader::kUtf8,
                               UnicodeTextReader::kUtf16LE, UnicodeTextReader::kUtf16BE,
                               UnicodeTextReader::kUtf32LE, UnicodeTextReader::kUtf32BE};

// The characters here all lie below U+10000, so one expected list serves all six encodings. The
// text also mixes both line endings, an empty line and a last line without a line feed.
TEST(UnicodeReaderEncodings, OneTextReadsAlikeInEveryEncoding) {
  const std::u32string text =
      U"Zurück zum Menü\r\nÉté à Noël – “quotes” €\n\nПривет 日本語\nlast";
  const std::vector<std::wstring> expected = {L"Zurück zum Menü", L"Été à Noël – “quotes” €", L"",
                                              L"Привет 日本語", L"last"};
  for (size_t i = 0; i < std::size(kEncodings); ++i) {
    UnicodeTextReader reader;
    Oz3::MemoryFile file(tools::EncodeText(text, kEncodings[i]));
    ASSERT_TRUE(reader.OpenFile(&file, false, UnicodeTextReader::kDetect)) << i;
    // Asked before any line is read: detection is finished once the file is open. The bytes
    // without a mark have to be taken as UTF-8.
    EXPECT_EQ(reader.Encoding(), kReaderEncoding[i]) << i;
    EXPECT_EQ(ReadLines(reader), expected) << "encoding " << i;
  }
}

TEST(UnicodeReaderEncodings, LongTextsCrossEveryBlockBoundary) {
  // Characters of one to four UTF-8 bytes (and surrogate pairs in UTF-16) in a text far
  // longer than the buffer, each shift putting a different byte on the block edges.
  const std::u32string pieces[] = {U"a", U"é", U"€", U"😀"};
  for (int shift = 0; shift < 4; ++shift) {
    std::u32string text(static_cast<size_t>(shift), U'x');
    // Seven steps modulo four visit all four pieces in turn, ten UTF-8 bytes a round, so the 3000
    // characters fill 7500 bytes.
    for (int i = 0; i < 3000; ++i) text += pieces[(i * 7 + shift) % 4];
    std::wstring expected;
    for (char32_t c : text) {
      if (c >= 0x10000) {
        // The surrogate pair is worked out by hand: the upper ten bits of c - 0x10000 go to the
        // D800 half and the lower ten to the DC00 half.
        expected.push_back(0xD800 | ((c - 0x10000) >> 10));
        expected.push_back(0xDC00 | ((c - 0x10000) & 0x3FF));
      } else {
        expected.push_back(static_cast<wchar_t>(c));
      }
    }
    for (size_t e = 0; e < std::size(kEncodings); ++e) {
      // UTF-16 keeps pairs as they are; UTF-8 and UTF-32 give the low 16 bits.
      const bool utf16 = kEncodings[e] == TextEncoding::kUtf16LE || kEncodings[e] == TextEncoding::kUtf16BE;
      const std::vector<std::wstring> lines = LinesOf(tools::EncodeText(text, kEncodings[e]));
      ASSERT_EQ(lines.size(), 1u) << e;
      EXPECT_EQ(lines[0], utf16 ? expected : Units(text)) << "shift " << shift << " encoding " << e;
    }
  }
}

// The lead byte E2 is the last byte of the block and its two continuation bytes open the next, so
// the reader has to carry the unfinished character over.
TEST(UnicodeReaderEncodings, ACharacterAcrossTheFirstBlockEdgeDecodes) {
  // 511 bytes then "€" (three bytes): the first block of 512 ends inside it.
  std::string bytes(511, 'a');
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xAC escape.
  bytes += "\xE2\x82\xAC" "b";
  const std::vector<std::wstring> lines = LinesOf(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::wstring(511, L'a') + L"€b");
}

// A forced encoding replaces detection, yet a mark that names another encoding makes the opening
// fail. The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so the longer one
// must be recognised first for that case to be refused.
TEST(UnicodeReaderEncodings, ForcedEncodingsAndMarks) {
  const std::vector<uint8_t> le = tools::EncodeText(U"ab", TextEncoding::kUtf16LE);
  // Drops the two bytes of the mark, leaving text that only a forced encoding can identify.
  std::vector<uint8_t> bare(le.begin() + 2, le.end());
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int forced;
    bool opens;
    std::vector<std::wstring> lines;
  } cases[] = {
      {"no mark, forced UTF-16 LE", bare, UnicodeTextReader::kUtf16LE, true, {L"ab"}},
      {"a mark that agrees", le, UnicodeTextReader::kUtf16LE, true, {L"ab"}},
      {"a mark that disagrees", le, UnicodeTextReader::kUtf16BE, false, {}},
      {"UTF-8 mark, forced UTF-8", tools::EncodeText(U"é", TextEncoding::kUtf8Bom), UnicodeTextReader::kUtf8, true, {L"é"}},
      {"UTF-32 LE mark, forced UTF-16 LE", tools::EncodeText(U"a", TextEncoding::kUtf32LE), UnicodeTextReader::kUtf16LE, false, {}},
      {"a mark alone", {0xFF, 0xFE}, UnicodeTextReader::kDetect, true, {}},
      {"empty", {}, UnicodeTextReader::kDetect, true, {}},
  };
  for (const auto& c : cases) {
    UnicodeTextReader reader;
    Oz3::MemoryFile file(c.bytes);
    EXPECT_EQ(reader.OpenFile(&file, false, c.forced), c.opens) << c.what;
    // Compared after a refused opening as well: the reader then has no lines and stands at its
    // end.
    EXPECT_EQ(ReadLines(reader), c.lines) << c.what;
    EXPECT_TRUE(reader.AtEnd()) << c.what;
  }
  UnicodeTextReader reader;
  EXPECT_FALSE(reader.OpenFile(nullptr, false));
  EXPECT_FALSE(reader.Open("/no/such/file.txt"));
  EXPECT_TRUE(reader.AtEnd());
}

TEST(UnicodeReaderEncodings, OpensFilesOnDisk) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteText(dir.file("t.txt"), U"one\ntwo\n", TextEncoding::kUtf16BE));
  UnicodeTextReader reader;
  ASSERT_TRUE(reader.Open(dir.file("t.txt").c_str()));
  // Six letters and two line feeds; the mark is not counted.
  EXPECT_EQ(reader.CharacterCount(), 8);
  EXPECT_EQ(ReadLines(reader), (std::vector<std::wstring>{L"one", L"two"}));
  reader.Close();
  EXPECT_TRUE(reader.AtEnd());
}

// Each character of the delimiter string ends a token by itself. With skipEmpty, runs of
// delimiters and the trailing one leave no empty tokens. A carriage return is dropped wherever it
// stands, and a NUL ends a token without being among the delimiters.
TEST(UnicodeReaderTokens, DelimitersEmptyTokensCarriageReturnsAndNul) {
  const struct {
    const char* what;
    // The case with a NUL gives its length of 5 explicitly, since a plain literal would stop at
    // the NUL.
    std::u32string text;
    const wchar_t* delimiters;
    bool skipEmpty;
    std::vector<std::wstring> tokens;
  } cases[] = {
      {"blanks skipped", U"  a  b ", L" ", true, {L"a", L"b"}},
      {"empty tokens kept", U"a,,b", L",", false, {L"a", L"", L"b"}},
      {"CR dropped everywhere", U"a\rb\r\nc", L"\n", false, {L"ab", L"c"}},
      {"a NUL ends the token", std::u32string(U"ab\0cd", 5), L"\n", false, {L"ab", L"cd"}},
      {"two delimiters", U"a b\nc", L" \n", true, {L"a", L"b", L"c"}},
      {"a trailing line feed gives no extra line", U"a\n", L"\n", false, {L"a"}},
  };
  for (const auto& c : cases) {
    UnicodeTextReader reader;
    Oz3::MemoryFile file(tools::EncodeText(c.text, TextEncoding::kUtf8));
    ASSERT_TRUE(reader.OpenFile(&file, false));
    std::vector<std::wstring> tokens;
    while (!reader.AtEnd()) tokens.push_back(reader.ReadToken(c.delimiters, c.skipEmpty));
    EXPECT_EQ(tokens, c.tokens) << c.what;
  }
}

// A broken sequence gives one replacement for the bytes that belong to it, and the byte that
// breaks it is read again as a character: E2 82 'b' gives one replacement and then "b". A complete
// but forbidden form, such as over-long C0 AF, is one replacement too. Bytes that cannot lead a
// sequence, such as F8, count singly.
TEST(UnicodeReaderMalformed, BadBytesBecomeReplacementCharacters) {
  const wchar_t R = 0xFFFD;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::wstring text;
  } cases[] = {
      {"a stray continuation byte", {'a', 0x80, 'b'}, {L'a', R, L'b'}},
      {"a truncated sequence", {'a', 0xE2, 0x82, 'b'}, {L'a', R, L'b'}},
      {"a truncated sequence at the end", {'a', 0xE2, 0x82}, {L'a', R}},
      {"a lone lead at the end", {0xC3}, {R}},
      {"an over-long slash", {0xC0, 0xAF, 'x'}, {R, L'x'}},
      {"an over-long three-byte NUL", {0xE0, 0x80, 0x80}, {R}},
      {"an encoded surrogate", {0xED, 0xA0, 0x80}, {R}},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, {R}},
      {"five- and six-byte leads", {0xF8, 0x88, 0xFC, 'z'}, {R, R, R, L'z'}},
      {"0xFF bytes", {0xFF, 0xFF, 0xFF}, {R, R, R}},
      {"UTF-16 odd byte count", {0xFF, 0xFE, 'a', 0, 'b'}, {L'a', R}},
      {"UTF-16 lone high surrogate", {0xFF, 0xFE, 0x00, 0xD8, 'a', 0}, {R, L'a'}},
      {"UTF-16 lone high surrogate at the end", {0xFE, 0xFF, 0xD8, 0x00}, {R}},
      {"UTF-16 lone low surrogate", {0xFE, 0xFF, 0xDC, 0x00, 0, 'a'}, {R, L'a'}},
      {"UTF-32 above U+10FFFF", {0xFF, 0xFE, 0, 0, 0, 0, 0x11, 0, 'a', 0, 0, 0}, {R, L'a'}},
      {"UTF-32 a surrogate", {0, 0, 0xFE, 0xFF, 0, 0, 0xD8, 0}, {R}},
      {"UTF-32 cut short", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0}, {L'a', R}},
  };
  for (const auto& c : cases) {
    const std::vector<std::wstring> lines = LinesOf(c.bytes);
    // None of the cases decodes to a line feed, so each has exactly one line.
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], c.text) << c.what;
  }
}

TEST(UnicodeReaderMalformed, BlocksOfBrokenBytesStayInsideTheBuffer) {
  // Every byte value, in runs that put continuation bytes, leads and marks on every block
  // edge; the sanitizers see any write outside the buffer.
  for (int seed = 0; seed < 16; ++seed) {
    std::vector<uint8_t> bytes;
    // The bytes come from fixed arithmetic that wraps in 32 bits, so a failing seed gives the same
    // bytes again.
    uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    for (int i = 0; i < 5000; ++i) {
      x = x * 1664525u + 1013904223u;
      // Even seeds use the whole byte range; odd seeds set the top bit, giving only leads,
      // continuations and invalid bytes.
      bytes.push_back(static_cast<uint8_t>(seed % 2 ? 0x80 | (x >> 24 & 0x7F) : x >> 24));
    }
    // Two of each four seeds get a mark in front, which sends the same kind of noise through the
    // UTF-16 LE and UTF-32 BE decoders.
    if (seed % 4 == 2) bytes.insert(bytes.begin(), {0xFF, 0xFE});
    if (seed % 4 == 3) bytes.insert(bytes.begin(), {0x00, 0x00, 0xFE, 0xFF});
    size_t units = 0;
    // The added one stands for the line feed that ended the line.
    for (const std::wstring& line : LinesOf(bytes)) units += line.size() + 1;
    // A unit or line end uses up at least one byte, so the output cannot outgrow the input; the 2
    // leaves room for a last line without a line feed.
    EXPECT_LE(units, bytes.size() + 2) << seed;
  }
  // Only continuation bytes: one replacement each.
  const std::vector<std::wstring> lines = LinesOf(std::vector<uint8_t>(3000, 0x80));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::wstring(3000, 0xFFFD));
}

}  // namespace
