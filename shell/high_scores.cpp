// The high-score screen: the table of thirty ranks in pages of ten, the rank the last lost
// run took highlighted, and Reset, after a game only, for a new run from the profile's map.
#include <string>

#include "engine/window/window.h"
#include "game/format.h"
#include "gui/gui_manager.h"
#include "shell/super_project.h"

namespace {

constexpr const char* kScreen = "menu_hs";
constexpr const char* kReset = "menu_hs/Reset";
constexpr int kRowsPerPage = 10;
constexpr int kPages = static_cast<int>(SaveData::kHighScoreCount) / kRowsPerPage;

std::string Row(const char* control, int row) {
  return std::string(kScreen) + "/" + control + std::to_string(row);
}

}  // namespace

void SuperProject_PC::updateHighScores() {
  // The menu start-up builds the pager; a table reached without it (a test, a damaged
  // start) builds its own rather than stepping a null one.
  if (!scorePager)
    scorePager = std::make_unique<Pager>(gui.get(), kPages, kScreen, "Prev", "Next", "ActPage",
                                         "AllPages");
  if (gui->screenSwitched) {
    if (previousScreen != kGameScreen) {
      highlightRank = -1;
      gui->HideControl(kReset);
    } else {
      gui->UnhideControl(kReset);
    }
    // A rank the table does not hold opens the first page rather than leaving the page
    // the table was last left on.
    const bool inTable = highlightRank >= 1 && highlightRank <= kRowsPerPage * kPages;
    scorePager->setPage(inTable ? (highlightRank - 1) / kRowsPerPage + 1 : 1);
    Oz3::SetCursorVisible(true);
  }

  scorePager->update();
  drawHighScoreRows();
  if (gui->IsControlClicked(kReset)) {
    gui->GoToScreen(kGameScreen, false);
    ProfileRecord profile;
    SaveData::instance().getProfile(profileSlot, profile);
    // A damaged image may hold a pair that names no map: the run starts at 1-1 then.
    const MapPair pair = profile.levelPair();
    world = static_cast<int8_t>(pair.world);
    map = static_cast<uint8_t>(pair.map);
    levelMode = 1;
  }
}

void SuperProject_PC::drawHighScoreRows() {
  const SaveData& store = SaveData::instance();
  const int page = scorePager ? scorePager->getPage() : 1;
  for (int rank = kRowsPerPage * page - (kRowsPerPage - 1); rank <= kRowsPerPage * page;
       ++rank) {
    const int row = rank % kRowsPerPage == 0 ? kRowsPerPage : rank % kRowsPerPage;
    if (rank == highlightRank)
      gui->UnhideControl(Row("highlight_", row));
    else
      gui->HideControl(Row("highlight_", row));
    gui->SetControlTextFromNarrow(Row("nr", row), std::to_string(rank));
    if (store.isHighScoreUsed(rank)) {
      HighScoreRecord record;
      store.getHighScore(rank, record);
      gui->SetControlText(Row("name", row), record.name);
      gui->SetControlTextFromNarrow(Row("level", row), std::to_string(record.world()) + "-" +
                                                            std::to_string(record.map()));
      gui->SetControlText(Row("score", row), Brixel::formatScore(record.score));
    } else {
      for (const char* control : {"name", "level", "score"})
        gui->SetControlText(Row(control, row), L"---");
    }
  }
}
