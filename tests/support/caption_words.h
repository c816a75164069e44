// Telling a translated text from the English one: the words of a text folded to lower case
// without punctuation, and the texts that stay the same in every language.
#pragma once

#include <cwctype>
#include <string>

namespace oztest {

// Letters and digits in lower case, words separated by single blanks: "bonus !" and
// "Bonus!" are one text. Latin-1 letters count as letters whatever the locale.
inline std::wstring FoldedWords(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (std::iswalnum(static_cast<wint_t>(c)) || c > 0xBF)
      out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    else if (c == L' ' && !out.empty() && out.back() != L' ')
      out += L' ';
  }
  while (!out.empty() && out.back() == L' ') out.pop_back();
  return out;
}

// A text every language shows alike: one without a letter (a number, "1-1", "---") or the
// game's name.
inline bool NameOrNumber(const std::wstring& text) {
  if (text == L"BRIXEL") return true;
  for (wchar_t c : text)
    if (std::iswalpha(static_cast<wint_t>(c)) || c > 0xBF) return false;
  return true;
}

}  // namespace oztest
