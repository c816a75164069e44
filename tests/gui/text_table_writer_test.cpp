// The text writers' bytes: each encoding's mark and byte order, surrogate pairs, the table
// line form, and a language folder's two files.
#include "tools/text_table_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tools/language_folder_writer.h"

namespace {

using tools::TextEncoding;

// The three characters take one, two and four bytes in UTF-8. In UTF-16 the last needs a pair:
// 1F600 - 10000 = F600, whose upper ten bits 3D give D83D and whose lower ten bits 200 give DE00.
// Little-endian swaps the bytes within each unit, not the order of the pair.
TEST(TextWriterBytes, EachEncodingHasItsMarkAndByteOrder) {
  const std::u32string text = U"A\u00E9\U0001F600";
  const struct {
    TextEncoding encoding;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {TextEncoding::kUtf8, {'A', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}},
      {TextEncoding::kUtf8Bom, {0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}},
      {TextEncoding::kUtf16LE, {0xFF, 0xFE, 'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}},
      {TextEncoding::kUtf16BE, {0xFE, 0xFF, 0, 'A', 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}},
      {TextEncoding::kUtf32LE, {0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, 0xE9, 0, 0, 0, 0x00, 0xF6, 0x01, 0}},
      {TextEncoding::kUtf32BE, {0, 0, 0xFE, 0xFF, 0, 0, 0, 'A', 0, 0, 0, 0xE9, 0, 0x01, 0xF6, 0x00}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tools::EncodeText(text, c.encoding), c.bytes) << static_cast<int>(c.encoding);
  // Decoding the same UTF-8 bytes has to lead back to the text.
  EXPECT_EQ(tools::FromUtf8("A\xC3\xA9\xF0\x9F\x98\x80"), text);
}

// A key and its text are joined by one blank and trailing blanks stay. An empty key writes the
// text alone, which is how comments and empty lines are made.
TEST(TextWriterBytes, TableLinesAndLanguageFolders) {
  EXPECT_EQ(tools::TextTableText({{"K", U"a b "}, {"", U"// note"}, {"", U""}}),
            U"K a b \n// note\n\n");
  // The second argument ends the lines with a carriage return and line feed.
  EXPECT_EQ(tools::TextTableText({{"K", U"x"}}, true), U"K x\r\n");

  oztest::TempDir dir;
  for (const char* code : tools::kLanguageCodes) {
    const std::string folder = dir.file(code);
    ASSERT_TRUE(tools::WriteLanguageFolder(folder, tools::DemoLanguageTexts(code)));
    EXPECT_TRUE(std::filesystem::exists(folder + "/texts_games.txt")) << code;
    EXPECT_TRUE(std::filesystem::exists(folder + "/texts_controll_menu.txt")) << code;
  }
  // Each language has its own words.
  EXPECT_NE(tools::DemoLanguageTexts("de").games[1].text, tools::DemoLanguageTexts("fr").games[1].text);
}

}  // namespace
