// The launcher's window title, taken from its own file name, and the preloader page's
// address built from it. Free of GTK so that the tests link it alone.
#pragma once

#include <string>

// The title from the launcher's path: the name after the last "/" loses a trailing ".exe"
// (there is no executable suffix here, so a Linux name is kept whole); each upper-case
// character then begins a word running up to the next upper-case character or digit, and
// every word is followed by one space. Lower-case text before the first capital, digits
// and whatever follows a digit up to the next capital are dropped; white space is trimmed
// from both ends. Characters are classified in the "C" locale whatever the process locale
// is, so the title stays the same once GTK has set it. Each byte of the path becomes one
// character (TitleBytes turns it back).
std::wstring BuildTitleFromExeName(const std::string& exePath);

// The title from the running launcher's own path.
std::wstring BuildTitleFromExeName();

// The title with A-Z lowered and every space turned into "-"; nothing is escaped.
std::wstring MakePreloaderSlug(const std::wstring& title);

// host + "/games/preloader?g=" + slug; the host is given without a scheme.
std::string MakePreloaderAddress(const std::string& webHost, const std::wstring& slug);

// Each character of a title or slug cut back to the byte it was made from.
std::string TitleBytes(const std::wstring& text);
