// Number texts for the HUD and the shell.
#pragma once

#include <string>

// Decimal text of n.
std::string intToString(int n);

namespace Brixel {

// Decimal text of n, wide.
std::wstring toWideText(int n);
// n in groups of three digits separated by single blanks: "1 234 567".
std::wstring formatScore(int n);

}  // namespace Brixel
