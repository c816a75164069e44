// What the game cannot go on without, checked where the shell loads it: its data folder,
// the screens and popups with the controls a player needs on them, the menu fonts. Each
// failure stops the game with a message that names the file (Oz3::StopWithMessage): a
// screen without controls, or without the ones that lead on and out, or a popup without its
// buttons would leave the player a window with no way out, and a font that does not load
// buttons without text.
#pragma once

#include <string>
#include <vector>

class GuiManager;
class GuiScreen;

// How a player uses a control that a screen or popup must have.
enum class ControlUse {
  kPress,   // a button, checkbox or radio button, shown, with a face to click
  kFollow,  // a push button as kPress whose link leads on to another screen
  kTypeIn,  // a text box
  kChoose,  // a list holding items of `collection`
};

// One control the flow relies on, in the folder of its screen or popup.
struct NeededControl {
  const char* folder;
  // The control's path as the handlers name it ("menu_options/OK"), or its name alone.
  const char* control;
  ControlUse use;
  // Above 0: the numbered controls `control` + "1" to `control` + count.
  int count = 0;
  const char* collection = nullptr;
};

// The layer list of a screen folder, as messages name it.
std::string layerListOf(const std::string& folder);

// Stops the game: file, then what is wrong with it.
[[noreturn]] void stopOnDamagedFile(const std::string& file, const std::string& what);
// Why the file at this name gives no bytes, as a message words it after "it ": "is missing",
// or "is there but cannot be read (" and the reason: not a regular file, no permission, a
// read that fails; empty when a regular file there reads.
std::string fileFault(const std::string& file);
// Stops on a file that did not load as a `kind` ("screen", "map"): "the map cannot be
// loaded: " and why: what fileFault says, else `what` (what is wrong with its bytes), else
// that it is empty or damaged.
[[noreturn]] void stopOnUnloadedFile(const std::string& file, const std::string& kind,
                                     const std::string& what = "");
// Why a layer list's design size (its first line) cannot place a screen; empty when it can.
std::string badDesignSize(int width, int height);

// "Data/" in the working folder, before anything is written there.
void requireDataFolder();
// Every screen the manager has loaded has controls.
void requireLoadedScreens(const GuiManager& gui);
// Every popup folder's layer list gives layers.
void requirePopupFolders(const std::vector<std::string>& folders);
// What the first of `needed` that belongs to the screen's folder lacks, as the stop message
// words it after the file's name ("the screen lacks the button ..."); empty when the screen
// holds every one in a form the player can use, its hit area wholly on the screen at each
// window size the game runs at. Rows of other folders are skipped.
std::string lackingControl(const GuiScreen& screen, const std::vector<NeededControl>& needed,
                           const std::string& kind = "screen");
// Every folder of `needed` has its controls: the manager's loaded screen of the folder, or
// else one built from the folder's layer list alone (the popups, the screens loaded when first
// asked for), so that a damaged file stops the game at its start rather than in play.
void requireNeededControls(const GuiManager& gui, const std::vector<NeededControl>& needed);
// Every global text style that names a font has it loaded.
void requireGlobalFonts(const GuiManager& gui);
