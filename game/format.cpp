/*
 * Turns integers into decimal text and groups scores in threes with spaces.
 */
#include "game/format.h"

#include <sstream>

std::string intToString(int n) {
  std::ostringstream out;
  out << n;
  return out.str();
}

namespace Brixel {

std::wstring toWideText(int n) {
  std::wostringstream out;
  out << n;
  return out.str();
}

// Groups after the first are padded to three digits: 1005020 gives "1 ", then "005 ", then "020".
// A negative number passes no threshold and stays ungrouped.
std::wstring formatScore(int n) {
  std::wstring text;
  bool higher = false;
  if (n >= 1000000) {
    text += toWideText(n / 1000000) + L" ";
    n %= 1000000;
    higher = true;
  }
  if (n >= 1000) {
    if (higher) {
      if (n < 100000) text += L"0";
      if (n < 10000) text += L"0";
    }
    text += toWideText(n / 1000) + L" ";
    n %= 1000;
    higher = true;
  } else if (higher) {
    text += L"000 ";
  }
  if (higher) {
    if (n < 100) text += L"0";
    if (n < 10) text += L"0";
  }
  return text + toWideText(n);
}

}  // namespace Brixel
