// What the game cannot go on without, checked where the shell loads it: its data folder,
// the screens and popups, the menu fonts. Each failure stops the game with a message that
// names the file (Oz3::StopWithMessage): a screen without controls or a popup without its
// buttons would leave the player a window with no way out, and a font that does not load
// buttons without text.
#pragma once

#include <string>
#include <vector>

class GuiManager;

// The layer list of a screen folder, as messages name it.
std::string layerListOf(const std::string& folder);

// Stops the game: file, then what is wrong with it.
[[noreturn]] void stopOnDamagedFile(const std::string& file, const std::string& what);

// "Data/" in the working folder, before anything is written there.
void requireDataFolder();
// Every screen the manager has loaded has controls.
void requireLoadedScreens(const GuiManager& gui);
// Every popup folder's layer list gives layers.
void requirePopupFolders(const std::vector<std::string>& folders);
// Every global text style that names a font has it loaded.
void requireGlobalFonts(const GuiManager& gui);
