/*
 * Turns the code in the language file into a folder and hands that folder's texts to the GUI. The
 * control texts and the credits share one line reader, which trims and filters lines before a
 * callback sees them. languageFolder is the state the loaders share, so it is set before any path
 * is built from it.
 */
#include "shell/language.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "game/format.h"
#include "gui/gui_manager.h"
#include "gui/text_table.h"
#include "gui/unicode_text_reader.h"

namespace {

constexpr const char* kLanguageRoot = "Data/localization/";
constexpr const char* kLanguageCodes[] = {"en", "de", "es", "fr", "it"};

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trim(const std::wstring& line) {
  // The range is half open: " a b\r" ends with begin 1 and end 4, giving "a b". In a line of
  // blanks begin meets end, and the result is empty.
  size_t begin = 0, end = line.size();
  while (begin < end && IsTrimmed(line[begin])) ++begin;
  while (end > begin && IsTrimmed(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

// Calls each for every trimmed line that is neither empty nor a comment; false when the
// file does not open.
bool ForEachTextLine(const std::string& path, const std::function<void(const std::wstring&)>& each) {
  UnicodeTextReader reader;
  if (!reader.Open(path.c_str(), UnicodeTextReader::kDetect)) return false;
  while (!reader.AtEnd()) {
    const std::wstring line = Trim(reader.ReadLine());
    // Trimming comes first, so an indented "//" is skipped too. compare clamps its count to the
    // line's length, so a one-character line is no special case.
    if (line.empty() || line.compare(0, 2, L"//") == 0) continue;
    each(line);
  }
  return true;
}

// The language file's first line, without its line end.
bool ReadFirstLine(const std::string& path, std::string& line) {
  std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
  if (!file) return false;
  line.clear();
  char c = 0;
  // A code is two letters: a first line longer than a few bytes names no language.
  while (line.size() < 64 && file->Read(&c, 1) == 1 && c != '\n') line.push_back(c);
  // The line end of a file written on Windows is "\r\n".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::string chooseLanguageFolder() {
  std::string line;
  // The match is exact: "de" selects its folder, while "DE" or "de " falls through to English, as
  // does a file that cannot be opened.
  if (ReadFirstLine(kLanguageFile, line))
    for (const char* code : kLanguageCodes)
      if (line == code) return kLanguageRoot + line;
  return std::string(kLanguageRoot) + "en";
}

void loadLanguageTexts() {
  languageFolder = chooseLanguageFolder();
  TextTable.clear();
  LoadTextTableFiles();
}

void loadLanguage(GuiManager& gui) {
  languageFolder = chooseLanguageFolder();
  std::printf("language dir: %s\n", languageFolder.c_str());
  std::fflush(stdout);
  loadControlTexts(gui, languageFolder + "/texts_controll_menu.txt");
  loadCredits(gui);
}

void loadControlTexts(GuiManager& gui, const std::string& path) {
  const bool opened = ForEachTextLine(path, [&gui](const std::wstring& line) {
    // Only the first blank separates: "menu/title New Game" sets "New Game" on "menu/title". A
    // line without one shows its own name as the text.
    const size_t blank = line.find(L' ');
    if (blank == std::wstring::npos) {
      gui.SetControlText(ToNarrowString(line), line);
      return;
    }
    gui.SetControlText(ToNarrowString(line.substr(0, blank)), line.substr(blank + 1));
  });
  if (!opened) Oz3::gDebug << "error: cannot open text file: " << path << Oz3::kDebugLineEnd;
}

void loadCredits(GuiManager& gui) { loadCreditsFile(gui, languageFolder + "/text_credits.txt"); }

void loadCreditsFile(GuiManager& gui, const std::string& path) {
  std::string control;
  std::wstring text;
  // Hands over the section collected so far, so it must run before control takes the next name.
  // The text is cleared even without a control, which drops whatever came before the first
  // section.
  const auto flush = [&] {
    if (!control.empty()) gui.SetControlText(control, text);
    text.clear();
  };
  const bool opened = ForEachTextLine(path, [&](const std::wstring& line) {
    if (line.compare(0, 2, L">>") == 0) {
      flush();
      control = ToNarrowString(line.substr(2));
      return;
    }
    // Text before the first section belongs to no control.
    text += line;
  });
  // No further ">>" line closes the last section, so it is written here.
  if (opened) flush();
}

// Reading stops at the first character that cannot continue the number: "12ab" gives 12.
int parseInt(const std::string& text) {
  std::istringstream in(text);
  int value = 0;
  in >> value;
  return value;
}

std::string formatWorldMap(int world, int map) { return intToString(world) + "-" + intToString(map); }
