// Writes a language folder: "texts_games.txt" and "texts_controll_menu.txt", the two text
// tables the GUI reads from the chosen language's folder ("Data/localization/<code>"), and
// the shell's "text_credits.txt" (sections ">><screen>/<control>", then the lines of text).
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

// Every text the game and the shell look up, in one of the five languages (English for an
// unknown code): the games file holds the game's texts, the menu file the control texts
// (keyed by control path) and the shell's messages.
LanguageTexts GameLanguageTexts(const std::string& code);
// The credits screen's sections in that language.
std::vector<TextLine> CreditsLines(const std::string& code);
bool WriteCredits(const std::string& folder, const std::vector<TextLine>& lines,
                  TextEncoding encoding = TextEncoding::kUtf8Bom);
// The three files of the language into root + "/Data/localization/<code>".
bool WriteGameLanguage(const std::string& root, const std::string& code);

// Seeds of the language-texts fuzz target in dir + "/language_texts": language files, the
// control texts and credits of two languages in two encodings.
bool WriteLanguageFuzzSeeds(const std::string& dir);

}  // namespace tools
