// The language folder from the language file, the control texts and the credits filled from
// it into loaded screens, and the number texts of the screens.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gui/gui_manager.h"
#include "gui/text_table.h"
#include "shell/language.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/screen_writer.h"
#include "tools/screen_writer_controls.h"
#include "tools/text_table_writer.h"

namespace {

using tools::TextEncoding;

// Builds two small screens in a temporary folder, loads them into a GuiManager and runs the
// language loaders against them. Each control starts with the text "screen", so a control that
// still reads "screen" was left alone by the loader. The tests write their language files by
// relative path, call a loader, and read the result back with Text. The chosen folder lives in the
// global languageFolder, which loadLanguage sets and loadCredits reads. The number texts are
// checked apart from this, without screens.
class LanguageTest : public testing::Test {
 protected:
  // The working directory has to change before the body runs, because the screens are written and
  // loaded by relative path.
  LanguageTest() : cwd(dir.path()) {
    tools::ScreenWriter main(640, 480);
    for (const char* button : {"Exit", "ChooseGame"}) {
      main.BeginGroup(std::string("<button name=") + button + " text=screen>")
          .Layer(tools::FlatLayer("<normal>", 20, 60, 100, 40, 0xFF0000FF))
          .Layer(tools::MarkLayer("<label>", 20, 70, 100, 20))
          .EndGroup();
    }
    main.BeginGroup("<label name=welcome text=screen>")
        .Layer(tools::MarkLayer("<label>", 20, 10, 260, 30))
        .EndGroup();
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which a constructor does
    // not allow.
    EXPECT_TRUE(main.Write("Data/data_menu/menu_mainMenu"));
    tools::ScreenWriter credits(640, 480);
    for (const char* label : {"title", "text", "thanks"}) {
      credits.BeginGroup(std::string("<label name=") + label + " text=screen>")
          .Layer(tools::MarkLayer("<label>", 20, 10, 260, 30))
          .EndGroup();
    }
    EXPECT_TRUE(credits.Write("Data/data_menu/menu_credits"));
    gui.LoadScreens("Data/data_menu/menu_mainMenu", true);
    gui.LoadScreens("Data/data_menu/menu_credits", true);
  }
  // languageFolder outlives the fixture, so the English default is put back for whichever test
  // runs next in this process.
  ~LanguageTest() override { languageFolder = "Data/localization/en"; }

  // Returns void because ASSERT_TRUE needs it. A failure leaves only this helper; the calling test
  // goes on.
  static void Write(const std::string& path, const std::u32string& text,
                    TextEncoding encoding = TextEncoding::kUtf8) {
    ASSERT_TRUE(tools::WriteText(path, text, encoding));
  }
  std::wstring Text(const std::string& path) { return gui.GetControlText(path); }

  // Declaration order matters: cwd is built from dir's path, and destruction runs backwards, so
  // gui goes first and the folder last.
  oztest::TempDir dir;
  oztest::ScopedWorkingDir cwd;
  GuiManager gui;
};

TEST_F(LanguageTest, TheLanguageFileNamesTheFolder) {
  const struct {
    const char* what;
    const char* content;  // null: no file
    const char* folder;
  } cases[] = {
      {"no file", nullptr, "Data/localization/en"},
      {"German", "de", "Data/localization/de"},
      {"German and a line end", "de\n", "Data/localization/de"},
      {"German and a Windows line end", "de\r\n", "Data/localization/de"},
      {"only the first line counts", "it\nfr\n", "Data/localization/it"},
      {"a trailing blank", "de ", "Data/localization/en"},
      {"a leading blank", " fr", "Data/localization/en"},
      {"upper case", "DE", "Data/localization/en"},
      {"an unknown code", "pl", "Data/localization/en"},
      {"an empty file", "", "Data/localization/en"},
      {"the code on the second line", "\nes", "Data/localization/en"},
      {"a code followed by more", "esp", "Data/localization/en"},
  };
  for (const auto& c : cases) {
    // Without the removal, the "no file" case could read a file left by an earlier one.
    std::filesystem::remove(kLanguageFile);
    if (c.content) {
      ASSERT_TRUE(tools::WriteTextFile(kLanguageFile, c.content));
    }
    // The first line must match a code exactly once its line end is gone: "de\r\n" gives de, while
    // "de " and "esp" fall back to en.
    EXPECT_EQ(chooseLanguageFolder(), c.folder) << c.what;
  }
}

TEST_F(LanguageTest, LoadingTheLanguageSetsTheFolderPrintsItAndFillsTheControls) {
  ASSERT_TRUE(tools::WriteTextFile(kLanguageFile, "fr\n"));
  Write("Data/localization/fr/texts_controll_menu.txt", U"menu_mainMenu/Exit Quitter\n",
        TextEncoding::kUtf16LE);
  Write("Data/localization/fr/text_credits.txt", U">>menu_credits/title\nGénérique\n");
  // The English folder is not read.
  Write("Data/localization/en/texts_controll_menu.txt", U"menu_mainMenu/ChooseGame Play\n");
  // Capture starts right before the call, since the whole output is compared.
  testing::internal::CaptureStdout();
  loadLanguage(gui);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "language dir: Data/localization/fr\n");
  EXPECT_EQ(languageFolder, "Data/localization/fr");
  EXPECT_EQ(Text("menu_mainMenu/Exit"), L"Quitter");
  EXPECT_EQ(Text("menu_mainMenu/ChooseGame"), L"screen");
  EXPECT_EQ(Text("menu_credits/title"), L"G\u00e9n\u00e9rique");
}

TEST_F(LanguageTest, ControlTextLines) {
  Write("menu.txt",
        U"// menu_mainMenu/welcome a comment\r\n"
        U"\r\n"
        U"   \t \r\n"
        U"menu_mainMenu/Exit Several words here\r\n"
        U"  menu_mainMenu/ChooseGame   Zurück  und weiter  \r\n"
        U"menu_mainMenu/welcome\r\n"
        U"nowhere/Exit ignored\r\n"
        U"menu_credits/title Ünïcödé €\r\n",
        TextEncoding::kUtf16BE);
  // The unknown path "nowhere/Exit" must not stop the loading: the credits title stands on the
  // line after it.
  loadControlTexts(gui, "menu.txt");
  // The line is trimmed; the text is everything after the path's blank, blanks included.
  EXPECT_EQ(Text("menu_mainMenu/Exit"), L"Several words here");
  // Three blanks follow the path: the first separates it from the text, the other two stay.
  EXPECT_EQ(Text("menu_mainMenu/ChooseGame"), L"  Zur\u00fcck  und weiter");
  // A line without a blank is both the path and the text.
  EXPECT_EQ(Text("menu_mainMenu/welcome"), L"menu_mainMenu/welcome");
  EXPECT_EQ(Text("menu_credits/title"), L"\u00dcn\u00efc\u00f6d\u00e9 \u20ac");
  EXPECT_EQ(Text("menu_credits/text"), L"screen");
}

TEST_F(LanguageTest, MissingFilesSetNothing) {
  // loadCredits takes no path and builds it from this global, so the missing folder has to be set
  // here too.
  languageFolder = "Data/localization/none";
  loadControlTexts(gui, "Data/localization/none/texts_controll_menu.txt");
  loadCredits(gui);
  for (const char* path : {"menu_mainMenu/Exit", "menu_mainMenu/welcome", "menu_credits/title",
                           "menu_credits/text"})
    EXPECT_EQ(Text(path), L"screen") << path;
}

TEST_F(LanguageTest, CreditSections) {
  languageFolder = "Data/localization/it";
  Write("Data/localization/it/text_credits.txt",
        U"\uFEFFbefore any section\n"
        U">>menu_credits/title\n"
        U"  Ricono  \n"
        U"// not shown\n"
        U"\n"
        U"scimenti\n"
        U">>menu_credits/thanks\n"
        U">>nowhere/text\n"
        U"lost\n"
        U">>menu_credits/text\n"
        U"Grazie a tutti, è\n"
        U"   finita",
        TextEncoding::kUtf8);
  // "Ricono" and "scimenti" end up as one word because the comment and the empty line between them
  // add nothing. The text under "nowhere/text" reaches no control.
  loadCredits(gui);
  // Lines are trimmed and joined without separators; text before the first section is
  // dropped; an empty section empties its control; the last section needs no line end.
  EXPECT_EQ(Text("menu_credits/title"), L"Riconoscimenti");
  EXPECT_EQ(Text("menu_credits/thanks"), L"");
  // The indentation before "finita" is trimmed as well, so it follows "è" directly.
  EXPECT_EQ(Text("menu_credits/text"), L"Grazie a tutti, \u00e8finita");
  EXPECT_EQ(Text("menu_mainMenu/welcome"), L"screen");
}

// Parsing skips leading white space, takes a sign and stops at the first character that is no
// digit: "3.9" gives 3. Without digits the result is 0, and a value beyond int is clamped to
// INT_MAX or INT_MIN.
TEST(NumberTexts, ParseAndFormat) {
  const struct {
    const char* text;
    int value;
  } numbers[] = {
      {"42", 42},          {"  -17", -17},       {"+8", 8},
      {"12abc", 12},       {"3.9", 3},           {"abc", 0},
      {"", 0},             {"-", 0},             {"2147483647", INT_MAX},
      {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"\n\t7", 7},
  };
  for (const auto& n : numbers) EXPECT_EQ(parseInt(n.text), n.value) << '"' << n.text << '"';

  EXPECT_EQ(formatWorldMap(1, 1), "1-1");
  EXPECT_EQ(formatWorldMap(4, 251), "4-251");
  // The pair is formatted as it stands, with no range check.
  EXPECT_EQ(formatWorldMap(-2, 0), "-2-0");
}

}  // namespace
