// One popup screen folder of the GUI manager as an object: the paths of its buttons, the
// texts to show and the controls to hide, applied each time it opens. The manager builds a
// fresh instance of the popup's screen on every open, so nothing set on one instance lasts.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class GuiManager;

class PopupDialog {
 public:
  // Takes the next number of the process-wide instance counter, which starts at 0; the
  // popup is shown under the screen name `name` + "_" + that number.
  PopupDialog(GuiManager* gui, std::string name);
  PopupDialog(const PopupDialog&) = delete;
  PopupDialog& operator=(const PopupDialog&) = delete;

  // Records the button of an id; an id keeps the first control it was given.
  void addButton(int id, const std::string& control);
  // Hidden on every open; when open, every listed control is hidden at once.
  void hideControl(const std::string& control);
  // Replaces the text of the control or adds it, shown on every open in the order first
  // set; when open, the control shows it at once.
  void setText(const std::string& control, std::wstring text);
  // The same for the control of a button id; nothing for an id without a button.
  void setButtonText(int id, std::wstring text);
  // Opens the popup on the current screen with its texts and hidden controls; nothing when
  // it is open already. A popup that shows none of its buttons stops the game.
  void open();
  // Closes the newest popup of the current screen; nothing when not open.
  void close();
  // False while closed, whatever a control of the same name elsewhere reports.
  bool isButtonClicked(int id) const;
  bool isOpen() const { return open_; }

  const std::string& getName() const { return name_; }
  const std::string& getSuffix() const { return suffix_; }
  // The screen name of this popup's instance, the first part of its control paths.
  const std::string& getPrefix() const { return prefix_; }
  // The control path of a button id; empty for an id without a button.
  std::string buttonPath(int id) const;
  const std::map<int, std::string>& buttons() const { return buttons_; }
  const std::vector<std::string>& hiddenControls() const { return hidden_; }
  const std::vector<std::pair<std::string, std::wstring>>& texts() const { return texts_; }

  // How many popups this process has built so far: the number the next one takes.
  static int instancesBuilt();

 private:
  void setTextOfPath(const std::string& path, std::wstring text);
  // Stops the game, naming the popup's layer list, when the open popup shows none of its
  // buttons.
  void requireAButton() const;

  std::string name_;
  std::string suffix_;
  std::string prefix_;
  std::map<int, std::string> buttons_;
  std::vector<std::string> hidden_;
  std::vector<std::pair<std::string, std::wstring>> texts_;
  bool open_ = false;
  GuiManager* gui_;
};
