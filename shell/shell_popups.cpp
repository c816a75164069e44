#include "shell/shell_popups.h"

#include "gui/text_table.h"

namespace {

// "menu_popup" with Yes and No; its OK button belongs to the message boxes.
std::unique_ptr<PopupDialog> Question(GuiManager* gui, const char* contentKey) {
  auto popup = std::make_unique<PopupDialog>(gui, "menu_popup");
  popup->addButton(kQuestionYes, "Yes");
  popup->addButton(kQuestionNo, "No");
  popup->setText("Content", LookupText(contentKey));
  popup->setButtonText(kQuestionNo, LookupText("menu_question_answerNo"));
  popup->setButtonText(kQuestionYes, LookupText("menu_question_answerYes"));
  popup->hideControl("OK");
  return popup;
}

std::unique_ptr<PopupDialog> AfterGame(GuiManager* gui, const char* contentKey) {
  auto popup = std::make_unique<PopupDialog>(gui, "menu_popupAfterGame");
  popup->addButton(kAfterGameNext, "Next");
  popup->addButton(kAfterGameEnd, "End");
  popup->setButtonText(kAfterGameNext, LookupText("menu_popupAfterGame/Next"));
  popup->setButtonText(kAfterGameEnd, LookupText("menu_popupAfterGame/End"));
  popup->setText("Heading", LookupText("menu_popupAfterGame/Heading"));
  popup->setText("Content", LookupText(contentKey));
  popup->hideControl("OK");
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
  const char* const pauseButtons[] = {"Resume", "Restart", "Options", "Exit"};
  for (int id = kPauseResume; id <= kPauseExit; ++id) p.pausePopup->addButton(id, pauseButtons[id]);
  for (int id = kPauseResume; id <= kPauseExit; ++id)
    p.pausePopup->setButtonText(id,
                                LookupText(std::string("menu_popupIngame/") + pauseButtons[id]));
  SetTextWhenKnown(*p.pausePopup, "Heading", "menu_popupIngame/Heading");

  p.quitPopup = Question(gui, "menu_question_quitgame");
  p.restartPopup = Question(gui, "menu_question_restartgame");

  p.levelCompletePopup = AfterGame(gui, "menu_popupAfterGame/Content");
  p.mapCompletePopup = AfterGame(gui, "menu_popupAfterGame/Content2");
  p.mapCompletePopup->hideControl("Next");

  p.gameOverPopup = std::make_unique<PopupDialog>(gui, "menu_popupAfterGame");
  p.gameOverPopup->addButton(kAfterGameOk, "OK");
  p.gameOverPopup->setButtonText(kAfterGameOk, LookupText("menu_ok"));
  p.gameOverPopup->setText("Heading", LookupText("menu_popupAfterGameOver/Heading"));
  p.gameOverPopup->setText("Content", LookupText("menu_popupAfterGameOver/Content"));
  p.gameOverPopup->hideControl("Next");
  p.gameOverPopup->hideControl("End");

  p.profilePopup = std::make_unique<PopupDialog>(gui, "menu_popupProfile");
  p.profilePopup->addButton(kProfileNext, "Next");
  p.profilePopup->addButton(kProfileEnd, "End");
  p.profilePopup->setButtonText(kProfileEnd, LookupText("menu_popupProfile/End"));
  p.profilePopup->setButtonText(kProfileNext, LookupText("menu_popupProfile/Next"));
  p.profilePopup->setText("Heading", LookupText("menu_popupProfile/Heading"));
  SetTextWhenKnown(*p.profilePopup, "prompt", "menu_popupProfile/prompt");
  return p;
}
