#include "shell/shell_popups.h"

#include "gui/text_table.h"

using namespace popup_control;

namespace {

// "menu_popup" with Yes and No; its OK button belongs to the message boxes.
std::unique_ptr<PopupDialog> Question(GuiManager* gui, const char* contentKey) {
  auto popup = std::make_unique<PopupDialog>(gui, "menu_popup");
  popup->addButton(kQuestionYes, kYes);
  popup->addButton(kQuestionNo, kNo);
  popup->setText("Content", LookupText(contentKey));
  popup->setButtonText(kQuestionNo, LookupText("menu_question_answerNo"));
  popup->setButtonText(kQuestionYes, LookupText("menu_question_answerYes"));
  popup->hideControl(kOk);
  return popup;
}

std::unique_ptr<PopupDialog> AfterGame(GuiManager* gui, const char* contentKey) {
  auto popup = std::make_unique<PopupDialog>(gui, "menu_popupAfterGame");
  popup->addButton(kAfterGameNext, kNext);
  popup->addButton(kAfterGameEnd, kEnd);
  popup->setButtonText(kAfterGameNext, LookupText("menu_popupAfterGame/Next"));
  popup->setButtonText(kAfterGameEnd, LookupText("menu_popupAfterGame/End"));
  popup->setText("Heading", LookupText("menu_popupAfterGame/Heading"));
  popup->setText("Content", LookupText(contentKey));
  popup->hideControl(kOk);
  return popup;
}

// An after-game box with a single button: it stands in the middle, on the folder's "OK",
// and the pair to its left and right stays hidden, so that it is not left alone at a side.
std::unique_ptr<PopupDialog> AfterGameAlone(GuiManager* gui, int id, const char* buttonKey,
                                            const char* headingKey, const char* contentKey) {
  auto popup = std::make_unique<PopupDialog>(gui, "menu_popupAfterGame");
  popup->addButton(id, kOk);
  popup->setButtonText(id, LookupText(buttonKey));
  popup->setText("Heading", LookupText(headingKey));
  popup->setText("Content", LookupText(contentKey));
  popup->hideControl(kNext);
  popup->hideControl(kEnd);
  return popup;
}

// A text the popup's own file holds as well: the language's text when it has one, else the
// file's stays.
void SetTextWhenKnown(PopupDialog& popup, const char* control, const char* key) {
  const std::wstring text = LookupText(key);
  if (!text.empty()) popup.setText(control, text);
}

}  // namespace

ShellPopups createShellPopups(GuiManager* gui) {
  ShellPopups p;
  p.deleteProfilePopup = Question(gui, "menu_question_delete");
  p.resetHighScoresPopup = Question(gui, "menu_question_reseths");

  p.pausePopup = std::make_unique<PopupDialog>(gui, "menu_popupIngame");
  for (int id = kPauseResume; id <= kPauseExit; ++id) p.pausePopup->addButton(id, kPause[id]);
  for (int id = kPauseResume; id <= kPauseExit; ++id)
    p.pausePopup->setButtonText(id, LookupText(std::string("menu_popupIngame/") + kPause[id]));
  SetTextWhenKnown(*p.pausePopup, "Heading", "menu_popupIngame/Heading");

  p.quitPopup = Question(gui, "menu_question_quitgame");
  p.restartPopup = Question(gui, "menu_question_restartgame");

  p.levelCompletePopup = AfterGame(gui, "menu_popupAfterGame/Content");
  // A map completed outside level mode has no next map to offer: End alone.
  p.mapCompletePopup = AfterGameAlone(gui, kAfterGameEnd, "menu_popupAfterGame/End",
                                      "menu_popupAfterGame/Heading", "menu_popupAfterGame/Content2");
  p.gameOverPopup = AfterGameAlone(gui, kAfterGameOk, "menu_ok", "menu_popupAfterGameOver/Heading",
                                   "menu_popupAfterGameOver/Content");

  p.profilePopup = std::make_unique<PopupDialog>(gui, "menu_popupProfile");
  p.profilePopup->addButton(kProfileNext, kNext);
  p.profilePopup->addButton(kProfileEnd, kEnd);
  p.profilePopup->setButtonText(kProfileEnd, LookupText("menu_popupProfile/End"));
  p.profilePopup->setButtonText(kProfileNext, LookupText("menu_popupProfile/Next"));
  p.profilePopup->setText("Heading", LookupText("menu_popupProfile/Heading"));
  SetTextWhenKnown(*p.profilePopup, "prompt", "menu_popupProfile/prompt");
  return p;
}
