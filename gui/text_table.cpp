/*
 * Maps keys to shown texts and fills the gaps of a text when it is looked up. Text files pass line
 * by line through AddTextTableLine into TextTable; LookupText fills a copy, so the stored text
 * keeps its gaps for the next call. languageFolder must be set before InitTextTable, since both
 * paths are built from it. The click sound and the global font are held by owning pointers and
 * unloaded before they are deleted.
 */
#include "gui/text_table.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/sound/sound.h"
#include "gui/unicode_text_reader.h"

std::map<std::string, std::wstring> TextTable;
std::string languageFolder;
Oz3::Sound* optionsClickSound = nullptr;
Oz3::Font* globalFont = nullptr;

namespace {

bool IsBlankLine(const std::wstring& line) {
  for (wchar_t c : line)
    if (c != L' ' && c != L'\r' && c != L'\n') return false;
  return true;
}

std::wstring Widen(const std::string& text) { return ToWideString(text); }

std::wstring FormatFloat(float v) {
  // The whole number, however long.
  const int n = std::snprintf(nullptr, 0, "%.3f", static_cast<double>(v));
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The size plus one counts the terminator, which lands on the string's own: 1.5 measures 5
  // characters and gives "1.500".
  std::snprintf(text.data(), text.size() + 1, "%.3f", static_cast<double>(v));
  return Widen(text);
}

std::wstring FormatInt(float v) {
  // Truncating a float out of the integer range is undefined: clamp first.
  long long whole = 0;
  // NaN fails both range comparisons and would reach the cast, so it is caught first and shown as
  // 0.
  if (std::isnan(v)) whole = 0;
  else if (v >= 2147483647.0f) whole = 2147483647LL;
  else if (v <= -2147483648.0f) whole = -2147483648LL;
  else whole = static_cast<long long>(std::trunc(v));
  return Widen(std::to_string(whole));
}

// Replaces the first occurrence of gap at or after from; returns the position after the
// inserted text, npos when there was none.
size_t Fill(std::wstring& text, const wchar_t* gap, const std::wstring& value, size_t from) {
  const size_t at = text.find(gap, from);
  if (at == std::wstring::npos) return at;
  text.replace(at, 2, value);
  // Going on behind the inserted value keeps a "%s" inside s1 from being taken as the gap for s2.
  return at + value.size();
}

}  // namespace

void AddTextTableLine(const std::wstring& line) {
  if (IsBlankLine(line)) return;
  if (line.size() >= 2 && line[0] == L'/' && line[1] == L'/') return;
  const size_t blank = line.find(L' ');
  std::string key;
  std::wstring text;
  // A line without a blank serves as its own key and text.
  if (blank == std::wstring::npos) {
    key = ToNarrowString(line);
    text = line;
  } else {
    key = ToNarrowString(line.substr(0, blank));
    text = line.substr(blank + 1);
  }
  if (!TextTable.emplace(key, text).second)
    Oz3::gDebug << "NAPIS ZDUBLOWANY (istnieje w pliku): " << key << Oz3::kDebugLineEnd;
}

bool LoadTextTableFile(const std::string& path) {
  UnicodeTextReader reader;
  if (!reader.Open(path.c_str(), UnicodeTextReader::kDetect)) {
    Oz3::gDebug << "error: cannot open text file: " << path << Oz3::kDebugLineEnd;
    return false;
  }
  while (!reader.AtEnd()) AddTextTableLine(reader.ReadLine());
  reader.Close();
  return true;
}

// The order matters for a key in both files: the one from texts_games.txt is already there and
// stays. If one file does not open, the other is still loaded.
void LoadTextTableFiles() {
  LoadTextTableFile(languageFolder + "/texts_games.txt");
  LoadTextTableFile(languageFolder + "/texts_controll_menu.txt");
}

void InitTextTable() {
  TextTable.clear();
  LoadTextTableFiles();
  // Replaced on a second call; the first one is not leaked.
  if (optionsClickSound) {
    optionsClickSound->Unload();
    delete optionsClickSound;
  }
  optionsClickSound = new Oz3::Sound;
  optionsClickSound->Load("Data/sounds/options_click.ogg");
}

std::wstring LookupText(const std::string& key, float a, float b, const std::wstring& s1,
                        const std::wstring& s2) {
  const auto found = TextTable.find(key);
  if (found == TextTable.end()) return std::wstring();
  std::wstring text = found->second;

  const size_t afterS1 = Fill(text, L"%s", s1, 0);
  if (afterS1 != std::wstring::npos) Fill(text, L"%s", s2, afterS1);

  const size_t d = text.find(L"%d");
  const size_t f = text.find(L"%f");
  // With both kinds present, the first of each is filled: "%f of %d" with a = 1.5 and b = 3 gives
  // "1.500 of 3".
  if (d != std::wstring::npos && f != std::wstring::npos) {
    // The later gap first, so that the earlier one's position holds.
    if (d < f) {
      text.replace(f, 2, FormatFloat(b));
      text.replace(d, 2, FormatInt(a));
    } else {
      text.replace(d, 2, FormatInt(b));
      text.replace(f, 2, FormatFloat(a));
    }
  } else if (d != std::wstring::npos) {
    // A gap is known to stand at d, so next is a real position to search on from: "%d/%d" with 2
    // and 5 gives "2/5".
    const size_t next = Fill(text, L"%d", FormatInt(a), d);
    Fill(text, L"%d", FormatInt(b), next);
  } else if (f != std::wstring::npos) {
    const size_t next = Fill(text, L"%f", FormatFloat(a), f);
    Fill(text, L"%f", FormatFloat(b), next);
  }
  return text;
}

// Characters up to 255 survive the way back through ToWideString; a higher one keeps its low byte,
// so 0x0141 becomes 0x41.
std::string ToNarrowString(const std::wstring& text) {
  std::string narrow(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
  return narrow;
}

std::wstring ToWideString(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  return wide;
}

void CreateGlobalFont() {
  Oz3::Font* font = new Oz3::Font;
  font->Load("data/font.png", "data/font.data");
  // Must come before the assignment: it deletes whatever globalFont points to and sets it to null.
  DestroyGlobalFont();
  globalFont = font;
}

void DestroyGlobalFont() {
  if (!globalFont) return;
  globalFont->Unload();
  delete globalFont;
  globalFont = nullptr;
}
