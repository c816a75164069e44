// Writes a language folder: "texts_games.txt" and "texts_controll_menu.txt", the two text
// tables the GUI reads from the chosen language's folder ("Data/localization/<code>").
#pragma once

#include <string>
#include <vector>

#include "tools/text_table_writer.h"

namespace tools {

struct LanguageTexts {
  std::vector<TextLine> games;  // texts_games.txt
  std::vector<TextLine> menu;   // texts_controll_menu.txt
};

extern const char* const kLanguageCodes[5];  // "en", "de", "es", "fr", "it"

bool WriteLanguageFolder(const std::string& folder, const LanguageTexts& texts,
                         TextEncoding encoding = TextEncoding::kUtf8Bom);
// A small set of texts in one of the five languages (its code), with its own letters.
LanguageTexts DemoLanguageTexts(const std::string& code);

}  // namespace tools
