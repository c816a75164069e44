/*
 * Keeps a page number in range and mirrors it in two buttons and two labels. The constructor,
 * clicks and a new count all go through setPage, which alone moves page_ and switches the buttons.
 */
#include "shell/pager.h"

#include "gui/gui_manager.h"

Pager::Pager(GuiManager* gui, int pageCount, const std::string& screen, const std::string& previous,
             const std::string& next, const std::string& currentLabel,
             const std::string& countLabel)
    : gui_(gui),
      pageCount_(pageCount),
      screen_(screen),
      previous_(screen + "/" + previous),
      next_(screen + "/" + next),
      currentLabel_(screen + "/" + currentLabel),
      countLabel_(screen + "/" + countLabel) {
  // Both labels are written here as well, because setPage returns before touching a control when
  // pageCount_ is below 1.
  gui_->SetControlTextFromNarrow(countLabel_, std::to_string(pageCount_));
  gui_->SetControlTextFromNarrow(currentLabel_, "1");
  setPage(1);
}

void Pager::setPage(int page) {
  if (page < 1 || page > pageCount_) return;
  if (page != page_) changed_ = true;
  page_ = page;
  if (page_ == 1)
    gui_->DisableControl(previous_);
  else
    gui_->EnableControl(previous_);
  if (page_ == pageCount_)
    gui_->DisableControl(next_);
  else
    gui_->EnableControl(next_);
  gui_->SetControlTextFromNarrow(currentLabel_, std::to_string(page_));
  gui_->SetControlTextFromNarrow(countLabel_, std::to_string(pageCount_));
}

void Pager::update() {
  if (gui_->IsControlClicked(previous_)) setPage(page_ - 1);
  if (gui_->IsControlClicked(next_)) setPage(page_ + 1);
}

void Pager::setPageCount(int count) {
  // Stored first because setPage checks against it: page 5 of 8 cut to 3 goes to page 3. A count
  // of 0 leaves page_ unchanged.
  pageCount_ = count;
  gui_->SetControlTextFromNarrow(countLabel_, std::to_string(count));
  setPage(page_ < count ? page_ : count);
}

bool Pager::takeChanged() {
  const bool was = changed_;
  changed_ = false;
  return was;
}
