// The popups of the shell's screens: questions, the pause menu, the three after-game boxes
// and the new-profile box, with their buttons, texts from the text table and hidden controls.
#pragma once

#include <memory>

#include "shell/popup_dialog.h"

class GuiManager;

// The popups' controls by name inside their folders.
namespace popup_control {
// "menu_popup": a question's answers, and the message boxes' button.
inline constexpr const char* kYes = "Yes";
inline constexpr const char* kNo = "No";
inline constexpr const char* kOk = "OK";
// "menu_popupIngame", in the order of the pause's button ids.
inline constexpr const char* kPause[] = {"Resume", "Restart", "Options", "Exit"};
// "menu_popupAfterGame" and "menu_popupProfile" ("OK" stands in the after-game box too).
inline constexpr const char* kNext = "Next";
inline constexpr const char* kEnd = "End";
// "menu_popupProfile": the text box the new name is typed into.
inline constexpr const char* kNameBox = "name_in";
}  // namespace popup_control

// Button ids of the question popups ("menu_popup").
enum QuestionButton { kQuestionYes = 2, kQuestionNo = 3 };
// Button ids of the pause popup ("menu_popupIngame").
enum PauseButton { kPauseResume = 0, kPauseRestart = 1, kPauseOptions = 2, kPauseExit = 3 };
// Button ids of the after-game popups ("menu_popupAfterGame").
enum AfterGameButton { kAfterGameEnd = 0, kAfterGameNext = 1, kAfterGameOk = 0 };
// Button ids of the new-profile popup ("menu_popupProfile"): Next creates, End cancels.
enum ProfileButton { kProfileNext = 0, kProfileEnd = 1 };

struct ShellPopups {
  std::unique_ptr<PopupDialog> deleteProfilePopup;
  // The question about resetting the high scores; nothing opens it.
  std::unique_ptr<PopupDialog> resetHighScoresPopup;
  std::unique_ptr<PopupDialog> pausePopup;
  std::unique_ptr<PopupDialog> quitPopup;
  std::unique_ptr<PopupDialog> restartPopup;
  std::unique_ptr<PopupDialog> levelCompletePopup;
  std::unique_ptr<PopupDialog> mapCompletePopup;
  std::unique_ptr<PopupDialog> gameOverPopup;
  std::unique_ptr<PopupDialog> profilePopup;
};

// Builds the nine popups in the order of the fields above; their texts are looked up in the
// text table now, so the language is chosen first.
ShellPopups createShellPopups(GuiManager* gui);
