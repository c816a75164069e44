// The launcher's title from its file name, the slug and the preloader address.
#include "launcher/title.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct TitleCase {
  const char* path;
  const wchar_t* title;
  const wchar_t* slug;
};

const TitleCase kCases[] = {
    {"/opt/games/RedBox2Go", L"Red Box Go", L"red-box-go"},
    {"/opt/games/SpaceFox", L"Space Fox", L"space-fox"},
    {"/opt/games/XYZ", L"X Y Z", L"x-y-z"},
    {"/opt/games/mygame", L"", L""},
    // The space stays in its word, next to the space that follows every word.
    {"/opt/games/Red Box", L"Red  Box", L"red--box"},
    // Digits, and what follows a digit up to the next capital, are dropped.
    {"/opt/games/Space42foxBar", L"Space Bar", L"space-bar"},
    {"/opt/games/Level99", L"Level", L"level"},
    {"/opt/games/lowerFirstWord", L"First Word", L"first-word"},
    // White space at either end is trimmed, white space inside is kept.
    {"/opt/games/  Fox\t", L"Fox", L"fox"},
    {"/opt/games/Fox\tTrot", L"Fox\t Trot", L"fox\t-trot"},
    // A name that still ends in ".exe" loses it; the folder never counts.
    {"/opt/games/RedBox2Go.exe", L"Red Box Go", L"red-box-go"},
    {"/opt/games/SpaceFox.EXE", L"Space Fox", L"space-fox"},
    {"/opt/Big Games/mygame", L"", L""},
    {"SpaceFox", L"Space Fox", L"space-fox"},
    {"/opt/games/.exe", L"", L""},
    // Punctuation stays inside its word and is not escaped.
    {"/opt/games/Rock&Roll?", L"Rock& Roll?", L"rock&-roll?"},
};

TEST(LauncherTitle, TitleAndSlugFromFileName) {
  for (const TitleCase& c : kCases) {
    SCOPED_TRACE(c.path);
    const std::wstring title = BuildTitleFromExeName(c.path);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(MakePreloaderSlug(title), c.slug);
  }
}

// Bytes beyond ASCII are neither capitals nor digits in the "C" locale, whatever the
// process locale says; a UTF-8 name keeps its sequences whole.
TEST(LauncherTitle, OnlyAsciiCapitalsAndDigitsSplitWhateverTheLocale) {
  const std::string name =
      "/opt/games/\xC3\x89"
      "coleFox\xC3\x89t\xC3\xA9";  // "ÉcoleFoxÉté"
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  for (const char* locale : {"C", "C.UTF-8"}) {
    if (!std::setlocale(LC_ALL, locale)) continue;
    SCOPED_TRACE(locale);
    const std::wstring title = BuildTitleFromExeName(name);
    EXPECT_EQ(TitleBytes(title), "Fox\xC3\x89t\xC3\xA9");
    EXPECT_EQ(TitleBytes(MakePreloaderSlug(title)), "fox\xC3\x89t\xC3\xA9");
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(LauncherTitle, AddressIsHostPathAndSlugUnescaped) {
  EXPECT_EQ(MakePreloaderAddress("games.example.com", L"red-box-go"),
            "games.example.com/games/preloader?g=red-box-go");
  EXPECT_EQ(MakePreloaderAddress("127.0.0.1:8080", L"rock&-roll?"),
            "127.0.0.1:8080/games/preloader?g=rock&-roll?");
  EXPECT_EQ(MakePreloaderAddress("games.example.com", L""), "games.example.com/games/preloader?g=");
}

}  // namespace
