// The language folder, the control texts and the credits; the small number texts of the
// screens.
//
// "Data/localization/emu_lang.txt": its first line is the language code ("en", "de", "es",
// "fr" or "it"; anything else keeps English).
// <language folder>/texts_controll_menu.txt: "<screen>/<control> <text>" per line.
// <language folder>/text_credits.txt: sections opened by ">><screen>/<control>", whose
// following lines are joined, without separators, into that control's text.
// Both are read as Unicode text; each line is trimmed of blanks, carriage returns and line
// feeds; empty lines and lines starting with "//" are skipped.
#pragma once

#include <string>

class GuiManager;

inline constexpr const char* kLanguageFile = "Data/localization/emu_lang.txt";

// languageFolder := the folder the language file names (English by default), printed as
// "language dir: <folder>"; then the control texts and the credits of that folder.
void loadLanguage(GuiManager& gui);
// The folder the language file names, "Data/localization/en" when it names none.
std::string chooseLanguageFolder();
// languageFolder := the chosen folder and the text table filled from it, without a word on
// standard output and without touching a control: the save store's messages need their
// texts before the menus exist.
void loadLanguageTexts();
// Sets each line's control text; a file that does not open sets nothing.
void loadControlTexts(GuiManager& gui, const std::string& path);
// languageFolder + "/text_credits.txt"; a file that does not open sets nothing.
void loadCredits(GuiManager& gui);
void loadCreditsFile(GuiManager& gui, const std::string& path);

// What a stream extraction of an int reads from the text: 0 when it reads none, the
// nearest limit when the number is out of range.
int parseInt(const std::string& text);
// "<world>-<map>".
std::string formatWorldMap(int world, int map);
