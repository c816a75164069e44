// A previous/next button pair and two page-number labels of one screen, pages from 1. The
// previous button is disabled on the first page and the next one on the last.
#pragma once

#include <string>

class GuiManager;

class Pager {
 public:
  // The control names are of the screen `screen`; starts on page 1 with the change flag set.
  Pager(GuiManager* gui, int pageCount, const std::string& screen, const std::string& previous,
        const std::string& next, const std::string& currentLabel, const std::string& countLabel);

  // Ignored unless 1 <= page <= the page count; sets the buttons and labels.
  void setPage(int page);
  // One step: a click of previous turns back a page, then a click of next turns on one.
  void update();
  // Keeps the page when it still exists, else goes to the new last page.
  void setPageCount(int count);
  int getPage() const { return page_; }
  int getPageCount() const { return pageCount_; }
  // Whether the page changed since the last call; clears the flag.
  bool takeChanged();

  const std::string& screen() const { return screen_; }
  const std::string& previousPath() const { return previous_; }
  const std::string& nextPath() const { return next_; }
  const std::string& currentLabelPath() const { return currentLabel_; }
  const std::string& countLabelPath() const { return countLabel_; }

 private:
  GuiManager* gui_;
  int page_ = 1;
  int pageCount_;
  bool changed_ = true;
  std::string screen_;
  std::string previous_, next_, currentLabel_, countLabel_;
};
