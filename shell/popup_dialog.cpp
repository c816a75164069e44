/*
 * Records a popup's buttons, texts and hidden controls under full control paths, and replays the
 * texts and hidden list onto the screen at each open. The paths can be recorded before the screen
 * exists because the prefix is fixed at construction. While open_ is set, the setters also pass
 * their change straight to the GUI manager.
 */
#include "shell/popup_dialog.h"

#include <atomic>

#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "shell/data_check.h"

namespace {
// Atomic, so popups built on different threads still take different numbers.
std::atomic<int> instanceCounter{0};
}

int PopupDialog::instancesBuilt() { return instanceCounter.load(); }

PopupDialog::PopupDialog(GuiManager* gui, std::string name)
    : name_(std::move(name)), suffix_(std::to_string(instanceCounter++)), gui_(gui) {
  prefix_ = name_ + "_" + suffix_;
}

void PopupDialog::addButton(int id, const std::string& control) {
  buttons_.emplace(id, prefix_ + "/" + control);
}

void PopupDialog::hideControl(const std::string& control) {
  hidden_.push_back(prefix_ + "/" + control);
  if (open_)
    for (const std::string& path : hidden_) gui_->HideControl(path);
}

void PopupDialog::setText(const std::string& control, std::wstring text) {
  setTextOfPath(prefix_ + "/" + control, std::move(text));
}

void PopupDialog::setButtonText(int id, std::wstring text) {
  const auto found = buttons_.find(id);
  if (found == buttons_.end()) return;
  setTextOfPath(found->second, std::move(text));
}

void PopupDialog::setTextOfPath(const std::string& path, std::wstring text) {
  // A linear search over a vector keeps the texts in the order first set.
  auto entry = texts_.begin();
  while (entry != texts_.end() && entry->first != path) ++entry;
  if (entry == texts_.end()) {
    texts_.emplace_back(path, std::move(text));
    // Taken again because emplace_back may reallocate and invalidate the old iterator. The text
    // itself has been moved from, so the GUI call below reads the stored copy.
    entry = texts_.end() - 1;
  } else {
    entry->second = std::move(text);
  }
  if (open_) gui_->SetControlText(path, entry->second);
}

void PopupDialog::open() {
  if (open_) return;
  // An empty parent is the current screen itself: its short name could also name a screen
  // loaded after it, which is not the one being shown.
  gui_->OpenPopup(name_, suffix_, "");
  // The texts and hiding come after OpenPopup, since they address controls of the instance it
  // builds.
  for (const auto& [path, text] : texts_) gui_->SetControlText(path, text);
  for (const std::string& path : hidden_) gui_->HideControl(path);
  open_ = true;
  requireAButton();
}

void PopupDialog::requireAButton() const {
  // A popup with no recorded buttons passes; otherwise one that is found and not hidden is enough.
  if (buttons_.empty()) return;
  for (const auto& [id, path] : buttons_)
    if (const Super_Control* button = gui_->FindControl(path); button && button->hidden == 0)
      return;
  // Shown without a button to press, the popup would hold every click of the screen under
  // it for good.
  std::string folder = name_;
  // Finds the registered folder whose last path part is name_, the last match winning. The size
  // test keeps the compare position from wrapping below zero: a 7-character folder and a
  // 6-character name give position 0, the slash.
  for (const std::string& registered : gui_->popupFolders)
    if (registered.size() > name_.size() &&
        registered.compare(registered.size() - name_.size() - 1, std::string::npos,
                           "/" + name_) == 0)
      folder = registered;
  stopOnDamagedFile(layerListOf(folder), "the popup has none of its buttons: the file is damaged.");
}

void PopupDialog::close() {
  if (!open_) return;
  gui_->ClosePopups(1, "");
  open_ = false;
}

bool PopupDialog::isButtonClicked(int id) const {
  if (!open_) return false;
  const auto found = buttons_.find(id);
  return found != buttons_.end() && gui_->IsControlClicked(found->second);
}

std::string PopupDialog::buttonPath(int id) const {
  const auto found = buttons_.find(id);
  return found == buttons_.end() ? std::string() : found->second;
}
