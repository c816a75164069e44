// The process-wide table of shown texts, filled from the language folder's two text files,
// the language folder itself, the options click sound and the global glyph font.
//
// Text file: one entry per line, "<key> <text>": the key is the text before the first
// blank, the text everything after it as written. Lines of blanks only and lines that
// start with "//" are skipped. The first definition of a key wins.
#pragma once

#include <map>
#include <string>

namespace Oz3 {
class Font;
class Sound;
}  // namespace Oz3

extern std::map<std::string, std::wstring> TextTable;
extern std::string languageFolder;
extern Oz3::Sound* optionsClickSound;
extern Oz3::Font* globalFont;

// Empties the table, loads the two files and creates the options click sound from
// "Data/sounds/options_click.ogg".
void InitTextTable();
// language folder + "/texts_games.txt", then + "/texts_controll_menu.txt".
void LoadTextTableFiles();
// Adds the entries of one text file; false when it does not open.
bool LoadTextTableFile(const std::string& path);
// Adds the entry of one line as the files give it (nothing for a skipped line).
void AddTextTableLine(const std::wstring& line);

// The key's text with its gaps filled: the first "%s" gets s1 and the next s2; "%d" and
// "%f" get a and b in the order they stand ("%d" truncated toward zero, held to the range
// of a 32-bit integer; "%f" with three decimals). Empty for a missing key.
std::wstring LookupText(const std::string& key, float a = -1.0f, float b = -1.0f,
                        const std::wstring& s1 = L"_", const std::wstring& s2 = L"_");

std::string ToNarrowString(const std::wstring& text);
std::wstring ToWideString(const std::string& text);

// "data/font.png" with "data/font.data"; a previous global font is unloaded and deleted.
void CreateGlobalFont();
void DestroyGlobalFont();
