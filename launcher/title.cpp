// Title and preloader address of the launcher.
#include "launcher/title.h"

#include <locale.h>

#include <cwctype>

#include "launcher/process.h"

namespace {

// The "C" locale, in which only A-Z are upper case and only 0-9 are digits.
locale_t ClassicLocale() {
  // Made on the first call and kept until the process ends, so callers must not free it.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  static const char kSuffix[] = ".exe";
  const size_t n = sizeof(kSuffix) - 1;
  // A shorter name would make the index below wrap around; a name of exactly ".exe" becomes empty.
  if (name.size() >= n) {
    bool suffix = true;
    for (size_t i = 0; i < n; ++i) {
      char c = name[name.size() - n + i];
      // Only the copy is lowered, so ".EXE" matches too while the name keeps its capitals.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      suffix = suffix && c == kSuffix[i];
    }
    if (suffix) name.resize(name.size() - n);
  }
  return name;
}

}  // namespace

std::wstring BuildTitleFromExeName(const std::string& exePath) {
  const locale_t c = ClassicLocale();
  std::wstring name;
  // The unsigned byte keeps values above 127 from widening to negative characters.
  for (unsigned char byte : FileName(exePath)) name.push_back(static_cast<wchar_t>(byte));

  std::wstring title;
  size_t i = 0;
  while (i < name.size()) {
    if (!iswupper_l(name[i], c)) {
      ++i;
      continue;
    }
    // The search starts past the capital, so each word takes at least one character and the loop
    // advances. "MyGame2Go.exe" gives "My ", "Game " and "Go ", the 2 being skipped; "ABTest"
    // gives "A B Test" after trimming.
    size_t end = i + 1;
    while (end < name.size() && !iswupper_l(name[end], c) && !iswdigit_l(name[end], c)) ++end;
    title.append(name, i, end - i);
    title.push_back(L' ');
    i = end;
  }

  // A name without capitals leaves the title empty, and both loops then stop at once.
  size_t first = 0;
  while (first < title.size() && iswspace_l(title[first], c)) ++first;
  size_t last = title.size();
  while (last > first && iswspace_l(title[last - 1], c)) --last;
  return title.substr(first, last - first);
}

std::wstring BuildTitleFromExeName() { return BuildTitleFromExeName(LauncherPath()); }

std::wstring MakePreloaderSlug(const std::wstring& title) {
  std::wstring slug = title;
  for (wchar_t& ch : slug) {
    // "My Game Go" becomes "my-game-go"; bytes outside A-Z and the space pass unchanged.
    if (ch >= L'A' && ch <= L'Z')
      ch = static_cast<wchar_t>(ch - L'A' + L'a');
    else if (ch == L' ')
      ch = L'-';
  }
  return slug;
}

std::string MakePreloaderAddress(const std::string& webHost, const std::wstring& slug) {
  return webHost + "/games/preloader?g=" + TitleBytes(slug);
}

std::string TitleBytes(const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t ch : text) bytes.push_back(static_cast<char>(static_cast<unsigned char>(ch)));
  return bytes;
}
