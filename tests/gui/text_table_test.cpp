// Text tables: the line rules, the precedence of the two files, language folders in the
// five languages and in every encoding, LookupText's gaps, the conversions, and the click
// sound and global font the table's start-up creates.
#include "gui/text_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/render/font.h"
#include "engine/sound/sound.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/font_writer.h"
#include "tools/language_folder_writer.h"
#include "tools/ogg_writer.h"

namespace {

using tools::TextEncoding;
using tools::TextLine;

// The table and the language folder are globals shared by the whole test program. The fixture
// empties them on both sides of a test, so that entries and paths neither leak in nor out.
class TextTableTest : public testing::Test {
 protected:
  // With the folder set inside the temporary directory, LoadTextTableFiles sees only the files
  // that the test itself writes.
  void SetUp() override {
    TextTable.clear();
    languageFolder = dir.file("lang");
  }
  void TearDown() override {
    TextTable.clear();
    languageFolder.clear();
  }
  oztest::TempDir dir;
};

// The key ends at the first blank and the text is everything behind that one blank. "  //K"
// therefore has an empty key and the text " //K", and it is no comment because the slashes do not
// open the line. Wide letters in a key keep their low byte: U+00E9 gives E9 and U+20AC gives AC.
TEST_F(TextTableTest, LinesGiveTheirEntries) {
  const struct {
    const char* what;
    std::u32string line;
    // False for a line that leaves the table empty; key and text are then not compared.
    bool added;
    std::string key;
    std::wstring text;
  } cases[] = {
      {"key and text", U"PLAY Play now", true, "PLAY", L"Play now"},
      {"trailing blanks are kept", U"K text  ", true, "K", L"text  "},
      {"inner blanks are kept", U"K a   b", true, "K", L"a   b"},
      {"blanks only", U"   ", false, "", L""},
      {"empty", U"", false, "", L""},
      {"a comment", U"//K text", false, "", L""},
      {"// after leading blanks is an entry", U"  //K", true, "", L" //K"},
      {"// later in the line", U"K // not a comment", true, "K", L"// not a comment"},
      {"no blank: the line is key and text", U"ALONE", true, "ALONE", L"ALONE"},
      {"a leading blank gives an empty key", U" x", true, "", L"x"},
      {"a key with wide letters is cut to bytes", U"Ké€ t", true, std::string("K\xE9\xAC"), L"t"},
      {"no escapes", U"K a\\nb %%", true, "K", L"a\\nb %%"},
  };
  for (const auto& c : cases) {
    // The first definition of a key wins, so an entry left by the previous case would hide the new
    // one.
    TextTable.clear();
    // An empty key makes the writer put the text down as the whole line, which lets a case choose
    // its leading blanks and slashes freely.
    ASSERT_TRUE(tools::WriteTextTable(dir.file("lang/texts_games.txt"), {{"", c.line}},
                                      TextEncoding::kUtf8));
    // The result tells whether the file could be read, not whether it gave an entry; it is true
    // for a file holding just a comment too.
    EXPECT_TRUE(LoadTextTableFile(dir.file("lang/texts_games.txt"))) << c.what;
    if (!c.added) {
      EXPECT_TRUE(TextTable.empty()) << c.what;
      // The checks below read begin(), which must not be dereferenced on an empty table.
      continue;
    }
    ASSERT_EQ(TextTable.size(), 1u) << c.what;
    EXPECT_EQ(TextTable.begin()->first, c.key) << c.what;
    EXPECT_EQ(TextTable.begin()->second, c.text) << c.what;
  }
}

// "A" is defined three times, twice in the games file and once in the menu file, and the first of
// the games file stays. The later definitions are dropped, so the table ends with A, G and M.
TEST_F(TextTableTest, FirstDefinitionWinsWithinAFileAndAcrossTheTwo) {
  tools::LanguageTexts texts;
  texts.games = {{"A", U"games first"}, {"A", U"games second"}, {"", U""}, {"", U"// A comment"},
                 {"G", U"only games"}};
  texts.menu = {{"A", U"menu"}, {"M", U"only menu"}, {"M", U"menu again"}};
  ASSERT_TRUE(tools::WriteLanguageFolder(languageFolder, texts, TextEncoding::kUtf8));
  LoadTextTableFiles();
  // The size is checked before the lookups, because operator[] inserts an empty text for a missing
  // key and would change the count.
  EXPECT_EQ(TextTable.size(), 3u);
  EXPECT_EQ(TextTable["A"], L"games first");
  EXPECT_EQ(TextTable["G"], L"only games");
  EXPECT_EQ(TextTable["M"], L"only menu");
}

// Only the menu file exists here, and its entry has to arrive although the games file cannot be
// opened.
TEST_F(TextTableTest, AMissingFileContributesNothing) {
  ASSERT_TRUE(tools::WriteTextTable(languageFolder + "/texts_controll_menu.txt", {{"M", U"m"}},
                                    TextEncoding::kUtf8));
  LoadTextTableFiles();
  EXPECT_EQ(TextTable.size(), 1u);
  EXPECT_FALSE(LoadTextTableFile(dir.file("none.txt")));
}

// The table is emptied and the folder written anew for each pair of language and encoding, so a
// text kept from the pass before cannot stand in for one that failed to load.
TEST_F(TextTableTest, EveryLanguageFolderReadsInEveryEncoding) {
  const TextEncoding encodings[] = {TextEncoding::kUtf8, TextEncoding::kUtf8Bom,
                                    TextEncoding::kUtf16LE, TextEncoding::kUtf16BE};
  for (const char* code : tools::kLanguageCodes) {
    const tools::LanguageTexts texts = tools::DemoLanguageTexts(code);
    for (TextEncoding encoding : encodings) {
      TextTable.clear();
      languageFolder = dir.file(std::string("Data/localization/") + code);
      ASSERT_TRUE(tools::WriteLanguageFolder(languageFolder, texts, encoding));
      LoadTextTableFiles();
      // The comment line is skipped; "PLAY" of the menu file loses to the games file's.
      ASSERT_EQ(TextTable.size(), texts.games.size() - 1 + texts.menu.size() - 1) << code;
      // The demo texts hold PLAY at index 1 of the games list and main/back at index 1 of the menu
      // list. Changing their order breaks these comparisons.
      EXPECT_EQ(TextTable["PLAY"],
                std::wstring(texts.games[1].text.begin(), texts.games[1].text.end()))
          << code;
      EXPECT_EQ(TextTable["main/back"],
                std::wstring(texts.menu[1].text.begin(), texts.menu[1].text.end()))
          << code;
      // The words around the number differ by language, so only the filled-in digits are searched
      // for.
      const std::wstring score = LookupText("SCORE", 1234.0f, 0.0f, L"", L"");
      EXPECT_NE(score.find(L"1234"), std::wstring::npos) << code;
    }
  }
}

// The first two number gaps take a and then b by their order in the text, whichever of %d and %f
// comes first; further ones stay as written. %s gaps are counted apart and take s1 and s2. %d cuts
// toward zero and %f writes three decimals. Filled-in text is not scanned again, so "%s|%s" with
// s1 = "%s" and s2 = "B" gives "%s|B".
TEST_F(TextTableTest, LookupFillsTheGaps) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    std::wstring text;
    // The extremes matter here. The lowest float takes 44 characters as %f: a sign, 39 digits, the
    // point and three decimals. Converting a float outside the int range is undefined in C++, so
    // %d has to clamp first, and a NaN becomes 0.
    float a, b;
    std::wstring s1, s2;
    std::wstring expected;
  } cases[] = {
      {"no gaps", L"plain", 1, 2, L"x", L"y", L"plain"},
      {"two %d truncate", L"%d of %d", 12.9f, 20, L"", L"", L"12 of 20"},
      {"%d toward zero", L"%d", -7.8f, 0, L"", L"", L"-7"},
      {"%f before %d", L"%f then %d", 1.5f, 3, L"", L"", L"1.500 then 3"},
      {"%d before %f", L"%d then %f", 1.5f, 3, L"", L"", L"1 then 3.000"},
      {"only the first two gaps", L"%d %f %d %f", 1, 2, L"", L"", L"1 2.000 %d %f"},
      {"two %f", L"%f/%f", 0.25f, -2, L"", L"", L"0.250/-2.000"},
      {"a third %d stays", L"%d %d %d", 1, 2, L"", L"", L"1 2 %d"},
      {"two %s", L"%s and %s", 0, 0, L"cats", L"dogs", L"cats and dogs"},
      {"one %s takes s1", L"[%s]", 0, 0, L"one", L"two", L"[one]"},
      {"%s text holding %s is not filled again", L"%s|%s", 0, 0, L"%s", L"B", L"%s|B"},
      {"strings and numbers", L"%s: %d", 5, 0, L"Lives", L"", L"Lives: 5"},
      {"a long number is written whole", L"%f", 1e20f, 0, L"", L"",
       L"100000002004087734272.000"},
      {"the widest %f", L"%f", -3.4028235e38f, 0, L"", L"",
       L"-340282346638528859811704183484516925440.000"},
      {"an out-of-range %d is clamped", L"%d %d", 1e20f, -1e20f, L"", L"",
       L"2147483647 -2147483648"},
      {"infinities clamp", L"%d %d", inf, -inf, L"", L"", L"2147483647 -2147483648"},
      {"not a number gives 0", L"%d", std::nanf(""), 0, L"", L"", L"0"},
      {"the shell's values", L"%s %d", -1.0f, -1.0f, L"_", L"_", L"_ -1"},
  };
  for (const auto& c : cases) {
    // Assigning replaces the text of the previous case, so no file is needed.
    TextTable["K"] = c.text;
    EXPECT_EQ(LookupText("K", c.a, c.b, c.s1, c.s2), c.expected) << c.what;
  }
  // An unknown key gives an empty text, not the key's name.
  EXPECT_EQ(LookupText("missing", 1, 2, L"a", L"b"), L"");
}

// Narrowing keeps the low byte of each character, so U+20AC becomes AC. Widening has to treat
// bytes as unsigned: FF becomes U+00FF, where a sign-extended char would give a different
// character. Bytes therefore survive the way there and back.
TEST(TextConversions, NarrowCutsAndWideExtends) {
  EXPECT_EQ(ToNarrowString(L"A\u00E9\u20AC"), std::string("A\xE9\xAC"));
  EXPECT_EQ(ToWideString(std::string("A\xE9\xFF")), std::wstring(L"A\u00E9\u00FF"));
  EXPECT_EQ(ToNarrowString(ToWideString(std::string("\x01\x80\xFE"))), std::string("\x01\x80\xFE"));
}

TEST_F(TextTableTest, InitLoadsTheTablesAndTheClickSoundAndTheGlobalFontIsReplaced) {
  // The sound and font are found by relative paths, so the working directory has to be the
  // temporary one before anything is written or loaded.
  oztest::ScopedWorkingDir cwd(dir.path());
  languageFolder = "Data/localization/en";
  const tools::LanguageTexts texts = tools::DemoLanguageTexts("en");
  ASSERT_TRUE(tools::WriteLanguageFolder(languageFolder, texts));
  std::vector<float> tick(2000);
  // A short sine at half amplitude; 2000 samples at 22050 Hz last about 0.09 seconds.
  for (size_t i = 0; i < tick.size(); ++i) tick[i] = std::sin(static_cast<float>(i) * 0.3f) * 0.5f;
  ASSERT_TRUE(tools::WriteFile("Data/sounds/options_click.ogg",
                               tools::EncodeOggVorbis({tick}, 22050, 0.3f, 1)));
  // An entry from before the start-up has to be gone afterwards, so InitTextTable empties the
  // table and does not merge into it.
  TextTable["stale"] = L"gone";
  InitTextTable();
  EXPECT_EQ(TextTable.count("stale"), 0u);
  EXPECT_EQ(TextTable.size(), texts.games.size() - 1 + texts.menu.size() - 1);
  ASSERT_NE(optionsClickSound, nullptr);
  InitTextTable();  // a second start-up replaces the sound
  ASSERT_NE(optionsClickSound, nullptr);

  ASSERT_TRUE(tools::WriteFont("data/font.png", "data/font.data", tools::FontForm::kText));
  CreateGlobalFont();
  ASSERT_NE(globalFont, nullptr);
  // Creating the font while one exists has to leave a usable font again.
  CreateGlobalFont();
  ASSERT_NE(globalFont, nullptr);
  DestroyGlobalFont();
  EXPECT_EQ(globalFont, nullptr);
  // Destroying it twice must be harmless; the pointer is already null here.
  DestroyGlobalFont();

  // The sound stays in a global after the test, so it is unloaded, deleted and set to null here,
  // in that order, to leave no dangling pointer for later tests.
  optionsClickSound->Unload();
  delete optionsClickSound;
  optionsClickSound = nullptr;
}

}  // namespace
